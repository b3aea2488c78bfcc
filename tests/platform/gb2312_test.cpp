#include "platform/gb2312.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace platform {
namespace {

constexpr std::string_view kFffd = "\xEF\xBF\xBD";

std::string Repeat(std::string_view part, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += part;
  return text;
}

// Texts with a code page 936 form, with their bytes; each must convert both
// ways.
TEST(Gb2312Test, RoundTripsEncodableTexts) {
  const struct {
    std::string_view utf8;
    std::string_view bytes;
  } cases[] = {
      {"", ""},
      {"Demo 123", "Demo 123"},
      {"提示", "\xCC\xE1\xCA\xBE"},
      {"感应卡Demo演示系统",
       "\xB8\xD0\xD3\xA6\xBF\xA8"
       "Demo"
       "\xD1\xDD\xCA\xBE\xCF\xB5\xCD\xB3"},
      {"啊", "\xB0\xA1"},
      {"€", "\x80"},  // the single-byte euro sign of code page 936
      {"，。", "\xA3\xAC\xA1\xA3"},
      {std::string_view("a\0b", 3), std::string_view("a\0b", 3)},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> encoded = EncodeGb2312(c.utf8);
    ASSERT_TRUE(encoded.has_value()) << c.utf8;
    EXPECT_EQ(*encoded, c.bytes) << c.utf8;
    EXPECT_TRUE(IsGb2312Encodable(c.utf8)) << c.utf8;
    EXPECT_EQ(DecodeGb2312(c.bytes), c.utf8) << c.utf8;
  }
}

TEST(Gb2312Test, RefusesTextWithoutCodePageForm) {
  const std::string_view cases[] = {
      "😀",
      "房间😀101",
      "\xC3\x28",            // broken two-byte sequence
      "abc\xE6\x8F",         // truncated at the end
      "\xC0\xAF",            // overlong '/'
      "\xED\xA0\x80",        // surrogate
      "\xF4\x90\x80\x80",    // above U+10FFFF
      "\xE0\x9F\xBF",        // overlong three-byte form
      "\xF0\x8F\xBF\xBF",    // overlong four-byte form
      "\xF5\x80\x80\x80",    // no lead byte past 0xF4
      "\xE4\xB8z",           // a three-byte sequence cut by ASCII
      "a\xF3\xA0\x80\x81z",  // a tag character, which iconv drops silently
      "\xFF",
      "한국어",  // Hangul is outside code page 936
  };
  for (std::string_view text : cases) {
    EXPECT_EQ(EncodeGb2312(text), std::nullopt) << text;
    EXPECT_FALSE(IsGb2312Encodable(text)) << text;
  }
}

// Each byte that cannot start a character becomes one U+FFFD, and decoding
// picks up again at the very next byte.
TEST(Gb2312Test, ReplacesUndecodableBytesAndGoesOn) {
  const struct {
    std::string_view bytes;
    std::string utf8;
  } cases[] = {
      {"\xFF\xFF", Repeat(kFffd, 2)},
      {"\xB0", std::string(kFffd)},  // lead byte cut off at the end
      {"\xCC\xE1\xCA", "提" + std::string(kFffd)},
      // A lead byte followed by a byte that cannot be its trail ("1" is below
      // the trail range 0x40..0xFE) keeps that byte.
      {"\xB0"
       "1",
       std::string(kFffd) + "1"},
      {"\xB0"
       "A",
       "癆"},  // whereas 'A' (0x41) is a valid trail byte
      {"\xB0\xFF\xCC\xE1", Repeat(kFffd, 2) + "提"},
      {"ok\xFFok", "ok" + std::string(kFffd) + "ok"},
      {std::string_view("\0\xFF", 2),
       std::string("\0", 1) + std::string(kFffd)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeGb2312(c.bytes), c.utf8);
  }
}

TEST(Gb2312Test, DecodesEveryByteValueToValidText) {
  // Each single byte and each byte pair decodes to something that is itself
  // valid UTF-8 (checked by re-encoding after dropping the replacements).
  for (int first = 0; first < 256; ++first) {
    for (int second = 0; second < 256; ++second) {
      const char pair[2] = {static_cast<char>(first),
                            static_cast<char>(second)};
      std::string text = DecodeGb2312(std::string_view(pair, 2));
      ASSERT_FALSE(text.empty());
      for (std::size_t at; (at = text.find(kFffd)) != std::string::npos;) {
        text.erase(at, kFffd.size());
      }
      ASSERT_TRUE(IsGb2312Encodable(text)) << first << ' ' << second;
    }
  }
}

}  // namespace
}  // namespace platform
