// How the simulated library reaches the desk's host: it joins the host that
// QUABEL_ENCODER chooses, joins again when a host comes back, and says when
// a call is for the library's own encoder instead. Thread-safe: calls from
// several threads go one at a time, as to a real encoder. The control
// functions have a connection of their own, so a tester can clear a fault
// while the program's call waits on it.
//
// A call waits for its answer as long as the host lives, as a call into the
// maker's library waits for the encoder: a slow or held call is answered
// with the encoder's status, once. Only a host that is gone (its connection
// closed or broken) gives QUABEL_SIM_NOT_CONNECTED.
#ifndef DESK_CLIENT_H_
#define DESK_CLIENT_H_

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "abi/quabel_calls.h"
#include "desk/channel.h"
#include "desk/controls.h"

namespace desk {

// How long joining may take: a host answers a hello at once, so a host that
// does not is counted as none rather than slowing every call.
inline constexpr std::chrono::milliseconds kJoinLimit{2000};

class Client {
 public:
  explicit Client(EncoderChoice choice);

  // The status of the call `id` with `raw` (one per argument, in order) as
  // the host served it, its outputs copied into the caller's buffers; or
  // QUABEL_SIM_NOT_CONNECTED. None when the library's own encoder serves
  // this call: QUABEL_ENCODER=private, or no host has run yet.
  std::optional<int> Call(quabel::FunctionId id,
                          std::span<const quabel::RawArgument> raw);
  // The same for the control function `name`.
  std::optional<int> Control(std::string_view name,
                             std::span<const ControlArgument> arguments);

 private:
  enum class Route { kOwn, kHost, kNotConnected };
  // One connection to the host and the lock its exchanges take turns on.
  struct Line {
    std::mutex mutex;
    std::optional<Connection> connection;
  };
  // Joins the host on `line` if it has none yet; the caller holds its lock.
  Route Join(Line& line);
  // Serves `request` through the host, whose reply `take_outputs` hands to
  // the caller (false when the reply does not fit the request).
  std::optional<int> Serve(
      Line& line, const Message& request, MessageKind reply_kind,
      const std::function<bool(const Message&)>& take_outputs);
  // Sends `request` and waits for its reply, at most `limit` (kNoLimit for
  // a call); none (and the connection dropped) when the host is gone or
  // answers wrongly.
  static std::optional<Message> Exchange(Line& line, const Message& request,
                                         MessageKind reply_kind,
                                         std::chrono::milliseconds limit);

  const EncoderChoice choice_;
  Line calls_;
  Line controls_;
  std::atomic<bool> joined_once_{false};
};

}  // namespace desk

#endif  // DESK_CLIENT_H_
