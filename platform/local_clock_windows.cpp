#include <windows.h>

#include "platform/local_clock.h"

namespace platform {

LocalDateTime LocalNow() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  LocalDateTime moment;
  moment.year = now.wYear;
  moment.month = now.wMonth;
  moment.day = now.wDay;
  moment.hour = now.wHour;
  moment.minute = now.wMinute;
  moment.second = now.wSecond;
  moment.millisecond = now.wMilliseconds;
  return moment;
}

}  // namespace platform
