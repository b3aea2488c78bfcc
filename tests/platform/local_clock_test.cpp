#include "platform/local_clock.h"

#include <gtest/gtest.h>

#include <ctime>
#include <tuple>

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

}  // namespace
}  // namespace platform
