/*
 * Gets local time from the Windows API, directly for the present and through FILETIME and UTC for
 * a given moment; both end in FromSystemTime.
 */
#include <windows.h>

#include <cstdint>

#include "platform/local_clock.h"
#include "platform/system_time.h"

namespace platform {

LocalDateTime LocalNow() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return FromSystemTime(now);
}

LocalDateTime LocalTimeOf(std::chrono::system_clock::time_point moment) {
  // FILETIME counts 100 ns from 1601; the system clock, from 1970.
  constexpr std::uint64_t kFrom1601To1970 = 116444736000000000ULL;
  // Ticks of 1/10000000 second are FILETIME's 100 ns unit, so the two counts can be added.
  const auto ticks = std::chrono::duration_cast<
      std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>>(
      moment.time_since_epoch());
  const std::uint64_t since_1601 =
      kFrom1601To1970 + static_cast<std::uint64_t>(ticks.count());
  FILETIME file_time{static_cast<DWORD>(since_1601 & 0xFFFFFFFFU),
                     static_cast<DWORD>(since_1601 >> 32U)};
  SYSTEMTIME universal{};
  SYSTEMTIME local{};
  FileTimeToSystemTime(&file_time, &universal);
  // The null argument selects the system's current time zone.
  SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local);
  return FromSystemTime(local);
}

}  // namespace platform
