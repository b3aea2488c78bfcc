/*
 * Rebuilds a CallRecord from a checked RecordedCall by walking the function's argument description
 * once, taking each value from the recorded inputs or outputs as the argument's direction says.
 */
#include "trace/recorded_record.h"

#include <string>
#include <utility>
#include <variant>

namespace trace {

cardlib::CallRecord RecordOf(const RecordedCall& call) {
  const quabel::Function& function = quabel::Describe(call.function);
  cardlib::CallRecord record{
      std::string(function.name), {}, {}, call.status, true};
  // Inputs and outputs are stored in separate lists without gaps, so each needs its own index:
  // arguments in, out, in read inputs[0], outputs[0], inputs[1].
  std::size_t input = 0;
  std::size_t output = 0;
  for (const quabel::Argument& argument : function.arguments) {
    const std::string name(argument.name);
    if (argument.input()) {
      const cardlib::CallInput& value = call.inputs[input++];
      if (const auto* number = std::get_if<std::int32_t>(&value)) {
        record.arguments.push_back(cardlib::TracedNumber(name, *number));
      } else {
        record.arguments.push_back(cardlib::TracedText(
            name, std::get<cardlib::LibraryText>(value).bytes()));
      }
      continue;
    }
    const RecordedOutput& recorded = call.outputs[output++];
    cardlib::TracedValue traced;
    traced.name = name;
    traced.bytes = recorded.bytes;
    traced.buffer_size = argument.size;
    traced.terminated = recorded.terminated;
    traced.overran = recorded.overran;
    record.outputs.push_back(std::move(traced));
  }
  return record;
}

}  // namespace trace
