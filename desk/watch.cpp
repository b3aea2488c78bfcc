#include "desk/watch.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "desk/client.h"

namespace desk {

std::optional<Message> WatchedMessage(const ServedCall& call) {
  const std::optional<quabel::FunctionId> id =
      call.control ? std::nullopt : quabel::FindFunction(call.function);
  if (!id) return std::nullopt;
  const auto since_1970 = std::chrono::duration_cast<std::chrono::microseconds>(
      call.started.time_since_epoch());
  return ServedMessage(
      {call.pid,
       call.program,
       call.through_spy,
       since_1970.count(),
       {*id, call.status,
        static_cast<std::uint32_t>(
            std::clamp<std::int64_t>(call.duration.count(), 0,
                                     std::numeric_limits<std::int32_t>::max())),
        call.thread_id, call.dropped, call.arguments, call.meaning},
       call.outputs});
}

ServedCall FromWatched(WatchedCall watched) {
  ServedCall call{watched.pid,
                  std::move(watched.program),
                  std::string(quabel::Describe(watched.call.function).name),
                  false,
                  std::move(watched.call.arguments),
                  std::move(watched.outputs),
                  watched.call.status,
                  std::chrono::system_clock::time_point(
                      std::chrono::microseconds(watched.started_us)),
                  std::chrono::microseconds(watched.call.duration_us)};
  call.through_spy = watched.through_spy;
  call.thread_id = watched.call.thread_id;
  call.dropped = watched.call.dropped;
  call.meaning = std::move(watched.call.meaning);
  return call;
}

std::optional<Watcher> Watcher::Join(std::string_view name) {
  const Place socket = SocketPath(name, Making::kLookOnly);
  if (!socket.ok()) return std::nullopt;
  std::optional<Connection> connection = Connection::Open(socket.path);
  if (!connection || !connection->Send(Encode({MessageKind::kHello,
                                               CurrentProcessId(),
                                               CurrentProgramName(),
                                               {}}),
                                       kJoinLimit)) {
    return std::nullopt;
  }
  std::optional<Message> welcome = connection->Receive(kJoinLimit);
  if (!welcome || welcome->kind != MessageKind::kWelcome ||
      !connection->Send(Encode({MessageKind::kWatch, 0, {}, {}}), kJoinLimit)) {
    return std::nullopt;
  }
  return Watcher(std::move(*connection), welcome->number);
}

Watcher::Outcome Watcher::Next(std::chrono::milliseconds limit,
                               ServedCall& call, EncoderState& state) {
  if (!connection_.Wait(limit)) return Outcome::kQuiet;
  // The rest of a message that has begun to arrive follows at once.
  std::optional<Message> message = connection_.Receive(kJoinLimit);
  if (!message) return Outcome::kGone;
  if (message->kind == MessageKind::kEncoderState) {
    auto checked = CheckEncoderState(*message);
    if (!std::holds_alternative<EncoderState>(checked)) return Outcome::kGone;
    state = std::move(std::get<EncoderState>(checked));
    return Outcome::kState;
  }
  auto checked = CheckServed(*message);
  if (!std::holds_alternative<WatchedCall>(checked)) return Outcome::kGone;
  call = FromWatched(std::move(std::get<WatchedCall>(checked)));
  return Outcome::kCall;
}

}  // namespace desk
