// Any bytes a library leaves decode to valid, non-empty UTF-8; any text that
// encodes comes back unchanged.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "platform/gb2312.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view bytes = fuzz::AsText(data, size);

  const std::string decoded = platform::DecodeGb2312(bytes);
  fuzz::Require(fuzz::IsValidUtf8(decoded), "decoding gives valid UTF-8");
  fuzz::Require(bytes.empty() == decoded.empty(),
                "decoding is empty exactly for empty input");
  // U+FFFD has no GB2312 form, so only a clean decode can go back.
  if (decoded.find("\xEF\xBF\xBD") == std::string::npos) {
    const std::optional<std::string> again = platform::EncodeGb2312(decoded);
    fuzz::Require(again.has_value(), "decoded text encodes again");
    fuzz::Require(platform::DecodeGb2312(*again) == decoded,
                  "decoded text survives a round trip");
  }

  // The same bytes read as UTF-8 the window might pass to the library.
  const std::optional<std::string> encoded = platform::EncodeGb2312(bytes);
  fuzz::Require(encoded.has_value() == platform::IsGb2312Encodable(bytes),
                "IsGb2312Encodable tells whether encoding works");
  if (encoded) {
    fuzz::Require(fuzz::IsValidUtf8(bytes), "only valid UTF-8 encodes");
    fuzz::Require(platform::DecodeGb2312(*encoded) == bytes,
                  "encoded text decodes to what it was");
  }
  return 0;
}
