/*
 * Does calendar arithmetic on plain date fields and formats them as text. AddDays walks one day at
 * a time and asks DaysInMonth where each month ends. Nothing here checks that its input is a real
 * date.
 */
#include "platform/date_time.h"

#include <cstdio>
#include <string>

namespace platform {
namespace {

// Two decimal digits of a field that is expected to be in 0..99. Anything
// out of range is folded into 0..99 so the text always stays ten characters.
void AppendTwoDigits(std::string& out, int value) {
  // The remainder keeps the sign of `value`: -3 gives -3, then 97. A year such as 2025 gives 25.
  int folded = value % 100;
  if (folded < 0) folded += 100;
  out += static_cast<char>('0' + folded / 10);
  out += static_cast<char>('0' + folded % 10);
}

}  // namespace

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30,
                                  31, 31, 30, 31, 30, 31};
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  // `month` indexes the table unchecked, so it must be 1-12.
  return kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

LocalDateTime AddDays(const LocalDateTime& moment, int days) {
  LocalDateTime result = moment;
  // At most one of the two loops runs, and neither for zero. 2024-02-28 plus 2 reaches the 29th,
  // then 30 exceeds 29 and becomes March 1.
  for (; days > 0; --days) {
    if (++result.day > DaysInMonth(result.year, result.month)) {
      result.day = 1;
      if (++result.month > 12) {
        result.month = 1;
        ++result.year;
      }
    }
  }
  for (; days < 0; ++days) {
    if (--result.day < 1) {
      if (--result.month < 1) {
        result.month = 12;
        --result.year;
      }
      // Month and year step back first, because the new day is the length of the earlier month:
      // 2025-03-01 minus 1 gives February 28.
      result.day = DaysInMonth(result.year, result.month);
    }
  }
  return result;
}

std::string TenDigitDateTime(const LocalDateTime& moment) {
  std::string text;
  text.reserve(10);
  AppendTwoDigits(text, moment.year);
  AppendTwoDigits(text, moment.month);
  AppendTwoDigits(text, moment.day);
  AppendTwoDigits(text, moment.hour);
  AppendTwoDigits(text, moment.minute);
  return text;
}

std::string LocalTimestamp(const LocalDateTime& moment) {
  char text[32];
  // Fields in their usual ranges give 23 characters; snprintf cuts anything longer to the buffer
  // and still terminates it.
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d",
                moment.year, moment.month, moment.day, moment.hour,
                moment.minute, moment.second, moment.millisecond);
  return text;
}

LocalDateTime WithTimeOfDay(const LocalDateTime& date,
                            const LocalDateTime& time_of_day) {
  LocalDateTime result = date;
  result.hour = time_of_day.hour;
  result.minute = time_of_day.minute;
  result.second = time_of_day.second;
  result.millisecond = time_of_day.millisecond;
  return result;
}

}  // namespace platform
