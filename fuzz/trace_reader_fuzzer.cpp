// A saved trace comes from a hotel's desk: outside input. Whatever its
// bytes, reading it line by line must keep the line limit, and every call
// it accepts must hold what the call layer can pass: the function's inputs
// and outputs in number and kind, texts within their buffers. Flattened for
// diff, a line is taken or refused as ParseLine takes or refuses it, holds
// no more than its bounds and points only into what it holds.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>

#include "abi/quabel_calls.h"
#include "fuzz/fuzz_check.h"
#include "trace/flat_line.h"
#include "trace/trace_reader.h"

namespace {

void CheckFlattened(std::string_view line, bool parsed,
                    const std::string& parse_error) {
  static const std::string kMasks[] = {"pid", "hex", "ms"};
  trace::FlatLine flat;
  std::string error;
  const trace::FlatOutcome outcome =
      trace::FlattenLine(line, kMasks, flat, error);
  fuzz::Require((outcome == trace::FlatOutcome::kBlank) ==
                    (!parsed && parse_error.empty()),
                "blank alike");
  if (!parsed && !parse_error.empty()) {
    fuzz::Require(outcome == trace::FlatOutcome::kError && error == parse_error,
                  "refused alike");
  }
  if (outcome != trace::FlatOutcome::kLine) return;
  fuzz::Require(flat.values.size() <= trace::kMaxFlatValues &&
                    flat.held.size() <= trace::kMaxFlatBytes,
                "within the bounds");
  for (const trace::FlatValue& value : flat.values) {
    fuzz::Require(
        std::size_t{value.path_begin} + value.path_size <= flat.held.size() &&
            std::size_t{value.value_begin} + value.value_size <=
                flat.held.size(),
        "paths and values within what is held");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  trace::LineReader reader(in);
  std::string line;
  std::string error;
  while (reader.Next(line) == trace::LineReader::Outcome::kLine) {
    fuzz::Require(line.size() <= trace::kMaxLineBytes,
                  "no line longer than the limit");
    const auto object = trace::ParseLine(line, error);
    CheckFlattened(line, object.has_value(), error);
    if (!object) continue;
    const auto read = trace::ReadCall(*object, reader.number());
    const auto* call = std::get_if<trace::RecordedCall>(&read);
    if (call == nullptr || !call->skipped.empty()) continue;
    const quabel::Function& function = quabel::Describe(call->function);
    fuzz::Require(call->inputs.size() == function.InputCount() &&
                      call->outputs.size() ==
                          function.arguments.size() - function.InputCount(),
                  "one value per input and output");
    std::size_t input = 0;
    std::size_t output = 0;
    for (const quabel::Argument& argument : function.arguments) {
      if (argument.input()) {
        const auto& value = call->inputs[input++];
        const bool number = std::holds_alternative<std::int32_t>(value);
        fuzz::Require(
            number == (argument.kind == quabel::ArgumentKind::kNumber),
            "each input of its kind");
        if (!number) {
          const std::string& bytes =
              std::get<cardlib::LibraryText>(value).bytes();
          fuzz::Require(bytes.size() < QUABEL_TEXT_BUFFER_SIZE &&
                            bytes.find('\0') == std::string::npos,
                        "a text fits a buffer and holds no NUL");
        }
      } else {
        fuzz::Require(call->outputs[output++].bytes.size() <= argument.size,
                      "an output within its buffer");
      }
    }
  }
  return 0;
}
