/*
 * Both directions call the Windows conversion twice, first with no buffer to learn the length and
 * then into a string of exactly that length.
 */
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/wide_text.h"

namespace platform {

std::optional<std::wstring> WideFromUtf8(std::string_view utf8) {
  // MultiByteToWideChar fails on a length of zero, so without this line empty text would be
  // reported as invalid UTF-8.
  if (utf8.empty()) return std::wstring();
  const int in_size = static_cast<int>(utf8.size());
  const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS,
                                       utf8.data(), in_size, nullptr, 0);
  if (size <= 0) return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), in_size,
                          wide.data(), size) != size) {
    return std::nullopt;
  }
  return wide;
}

std::string Utf8FromWide(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int in_size = static_cast<int>(wide.size());
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), in_size,
                                       nullptr, 0, nullptr, nullptr);
  // An explicit input length means the count includes no terminating NUL, so the string needs no
  // trimming afterwards.
  if (size <= 0) return {};
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), in_size, utf8.data(), size,
                      nullptr, nullptr);
  return utf8;
}

}  // namespace platform
