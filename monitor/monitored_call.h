// One library call as the encoder monitor shows it: which process made it,
// when, how long the encoder took, and the call itself as the panel's
// trace and the command line's JSON read it.
#ifndef MONITOR_MONITORED_CALL_H_
#define MONITOR_MONITORED_CALL_H_

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "cardlib/card_calls.h"
#include "desk/served_call.h"
#include "platform/date_time.h"

namespace monitor {

struct MonitoredCall {
  std::uint64_t sequence = 0;  // 1 for the first call the monitor saw
  std::int32_t pid = 0;
  std::string program;
  platform::LocalDateTime at;  // when the call began
  double ms = 0;               // how long the encoder took
  cardlib::CallRecord call;
  std::optional<std::string> meaning;  // of the status, where one is known
  // Made into the maker's library and seen by the spy, not served here.
  bool through_spy = false;
  std::uint32_t thread_id = 0;  // the spy's calls only
  std::uint32_t dropped = 0;    // records the spy lost before this one
};

// Which calls the trace shows: every process's, or one process's.
struct CallFilter {
  std::optional<std::int32_t> pid;

  bool Shows(const MonitoredCall& call) const {
    return !pid || call.pid == *pid;
  }
};

// The served call as the monitor keeps it; none for a control function,
// which the trace leaves out (they are the monitor's and `quabel sim`'s
// own, not the program's), or for a call the description does not know.
std::optional<MonitoredCall> FromServed(const desk::ServedCall& served,
                                        std::uint64_t sequence);

// The calls the host reports on its own threads, kept until the window's
// thread takes them. Never blocks the host for longer than a push.
class CallInbox {
 public:
  // False when the inbox was empty before: the taker should be woken.
  bool Put(MonitoredCall call);
  std::vector<MonitoredCall> TakeAll();

 private:
  std::mutex mutex_;
  std::vector<MonitoredCall> calls_;
};

}  // namespace monitor

#endif  // MONITOR_MONITORED_CALL_H_
