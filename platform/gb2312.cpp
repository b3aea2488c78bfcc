#include "platform/gb2312.h"

#include <iconv.h>

#include <cerrno>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
namespace {

// glibc's name for the code page a Windows "GB2312" library really uses
// (it includes the single byte 0x80 for the euro sign).
constexpr char kCodePage[] = "CP936";
constexpr char kUtf8[] = "UTF-8";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
// How iconv says a conversion stopped.
constexpr std::size_t kIconvFailed = static_cast<std::size_t>(-1);

// One descriptor per call: iconv_t carries shift state and must not be
// shared between threads, and opening it is cheap once glibc has loaded the
// conversion module.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // (iconv_t)-1 is how iconv_open says it failed.
  bool ok() const {
    return cd_ !=
           reinterpret_cast<iconv_t>(-1);  // NOLINT(performance-no-int-to-ptr)
  }

  // Converts as much of [*in, *in + *in_left) as possible, appending to
  // `out`. Returns 0 when everything was converted, otherwise the errno
  // (EILSEQ or EINVAL) with *in pointing at the offending sequence.
  int Convert(const char** in, std::size_t* in_left, std::string& out) {
    char buffer[256];
    while (*in_left > 0) {
      char* out_ptr = buffer;
      std::size_t out_left = sizeof buffer;
      // POSIX declares the input as char** although iconv never writes
      // through it.
      const std::size_t result =
          iconv(cd_, const_cast<char**>(in), in_left, &out_ptr, &out_left);
      const int error = result == kIconvFailed ? errno : 0;
      out.append(buffer, static_cast<std::size_t>(out_ptr - buffer));
      if (error == E2BIG) continue;
      if (error != 0) return error;
    }
    return 0;
  }

  // Clears the shift state after an error so the next call starts clean.
  void Reset() { iconv(cd_, nullptr, nullptr, nullptr, nullptr); }

 private:
  iconv_t cd_;
};

// Without a working converter nothing but ASCII can be trusted.
std::string DecodeAsciiOnly(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (char byte : bytes) {
    if (static_cast<unsigned char>(byte) < 0x80) {
      text += byte;
    } else {
      text += kReplacement;
    }
  }
  return text;
}

// What a UTF-8 lead byte allows: the length of its sequence (0 when it
// cannot start one) and the range of the byte after it.
struct Utf8Lead {
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
};

Utf8Lead Utf8LeadOf(unsigned char lead) {
  if (lead < 0x80) return {1};
  if (lead >= 0xC2 && lead <= 0xDF) return {2};
  if (lead == 0xE0) return {3, 0xA0};        // overlong
  if (lead == 0xED) return {3, 0x80, 0x9F};  // surrogates
  if (lead >= 0xE1 && lead <= 0xEF) return {3};
  if (lead == 0xF0) return {4, 0x90};        // overlong
  if (lead == 0xF4) return {4, 0x80, 0x8F};  // above U+10FFFF
  if (lead >= 0xF1 && lead <= 0xF3) return {4};
  return {};
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF,
// no truncated sequence. Checked here rather than left to iconv so that the
// outcome does not depend on how lenient the C library happens to be.
bool IsValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const Utf8Lead lead = Utf8LeadOf(static_cast<unsigned char>(text[i]));
    if (lead.length == 0 || text.size() - i < lead.length) return false;
    for (std::size_t k = 1; k < lead.length; ++k) {
      const auto trail = static_cast<unsigned char>(text[i + k]);
      const unsigned char min = k == 1 ? lead.low : 0x80;
      const unsigned char max = k == 1 ? lead.high : 0xBF;
      if (trail < min || trail > max) return false;
    }
    i += lead.length;
  }
  return true;
}

}  // namespace

std::string DecodeGb2312(std::string_view bytes) {
  if (bytes.empty()) return {};
  Converter converter(kUtf8, kCodePage);
  if (!converter.ok()) return DecodeAsciiOnly(bytes);

  std::string text;
  text.reserve(bytes.size() * 3 / 2);
  const char* in = bytes.data();
  std::size_t in_left = bytes.size();
  while (in_left > 0) {
    const int error = converter.Convert(&in, &in_left, text);
    if (error == 0) break;
    // One U+FFFD per byte that cannot start a character. Skipping only the
    // first byte keeps a valid character that follows a stray lead byte
    // (e.g. "\xB0" then '1', which is no trail byte) instead of swallowing it.
    text += kReplacement;
    ++in;
    --in_left;
    converter.Reset();
  }
  return text;
}

std::optional<std::string> EncodeGb2312(std::string_view utf8) {
  if (utf8.empty()) return std::string();
  if (!IsValidUtf8(utf8)) return std::nullopt;
  Converter converter(kCodePage, kUtf8);
  if (!converter.ok()) return std::nullopt;

  std::string bytes;
  bytes.reserve(utf8.size());
  const char* in = utf8.data();
  std::size_t in_left = utf8.size();
  if (converter.Convert(&in, &in_left, bytes) != 0) return std::nullopt;
  // glibc drops some characters without an error (the tag characters
  // U+E0000-U+E007F among them); only bytes that read back as the very text
  // are the text.
  if (DecodeGb2312(bytes) != utf8) return std::nullopt;
  return bytes;
}

bool IsGb2312Encodable(std::string_view utf8) {
  return EncodeGb2312(utf8).has_value();
}

}  // namespace platform
