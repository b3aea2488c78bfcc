// One call as a host served it: what a monitor shows, whether the monitor
// hosts the encoder itself or watches another's host.
#ifndef DESK_SERVED_CALL_H_
#define DESK_SERVED_CALL_H_

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desk/protocol.h"

namespace desk {

// One call as the host served it: what a monitor shows.
struct ServedCall {
  std::int32_t pid = 0;  // as the system vouches for it
  std::string program;   // as the program named itself
  std::string function;  // one of the nine, or a control function
  bool control = false;
  std::vector<Value> arguments;  // as the program sent them
  std::vector<Value> outputs;    // as the host answered them
  std::int32_t status = 0;
  std::chrono::system_clock::time_point started;
  std::chrono::microseconds duration{};
  // A call the spy in that program saw go into the maker's library, not
  // one this host served.
  bool through_spy = false;
  std::uint32_t thread_id = 0;  // the spy's calls only
  std::uint32_t dropped = 0;    // records the spy lost before this one
  // The status's meaning as the spy's log gives it (the spy knows what it
  // stands in front of); none for a call this host served.
  std::optional<std::string> meaning{};
};

// What a monitor builds on, beside the calls it receives, so a monitor's
// parts need the calls' types only, not the host. Called on the host's own
// threads, one call at a time; it must return quickly, as every program
// waits meanwhile.
class HostObserver {
 public:
  virtual ~HostObserver() = default;
  virtual void Served(const ServedCall& call) = 0;
  // False for an observer whose Served does nothing: the host then spares
  // each call the copy of what went in and out.
  virtual bool WantsCalls() const { return true; }
  // The encoder's faults or card changed, or a held call waits a second
  // longer; under the encoder's lock, so the states come in order.
  virtual void EncoderChanged(const EncoderState& /*state*/) {}
  // A line for the log: a connection refused or closed, and why.
  virtual void Logged(std::string_view line) = 0;
};

// The Served message a watching monitor gets for `call`; none for a
// control function, which monitors leave out, or a call too large to send.
std::optional<Message> WatchedMessage(const ServedCall& call);
// The call a checked Served message carries.
ServedCall FromWatched(WatchedCall watched);

}  // namespace desk

#endif  // DESK_SERVED_CALL_H_
