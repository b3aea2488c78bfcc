// Local date and time as the window's pickers and the clock hold them.
#ifndef PLATFORM_DATE_TIME_H_
#define PLATFORM_DATE_TIME_H_

#include <string>

namespace platform {

struct LocalDateTime {
  int year = 2000;
  int month = 1;  // 1-12
  int day = 1;    // 1-31
  int hour = 0;   // 0-23
  int minute = 0;
  int second = 0;
  int millisecond = 0;

  friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
};

// "YYMMDDHHMM": year modulo 100, month, day, hour, minute, two digits each.
// Seconds are dropped, never rounded: 2025-01-25 12:34:56 gives "2501251234".
std::string TenDigitDateTime(const LocalDateTime& moment);

// "2026-12-15T09:15:42.007": the moment to the millisecond, as records
// written for other programs carry it.
std::string LocalTimestamp(const LocalDateTime& moment);

// Days in `month` (1-12) of `year` in the Gregorian calendar: February has
// 29 in a year divisible by 4, except in a century not divisible by 400.
int DaysInMonth(int year, int month);

// The date of `date` with the time of day of `time_of_day`.
LocalDateTime WithTimeOfDay(const LocalDateTime& date,
                            const LocalDateTime& time_of_day);

// `moment` moved by whole days, across months and years; the time of day
// stays.
LocalDateTime AddDays(const LocalDateTime& moment, int days);

}  // namespace platform

#endif  // PLATFORM_DATE_TIME_H_
