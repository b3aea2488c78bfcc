// The Windows API's SYSTEMTIME <-> LocalDateTime, field for field. Windows
// only.
#ifndef PLATFORM_SYSTEM_TIME_H_
#define PLATFORM_SYSTEM_TIME_H_

#include <windows.h>

#include "platform/date_time.h"

namespace platform {

// Copies date and time fields between the Windows structure and the program's own, in both
// directions. The brace list here relies on the order in which LocalDateTime declares its fields,
// so reordering them would mix up values without a compile error.
inline LocalDateTime FromSystemTime(const SYSTEMTIME& time) {
  return {time.wYear,   time.wMonth,  time.wDay,         time.wHour,
          time.wMinute, time.wSecond, time.wMilliseconds};
}

inline SYSTEMTIME ToSystemTime(const LocalDateTime& moment) {
  // Zeroed first because wDayOfWeek is not set below: LocalDateTime has no weekday.
  SYSTEMTIME time{};
  time.wYear = static_cast<WORD>(moment.year);
  time.wMonth = static_cast<WORD>(moment.month);
  time.wDay = static_cast<WORD>(moment.day);
  time.wHour = static_cast<WORD>(moment.hour);
  time.wMinute = static_cast<WORD>(moment.minute);
  time.wSecond = static_cast<WORD>(moment.second);
  time.wMilliseconds = static_cast<WORD>(moment.millisecond);
  return time;
}

}  // namespace platform

#endif  // PLATFORM_SYSTEM_TIME_H_
