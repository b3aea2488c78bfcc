// The local wall clock, read from the system without a toolkit.
#ifndef PLATFORM_LOCAL_CLOCK_H_
#define PLATFORM_LOCAL_CLOCK_H_

#include "platform/date_time.h"
#include "platform/ui.h"

namespace platform {

// The current local date and time, to the millisecond.
LocalDateTime LocalNow();

class LocalClock : public Clock {
 public:
  LocalDateTime Now() const override { return LocalNow(); }
};

}  // namespace platform

#endif  // PLATFORM_LOCAL_CLOCK_H_
