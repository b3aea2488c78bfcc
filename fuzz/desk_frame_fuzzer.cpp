// What a program sends the desk's host is outside input. The reader must
// take it in any pieces without reading past them, every message it gives
// must be the very bytes it came from (encoded again), and the checks a host
// runs on a message must hold their limits.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "desk/controls.h"
#include "desk/protocol.h"
#include "fuzz/fuzz_check.h"

namespace {

// The shape of QuabelSim_StatusMeaning: a text, a number, a buffer and its
// size.
constexpr std::array<std::size_t, 4> kControlShape = {1, 0, 2, 0};

void CheckMessage(const desk::Message& message, std::string_view frame) {
  fuzz::Require(desk::Encode(message) == frame,
                "a message encodes to the bytes it was read from");
  fuzz::Require(message.name.size() <= desk::kMaxNameBytes &&
                    message.values.size() <= desk::kMaxValues,
                "names and value counts keep their limits");
  for (const desk::Value& value : message.values) {
    fuzz::Require(value.bytes.size() <= desk::kMaxValueBytes,
                  "a value keeps its limit");
    if (value.kind == desk::Value::Kind::kBuffer) {
      fuzz::Require(value.bytes.size() <= value.capacity,
                    "a buffer's bytes fit its capacity");
    }
  }
  const auto call = desk::CheckCall(message);
  if (const auto* id = std::get_if<quabel::FunctionId>(&call)) {
    const quabel::Function& function = quabel::Describe(*id);
    fuzz::Require(message.values.size() == function.arguments.size(),
                  "a checked call has every argument");
  }
  const auto record = desk::CheckRecord(message);
  if (const auto* foreign = std::get_if<desk::ForeignCall>(&record)) {
    fuzz::Require(foreign->arguments.size() ==
                      quabel::Describe(foreign->function).arguments.size(),
                  "a checked record has every argument");
    fuzz::Require(desk::RecordMessage(*foreign) == message,
                  "a checked record makes the message it came from");
  }
  const auto served = desk::CheckServed(message);
  if (const auto* watched = std::get_if<desk::WatchedCall>(&served)) {
    fuzz::Require(desk::ServedMessage(*watched) == message,
                  "a checked served call makes the message it came from");
  }
  const auto state = desk::CheckEncoderState(message);
  if (const auto* checked = std::get_if<desk::EncoderState>(&state)) {
    fuzz::Require(desk::EncoderStateMessage(*checked) == message,
                  "a checked encoder state makes the message it came from");
  }
  std::vector<std::string> storage;
  const auto arguments = desk::UnpackControl(message, kControlShape, storage);
  if (arguments) {
    const int size = std::get<int>((*arguments)[3]);
    char* buffer = std::get<char*>((*arguments)[2]);
    fuzz::Require(
        size == 0 || (buffer != nullptr &&
                      static_cast<std::size_t>(size) <= storage.back().size()),
        "a control's size never passes its buffer");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size < 1) return 0;
  // The first byte says where the bytes are cut in two, as two reads.
  const std::string_view input = fuzz::AsText(data + 1, size - 1);
  const std::size_t cut = std::min<std::size_t>(data[0], input.size());
  desk::FrameReader reader;
  reader.Feed(input.substr(0, cut));
  std::size_t taken = 0;
  bool fed_all = false;
  for (;;) {
    const std::size_t before = reader.pending();
    desk::FrameReader::Result next = reader.Next();
    if (const auto* message = std::get_if<desk::Message>(&next)) {
      const std::size_t length = before - reader.pending();
      CheckMessage(*message, input.substr(taken, length));
      taken += length;
      continue;
    }
    if (std::holds_alternative<desk::Malformed>(next) || fed_all) break;
    reader.Feed(input.substr(cut));
    fed_all = true;
  }
  fuzz::Require(taken <= input.size(), "no more taken than was fed");
  return 0;
}
