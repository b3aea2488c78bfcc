// Elapsed time, read through an interface: the program reads the system's
// steady clock, and a test gives a clock of its own, so a call held for
// minutes answers at once and a wait can be told to the millisecond.
#ifndef PLATFORM_STEADY_CLOCK_H_
#define PLATFORM_STEADY_CLOCK_H_

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform {

class SteadyClock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  virtual ~SteadyClock() = default;
  virtual TimePoint Now() const = 0;
  // Waits on `changed`, with `lock` given up meanwhile, until `deadline` or
  // a notification, whichever comes first; may also return early, as a
  // condition variable does, so the caller checks again in a loop.
  virtual void WaitUntil(std::condition_variable& changed,
                         std::unique_lock<std::mutex>& lock,
                         TimePoint deadline) const = 0;
};

// The system's steady clock.
class SystemSteadyClock final : public SteadyClock {
 public:
  TimePoint Now() const override { return std::chrono::steady_clock::now(); }
  void WaitUntil(std::condition_variable& changed,
                 std::unique_lock<std::mutex>& lock,
                 TimePoint deadline) const override {
    changed.wait_until(lock, deadline);
  }
};

// The one system clock, for whoever is given none.
inline const SteadyClock& TheSystemSteadyClock() {
  static const SystemSteadyClock kClock;
  return kClock;
}

}  // namespace platform

#endif  // PLATFORM_STEADY_CLOCK_H_
