// The slow fault on the device's own clock: a test clock whose time passes
// only when the device waits on it, so a call held for minutes answers at
// once and the time it was held is told exactly.
#include "simulator/device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/steady_clock.h"

namespace simulator {
namespace {

using std::chrono::milliseconds;

// A wait until a deadline moves the time there at once.
class WaitlessClock : public platform::SteadyClock {
 public:
  TimePoint Now() const override {
    std::lock_guard guard(mutex_);
    return now_;
  }
  void WaitUntil(std::condition_variable& /*changed*/,
                 std::unique_lock<std::mutex>& /*lock*/,
                 TimePoint deadline) const override {
    std::lock_guard guard(mutex_);
    now_ = std::max(now_, deadline);
  }

 private:
  mutable std::mutex mutex_;
  mutable TimePoint now_{std::chrono::hours(1)};
};

class DeviceClockTest : public ::testing::Test {
 protected:
  // How long the device held a call that arrived `ago` before now.
  milliseconds Held(milliseconds ago = milliseconds(0)) {
    const auto arrived = clock_.Now() - ago;
    const auto before = clock_.Now();
    std::unique_lock lock(mutex_);
    EXPECT_TRUE(device_.AwaitAnswer(lock, arrived));
    return std::chrono::duration_cast<milliseconds>(clock_.Now() - before);
  }

  WaitlessClock clock_;
  Device device_{clock_};
  std::mutex mutex_;
};

TEST_F(DeviceClockTest, WithoutTheSlowFaultACallIsNotHeld) {
  EXPECT_EQ(Held(), milliseconds(0));
}

TEST_F(DeviceClockTest, ASlowCallIsHeldForTheWholeDelay) {
  ASSERT_EQ(device_.QuabelSim_SetSlow(600000), QUABEL_OK);
  EXPECT_EQ(Held(), milliseconds(600000));
}

TEST_F(DeviceClockTest, TheDelayCountsFromTheCallsArrival) {
  ASSERT_EQ(device_.QuabelSim_SetSlow(250), QUABEL_OK);
  EXPECT_EQ(Held(milliseconds(200)), milliseconds(50));
  EXPECT_EQ(Held(milliseconds(300)), milliseconds(0));
}

TEST_F(DeviceClockTest, AnAbandonedCallIsNeverAnswered) {
  ASSERT_EQ(device_.QuabelSim_SetSlow(600000), QUABEL_OK);
  std::unique_lock lock(mutex_);
  EXPECT_FALSE(device_.AwaitAnswer(lock, clock_.Now(), [] { return true; }));
}

}  // namespace
}  // namespace simulator
