// The window class of any window, this program's or another's, as UTF-8.
#ifndef TESTS_WIN32_CLASS_NAME_H_
#define TESTS_WIN32_CLASS_NAME_H_

#include <windows.h>

#include <array>
#include <string>
#include <string_view>

#include "platform/wide_text.h"

namespace win32_test {

inline std::string ClassOf(HWND window) {
  std::array<wchar_t, 64> buffer{};
  const int length =
      GetClassNameW(window, buffer.data(), static_cast<int>(buffer.size()));
  return platform::Utf8FromWide(
      std::wstring_view(buffer.data(), static_cast<std::size_t>(length)));
}

}  // namespace win32_test

#endif  // TESTS_WIN32_CLASS_NAME_H_
