#include "platform/date_time.h"

#include <string>

namespace platform {
namespace {

// Two decimal digits of a field that is expected to be in 0..99. Anything
// out of range is folded into 0..99 so the text always stays ten characters.
void AppendTwoDigits(std::string& out, int value) {
  int folded = value % 100;
  if (folded < 0) folded += 100;
  out += static_cast<char>('0' + folded / 10);
  out += static_cast<char>('0' + folded % 10);
}

// Days since 1970-01-01 in the proleptic Gregorian calendar, and back
// (H. Hinnant's civil-date algorithms).
long long DaysFromCivil(int year, int month, int day) {
  const int y = year - (month <= 2 ? 1 : 0);
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int year_of_era = y - era * 400;
  const int day_of_year =
      (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return static_cast<long long>(era) * 146097 + day_of_era - 719468;
}

void CivilFromDays(long long days, LocalDateTime& moment) {
  days += 719468;
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const long long day_of_era = days - era * 146097;
  const long long year_of_era = (day_of_era - day_of_era / 1460 +
                                 day_of_era / 36524 - day_of_era / 146096) /
                                365;
  const long long day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const long long shifted_month = (5 * day_of_year + 2) / 153;
  moment.day =
      static_cast<int>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
  moment.month = static_cast<int>(shifted_month < 10 ? shifted_month + 3
                                                     : shifted_month - 9);
  moment.year =
      static_cast<int>(year_of_era + era * 400 + (moment.month <= 2 ? 1 : 0));
}

}  // namespace

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30,
                                  31, 31, 30, 31, 30, 31};
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  return kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

LocalDateTime AddDays(const LocalDateTime& moment, int days) {
  LocalDateTime result = moment;
  CivilFromDays(DaysFromCivil(moment.year, moment.month, moment.day) + days,
                result);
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
