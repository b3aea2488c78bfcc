// The program's own texts for the W functions, and a window's text back.
#ifndef WIN32_WIDE_H_
#define WIN32_WIDE_H_

#include <windows.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/wide_text.h"

namespace win32 {

// Our own texts are always valid UTF-8; an invalid one shows as nothing.
inline std::wstring Widen(std::string_view utf8) {
  return platform::WideFromUtf8(utf8).value_or(std::wstring());
}

// `utf8` with "\r\n" line ends: the EDIT control and the clipboard break
// lines only there.
inline std::wstring WithCrLf(std::string_view utf8) {
  std::wstring text;
  for (wchar_t c : Widen(utf8)) {
    if (c == L'\n') text += L'\r';
    text += c;
  }
  return text;
}

// A window's text back as UTF-8 with "\n" line ends.
inline std::string WithoutCr(const std::wstring& text) {
  std::wstring plain;
  plain.reserve(text.size());
  for (wchar_t c : text) {
    if (c != L'\r') plain += c;
  }
  return platform::Utf8FromWide(plain);
}

// The text of a window of this program, as long as it is.
inline std::wstring WindowText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(std::max(copied, 0)));
  return text;
}

// Sets `text` only where the window shows another: setting it draws the
// window again, which costs milliseconds under Wine.
inline void SetWindowTextIfChanged(HWND window, const std::wstring& text) {
  if (WindowText(window) != text) SetWindowTextW(window, text.c_str());
}

}  // namespace win32

#endif  // WIN32_WIDE_H_
