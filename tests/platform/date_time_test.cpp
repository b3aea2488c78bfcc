/*
 * Checks the calendar helpers against tables of fixed dates, so no result depends on the clock of
 * the machine. Each moment is listed as year, month, day, hour, minute, second and millisecond.
 * The cases gather where such code tends to slip: century years, month ends, leap days and the
 * last second of a day.
 */
#include "platform/date_time.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace platform {
namespace {

// The year keeps its last two digits, so 2105 gives "05" and 1999 gives "99". Seconds and
// milliseconds are cut, not rounded: 23:59:59.999 stays 2359.
TEST(TenDigitDateTimeTest, FormatsYearMonthDayHourMinute) {
  const struct {
    LocalDateTime moment;
    std::string_view text;
  } cases[] = {
      {{2025, 1, 25, 12, 34, 56, 0}, "2501251234"},
      {{2000, 1, 1, 0, 0, 59, 999}, "0001010000"},
      {{2049, 12, 31, 23, 59, 59, 999}, "4912312359"},
      {{2105, 7, 4, 9, 5, 30, 500}, "0507040905"},
      {{1999, 10, 9, 8, 7, 6, 0}, "9910090807"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TenDigitDateTime(c.moment), c.text);
  }
}

TEST(WithTimeOfDayTest, TakesDateFromOneAndTimeFromTheOther) {
  const LocalDateTime date{2025, 1, 25, 12, 34, 56, 789};
  const LocalDateTime time{1999, 6, 30, 7, 8, 9, 10};
  EXPECT_EQ(WithTimeOfDay(date, time),
            (LocalDateTime{2025, 1, 25, 7, 8, 9, 10}));
  // Swapping the arguments shows that which one gives the date depends on position alone.
  EXPECT_EQ(WithTimeOfDay(time, date),
            (LocalDateTime{1999, 6, 30, 12, 34, 56, 789}));
}

TEST(DaysInMonthTest, FollowsTheGregorianLeapYears) {
  struct Case {
    int year;
    int month;
    int days;
  };
  // Century years are leap years only when 400 divides them: February has 29 days in 2000 but 28
  // in 1900 and 2100.
  const Case cases[] = {
      {2025, 1, 31}, {2025, 2, 28},  {2024, 2, 29},  {1900, 2, 28},
      {2000, 2, 29}, {2100, 2, 28},  {2025, 4, 30},  {2025, 6, 30},
      {2025, 9, 30}, {2025, 11, 30}, {2025, 12, 31}, {2024, 7, 31},
      {2024, 8, 31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month));
    EXPECT_EQ(DaysInMonth(c.year, c.month), c.days);
  }
}

// The time of day passes through unchanged, and a negative count goes back. In the last case 365
// days lead from 2049-12-31 to 2050-12-31, and the 366th reaches 2051-01-01.
TEST(AddDaysTest, CrossesMonthsYearsAndLeapDays) {
  const struct {
    LocalDateTime from;
    int days;
    LocalDateTime to;
  } cases[] = {
      {{2025, 1, 24, 9, 15, 0, 0}, 1, {2025, 1, 25, 9, 15, 0, 0}},
      {{2025, 1, 31, 23, 59, 59, 999}, 1, {2025, 2, 1, 23, 59, 59, 999}},
      {{2024, 2, 28, 12, 0, 0, 0}, 1, {2024, 2, 29, 12, 0, 0, 0}},
      {{2023, 2, 28, 12, 0, 0, 0}, 1, {2023, 3, 1, 12, 0, 0, 0}},
      {{2100, 2, 28, 0, 0, 0, 0}, 1, {2100, 3, 1, 0, 0, 0, 0}},
      {{2000, 2, 28, 0, 0, 0, 0}, 1, {2000, 2, 29, 0, 0, 0, 0}},
      {{2026, 12, 31, 8, 0, 0, 0}, 1, {2027, 1, 1, 8, 0, 0, 0}},
      {{2027, 1, 1, 8, 0, 0, 0}, -1, {2026, 12, 31, 8, 0, 0, 0}},
      {{2049, 12, 31, 0, 0, 0, 0}, 366, {2051, 1, 1, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(TenDigitDateTime(c.from) + " + " + std::to_string(c.days));
    EXPECT_EQ(AddDays(c.from, c.days), c.to);
  }
}

}  // namespace
}  // namespace platform
