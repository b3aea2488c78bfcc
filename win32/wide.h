// The program's own texts for the W functions.
#ifndef WIN32_WIDE_H_
#define WIN32_WIDE_H_

#include <string>
#include <string_view>

#include "platform/wide_text.h"

namespace win32 {

// Our own texts are always valid UTF-8; an invalid one shows as nothing.
inline std::wstring Widen(std::string_view utf8) {
  return platform::WideFromUtf8(utf8).value_or(std::wstring());
}

}  // namespace win32

#endif  // WIN32_WIDE_H_
