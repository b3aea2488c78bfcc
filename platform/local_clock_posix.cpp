/*
 * Reads the POSIX real-time clock, or takes a given time point, and reduces both to seconds and
 * nanoseconds since the epoch, which one helper turns into local fields.
 */
#include <ctime>

#include "platform/local_clock.h"

namespace platform {

namespace {

LocalDateTime FromEpoch(std::time_t seconds, long nanoseconds) {
  std::tm parts{};
  localtime_r(&seconds, &parts);
  LocalDateTime moment;
  // std::tm counts years from 1900 and months from 0, so 125 and 0 mean January 2025.
  moment.year = parts.tm_year + 1900;
  moment.month = parts.tm_mon + 1;
  moment.day = parts.tm_mday;
  moment.hour = parts.tm_hour;
  moment.minute = parts.tm_min;
  moment.second = parts.tm_sec;
  // Integer division truncates: 999999999 ns gives 999, never 1000.
  moment.millisecond = static_cast<int>(nanoseconds / 1000000);
  return moment;
}

}  // namespace

LocalDateTime LocalNow() {
  std::timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return FromEpoch(now.tv_sec, now.tv_nsec);
}

LocalDateTime LocalTimeOf(std::chrono::system_clock::time_point moment) {
  using std::chrono::duration_cast;
  const auto since_epoch = moment.time_since_epoch();
  // Whole seconds come off first, so the remainder stays under a second and fits a 32-bit long.
  const auto seconds = duration_cast<std::chrono::seconds>(since_epoch);
  const auto nanoseconds =
      duration_cast<std::chrono::nanoseconds>(since_epoch - seconds);
  return FromEpoch(static_cast<std::time_t>(seconds.count()),
                   static_cast<long>(nanoseconds.count()));
}

}  // namespace platform
