// A monitor that watches the host another monitor runs: it joins the host
// as a watcher and gets every call the host serves, as it serves it.
#ifndef DESK_WATCH_H_
#define DESK_WATCH_H_

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include "desk/channel.h"
#include "desk/served_call.h"

namespace desk {

class Watcher {
 public:
  // Joins the host that serves `name`; none when no host answers.
  static std::optional<Watcher> Join(std::string_view name);

  // The host's process id, as its welcome gave it.
  std::int32_t host_pid() const { return host_pid_; }
  // The next call the host served (kCall, into `call`) or the encoder's
  // state it sent (kState, into `state`), waiting at most `limit` for it.
  // Tells apart a quiet host (kQuiet) and one that is gone or sent what is
  // neither (kGone; the watcher is then done).
  enum class Outcome { kCall, kState, kQuiet, kGone };
  Outcome Next(std::chrono::milliseconds limit, ServedCall& call,
               EncoderState& state);

 private:
  Watcher(Connection connection, std::int32_t host_pid)
      : connection_(std::move(connection)), host_pid_(host_pid) {}

  Connection connection_;
  std::int32_t host_pid_ = 0;
};

}  // namespace desk

#endif  // DESK_WATCH_H_
