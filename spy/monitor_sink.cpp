#include "spy/monitor_sink.h"

#include <algorithm>
#include <limits>

#include "abi/quabel_calls.h"

namespace spy {
namespace {

// Nothing is ever waited for: the bytes go now or not at all.
constexpr std::chrono::milliseconds kNoWait{0};
constexpr std::chrono::seconds kRetryAfter{1};

std::uint32_t Clamped(std::uint64_t value) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::uint32_t>(std::min(value, kMax));
}

}  // namespace

desk::ForeignCall ForeignCallOf(const SpyRecord& record,
                                std::uint64_t dropped) {
  // The spy records only calls to its own exports, each a known function.
  const quabel::FunctionId id =
      quabel::FindFunction(record.call.function).value();
  desk::ForeignCall call{id,
                         record.call.status,
                         Clamped(static_cast<std::uint64_t>(record.ms * 1000)),
                         Clamped(record.thread_id),
                         Clamped(dropped),
                         {},
                         record.meaning};
  std::size_t input = 0;
  std::size_t output = 0;
  for (const quabel::Argument& argument : quabel::Describe(id).arguments) {
    if (argument.input()) {
      const cardlib::TracedValue& value = record.call.arguments.at(input++);
      call.arguments.push_back(
          argument.kind == quabel::ArgumentKind::kNumber
              ? desk::Value::Number(value.number.value_or(0))
              : desk::Value{desk::Value::Kind::kText, 0, value.bytes, 0});
    } else {
      const cardlib::TracedValue& value = record.call.outputs.at(output++);
      call.arguments.push_back(desk::Value::Buffer(
          static_cast<std::uint32_t>(argument.size), value.bytes));
    }
  }
  return call;
}

bool MonitorSink::Take(const SpyRecord& record, std::uint64_t dropped) {
  // A call that never reached a library is the log's to tell.
  if (!record.forwarded) return true;
  std::unique_lock lock(mutex_, std::try_to_lock);
  if (!lock.owns_lock()) return false;
  if (!connection_ && !Connect()) return false;
  if (!connection_->Send(
          desk::Encode(desk::RecordMessage(ForeignCallOf(record, dropped))),
          kNoWait)) {
    connection_.reset();
    connected_ = false;
    return false;
  }
  return true;
}

bool MonitorSink::Ready() const {
  return connected_ ||
         std::chrono::steady_clock::now().time_since_epoch().count() >=
             next_attempt_;
}

bool MonitorSink::Connect() {
  const auto now = std::chrono::steady_clock::now();
  if (now.time_since_epoch().count() < next_attempt_) return false;
  next_attempt_ = (now + kRetryAfter).time_since_epoch().count();
  const desk::Place socket =
      desk::SocketPath(host_name_, desk::Making::kLookOnly);
  if (!socket.ok()) return false;
  connection_ = desk::Connection::Open(socket.path);
  if (!connection_) return false;
  const desk::Message hello{desk::MessageKind::kHello,
                            desk::CurrentProcessId(),
                            desk::CurrentProgramName(),
                            {}};
  if (!connection_->Send(desk::Encode(hello), kNoWait)) {
    connection_.reset();
    return false;
  }
  connected_ = true;
  return true;
}

}  // namespace spy
