// The simulated library over one encoder: the nine functions and the
// control functions, under the library's own names and with its own
// parameters, so the exports and the desk's host serve the same thing.
// Not thread-safe; whoever serves it holds one lock around each call.
#ifndef SIMULATOR_DEVICE_H_
#define SIMULATOR_DEVICE_H_

#include <condition_variable>
#include <functional>
#include <mutex>
#include <span>

#include "abi/quabel.h"
#include "abi/quabel_calls.h"
#include "abi/quabel_sim.h"
#include "platform/steady_clock.h"
#include "simulator/encoder.h"

namespace simulator {

// The library's own names, kept so that one list can name the members.
// NOLINTBEGIN(readability-identifier-naming)
class Device {
 public:
  // `clock` times the slow fault and must outlive the device.
  explicit Device(
      const platform::SteadyClock& clock = platform::TheSystemSteadyClock());

#define SIMULATOR_DEVICE_FUNCTION(name) int name QUABEL_PARAMETERS(name);
  QUABEL_FUNCTIONS(SIMULATOR_DEVICE_FUNCTION)
#undef SIMULATOR_DEVICE_FUNCTION

#define SIMULATOR_DEVICE_CONTROL(result, name, params) result name params;
  QUABEL_SIM_FUNCTIONS(SIMULATOR_DEVICE_CONTROL)
#undef SIMULATOR_DEVICE_CONTROL

  // Calls the function `id` with `raw` (one per argument, in order), or
  // answers the failure set for its next call.
  int Call(quabel::FunctionId id, std::span<const quabel::RawArgument> raw);

  // Holds a call of the nine for as long as the slow and no-answer faults
  // say, with `lock` (the one its server holds around this device) given
  // up meanwhile, so the control functions can clear a fault. The delay
  // counts from `started`: a shorter one set meanwhile answers sooner.
  // False when `abandoned` (asked under the lock, after WakeWaiting)
  // says the call is never to be answered: its server is going away.
  // `each_second`, if set, is told under the lock each whole second the
  // call has been held, so whoever serves it can say that it waits.
  bool AwaitAnswer(
      std::unique_lock<std::mutex>& lock,
      platform::SteadyClock::TimePoint started,
      const std::function<bool()>& abandoned = nullptr,
      const std::function<void(std::chrono::seconds)>& each_second = nullptr);
  // Lets a held call ask `abandoned` again.
  void WakeWaiting() { faults_changed_.notify_all(); }

  Encoder& encoder() { return encoder_; }
  const platform::SteadyClock& clock() const { return clock_; }

 private:
  const platform::SteadyClock& clock_;
  Encoder encoder_;
  // Told whenever a fault that holds calls changes.
  std::condition_variable faults_changed_;
};
// NOLINTEND(readability-identifier-naming)

}  // namespace simulator

#endif  // SIMULATOR_DEVICE_H_
