// What the host tells the monitor, handed to the window's thread: the host
// reports each call on its own thread and must not wait for the window, so
// the calls wait in an inbox and the window is woken once per batch.
#ifndef MONITOR_MONITOR_FEED_H_
#define MONITOR_MONITOR_FEED_H_

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>

#include "desk/served_call.h"
#include "monitor/monitored_call.h"

namespace monitor {

class MonitorFeed : public desk::HostObserver {
 public:
  // `wake` is called on the host's thread when calls wait in an empty
  // inbox; it must only post a wake-up to the window's thread. Called once
  // at once too: calls may wait already, served before the window was up.
  void SetWake(std::function<void()> wake);

  void Served(const desk::ServedCall& served) override;
  void Logged(std::string_view line) override;
  void EncoderChanged(const desk::EncoderState& state) override;

  std::vector<MonitoredCall> TakeAll() { return inbox_.TakeAll(); }
  // The encoder's newest state, when it changed since the last take.
  std::optional<desk::EncoderState> TakeState();

 private:
  void Wake();

  std::mutex state_mutex_;
  std::optional<desk::EncoderState> state_;
  std::mutex wake_mutex_;
  std::function<void()> wake_;
  std::atomic<std::uint64_t> next_sequence_{1};
  CallInbox inbox_;
};

}  // namespace monitor

#endif  // MONITOR_MONITOR_FEED_H_
