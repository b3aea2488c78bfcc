#include "monitor/monitored_call.h"

#include <utility>

#include "abi/quabel_calls.h"
#include "abi/quabel_outputs.h"
#include "panel/call_trace.h"
#include "platform/local_clock.h"
#include "simulator/status_meanings.h"

namespace monitor {
namespace {

// What a program sent or the host answered for `argument`, as the trace
// holds it: numbers and texts in, buffers out up to their NUL.
cardlib::TracedValue Traced(const quabel::Argument& argument,
                            const desk::Value& value) {
  cardlib::TracedValue traced;
  traced.name = std::string(argument.name);
  switch (value.kind) {
    case desk::Value::Kind::kNumber:
      traced.number = value.number;
      break;
    case desk::Value::Kind::kText:
      traced.bytes = value.bytes;
      break;
    case desk::Value::Kind::kBuffer: {
      traced.buffer_size = argument.size;
      const quabel::OutputBytes read =
          quabel::ReadOutput(argument, value.bytes);
      traced.bytes = std::string(read.bytes);
      traced.terminated = read.terminated;
      break;
    }
    case desk::Value::Kind::kNullText:
    case desk::Value::Kind::kNullBuffer:
      traced.buffer_size = argument.input() ? 0 : argument.size;
      break;
  }
  return traced;
}

}  // namespace

std::optional<MonitoredCall> FromServed(const desk::ServedCall& served,
                                        std::uint64_t sequence) {
  if (served.control) return std::nullopt;
  const std::optional<quabel::FunctionId> id =
      quabel::FindFunction(served.function);
  if (!id) return std::nullopt;
  const quabel::Function& function = quabel::Describe(*id);
  MonitoredCall call;
  call.sequence = sequence;
  call.pid = served.pid;
  call.program = served.program;
  call.at = platform::LocalTimeOf(served.started);
  call.ms = static_cast<double>(served.duration.count()) / 1000.0;
  call.through_spy = served.through_spy;
  call.thread_id = served.thread_id;
  call.dropped = served.dropped;
  call.call.function = served.function;
  call.call.status = served.status;
  std::size_t output = 0;
  for (std::size_t i = 0; i < function.arguments.size(); ++i) {
    const quabel::Argument& argument = function.arguments[i];
    if (argument.input()) {
      if (i < served.arguments.size()) {
        call.call.arguments.push_back(Traced(argument, served.arguments[i]));
      }
    } else if (output < served.outputs.size()) {
      call.call.outputs.push_back(Traced(argument, served.outputs[output++]));
    }
  }
  // A spied call means what the spy's log says: the spy knows what stands
  // behind it. A served call, what the simulator says; the program's
  // meanings, which hold for any library, where neither knows one.
  const std::string_view meaning =
      !served.through_spy
          ? simulator::StatusMeaning(served.function, served.status)
      : served.meaning ? std::string_view(*served.meaning)
                       : std::string_view();
  call.meaning = meaning.empty()
                     ? panel::StatusMeaning(served.function, served.status)
                     : std::optional<std::string>(meaning);
  return call;
}

bool CallInbox::Put(MonitoredCall call) {
  std::lock_guard lock(mutex_);
  calls_.push_back(std::move(call));
  return calls_.size() == 1;
}

std::vector<MonitoredCall> CallInbox::TakeAll() {
  std::lock_guard lock(mutex_);
  return std::exchange(calls_, {});
}

}  // namespace monitor
