// UTF-8 <-> UTF-16 for the Windows API's W functions. Windows only.
#ifndef PLATFORM_WIDE_TEXT_H_
#define PLATFORM_WIDE_TEXT_H_

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// No value when `utf8` is not valid UTF-8: a wrong path or name is worse
// than none.
std::optional<std::wstring> WideFromUtf8(std::string_view utf8);

// A lone surrogate becomes U+FFFD; this never fails.
std::string Utf8FromWide(std::wstring_view wide);

}  // namespace platform

#endif  // PLATFORM_WIDE_TEXT_H_
