#include "platform/local_clock.h"

#include <gtest/gtest.h>

#include <ctime>
#include <tuple>

#if defined(_WIN32)
#include "platform/system_time.h"
#endif

namespace platform {
namespace {

// The C library's local time of `moment`, to the second.
LocalDateTime CLibraryLocalTime(std::time_t moment) {
  std::tm parts{};
#if defined(_WIN32)
  localtime_s(&parts, &moment);
#else
  localtime_r(&moment, &parts);
#endif
  return {parts.tm_year + 1900,
          parts.tm_mon + 1,
          parts.tm_mday,
          parts.tm_hour,
          parts.tm_min,
          parts.tm_sec,
          0};
}

auto Fields(const LocalDateTime& t) {
  return std::tie(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

// The clock agrees with the C library's local time read just before and
// just after it: same time zone, same calendar.
TEST(LocalClockTest, ReadsTheLocalTimeOfTheSystem) {
  const LocalDateTime before = CLibraryLocalTime(std::time(nullptr));
  const LocalDateTime now = LocalClock().Now();
  const LocalDateTime after = CLibraryLocalTime(std::time(nullptr));
  EXPECT_LE(Fields(before), Fields(now));
  EXPECT_LE(Fields(now), Fields(after));
  EXPECT_GE(now.millisecond, 0);
  EXPECT_LE(now.millisecond, 999);
}

#if defined(_WIN32)
TEST(SystemTimeTest, CarriesEveryFieldBothWays) {
  const LocalDateTime moment{2049, 12, 31, 23, 59, 58, 999};
  const SYSTEMTIME time = ToSystemTime(moment);
  EXPECT_EQ(time.wYear, 2049);
  EXPECT_EQ(time.wMonth, 12);
  EXPECT_EQ(time.wDay, 31);
  EXPECT_EQ(time.wHour, 23);
  EXPECT_EQ(time.wMinute, 59);
  EXPECT_EQ(time.wSecond, 58);
  EXPECT_EQ(time.wMilliseconds, 999);
  EXPECT_EQ(FromSystemTime(time), moment);
}
#endif

}  // namespace
}  // namespace platform
