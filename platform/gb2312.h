// Text crosses the library boundary as GB2312 bytes (code page 936, which is
// what a Windows "GB2312" library really emits) and lives here as UTF-8.
#ifndef PLATFORM_GB2312_H_
#define PLATFORM_GB2312_H_

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Decodes code page 936 bytes to UTF-8. A byte sequence that does not decode
// becomes U+FFFD and decoding goes on; this never fails.
std::string DecodeGb2312(std::string_view bytes);

// Encodes UTF-8 to code page 936. No value when any character has no
// code page 936 form or the input is not valid UTF-8: a text is never
// silently shortened or altered.
std::optional<std::string> EncodeGb2312(std::string_view utf8);

// True when EncodeGb2312 would succeed.
bool IsGb2312Encodable(std::string_view utf8);

}  // namespace platform

#endif  // PLATFORM_GB2312_H_
