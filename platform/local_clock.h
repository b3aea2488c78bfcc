// The clock the card operations read, and the local wall clock behind it,
// read from the system without a toolkit.
#ifndef PLATFORM_LOCAL_CLOCK_H_
#define PLATFORM_LOCAL_CLOCK_H_

#include <chrono>

#include "platform/date_time.h"

namespace platform {

// The current local date and time, to the millisecond.
LocalDateTime LocalNow();

// The local date and time of `moment`, to the millisecond.
LocalDateTime LocalTimeOf(std::chrono::system_clock::time_point moment);

// Tests replace the clock; the program reads the system's.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalDateTime Now() const = 0;
};

class LocalClock : public Clock {
 public:
  LocalDateTime Now() const override { return LocalNow(); }
};

}  // namespace platform

#endif  // PLATFORM_LOCAL_CLOCK_H_
