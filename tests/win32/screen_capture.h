// What the screen shows, for the tests of the Win32 windows: compared, or
// kept for a person to look at.
#ifndef TESTS_WIN32_SCREEN_CAPTURE_H_
#define TESTS_WIN32_SCREEN_CAPTURE_H_

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <vector>

namespace tests {

// What the screen shows of `area`, as 32-bit pixels.
std::vector<std::uint32_t> OnScreen(const RECT& area);

// Keeps what the screen shows of `area` as a BMP at `file`, its folder made
// where missing; not checked.
void KeepScreenshot(const RECT& area, const std::filesystem::path& file);

}  // namespace tests

#endif  // TESTS_WIN32_SCREEN_CAPTURE_H_
