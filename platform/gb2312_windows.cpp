// GB2312 through Windows' own code page 936, the table a Windows library
// uses. Behaves as the iconv version does: one U+FFFD per byte that starts
// no character, and an encoding only when it reads back as the very text.
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/gb2312.h"
#include "platform/wide_text.h"

namespace platform {
namespace {

constexpr UINT kCodePage = 936;
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// One character of code page 936 (one or two bytes) as UTF-16; no value
// when these bytes are not a character.
std::optional<std::wstring> DecodeOne(std::string_view bytes) {
  wchar_t wide[2] = {};
  const int n =
      MultiByteToWideChar(kCodePage, MB_ERR_INVALID_CHARS, bytes.data(),
                          static_cast<int>(bytes.size()), wide, 2);
  if (n <= 0) return std::nullopt;
  return std::wstring(wide, static_cast<std::size_t>(n));
}

}  // namespace

// Character by character: called on a whole text, MultiByteToWideChar either
// refuses all of it or, without MB_ERR_INVALID_CHARS, substitutes in its own
// way, and neither says where a bad byte was.
std::string DecodeGb2312(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size() * 3 / 2);
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte < 0x80) {
      text += static_cast<char>(byte);
      ++i;
      continue;
    }
    std::optional<std::wstring> wide;
    std::size_t length = 1;
    if (IsDBCSLeadByteEx(kCodePage, byte) != 0) {
      if (i + 1 < bytes.size()) {
        length = 2;
        wide = DecodeOne(bytes.substr(i, 2));
      }
    } else {
      wide = DecodeOne(bytes.substr(i, 1));
    }
    if (wide) {
      text += Utf8FromWide(*wide);
      i += length;
    } else {
      // Only the first byte is dropped: a character that follows a stray
      // lead byte is kept.
      text += kReplacement;
      ++i;
    }
  }
  return text;
}

std::optional<std::string> EncodeGb2312(std::string_view utf8) {
  if (utf8.empty()) return std::string();
  const std::optional<std::wstring> wide = WideFromUtf8(utf8);
  if (!wide) return std::nullopt;
  const int in_size = static_cast<int>(wide->size());
  BOOL used_default = FALSE;
  const int size =
      WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, wide->data(),
                          in_size, nullptr, 0, nullptr, &used_default);
  if (size <= 0 || used_default != FALSE) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(size), '\0');
  if (WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, wide->data(),
                          in_size, bytes.data(), size, nullptr,
                          &used_default) != size ||
      used_default != FALSE) {
    return std::nullopt;
  }
  // Only bytes that read back as the very text are the text.
  if (DecodeGb2312(bytes) != utf8) return std::nullopt;
  return bytes;
}

bool IsGb2312Encodable(std::string_view utf8) {
  return EncodeGb2312(utf8).has_value();
}

}  // namespace platform
