#include <ctime>

#include "platform/local_clock.h"

namespace platform {

LocalDateTime LocalNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm parts{};
  localtime_r(&now.tv_sec, &parts);
  LocalDateTime moment;
  moment.year = parts.tm_year + 1900;
  moment.month = parts.tm_mon + 1;
  moment.day = parts.tm_mday;
  moment.hour = parts.tm_hour;
  moment.minute = parts.tm_min;
  moment.second = parts.tm_sec;
  moment.millisecond = static_cast<int>(now.tv_nsec / 1000000);
  return moment;
}

}  // namespace platform
