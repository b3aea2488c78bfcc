#include "cards/card_data.h"

#include <array>
#include <string>

#include "platform/errors.h"
#include "platform/typed_number.h"

namespace cards {
namespace {

// A byte that starts a character: anything but a UTF-8 continuation byte.
// Counting these keeps positions in characters and never splits one, even
// in text that is not valid UTF-8.
bool StartsCharacter(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
}

// Byte offset of character number `index` (0-based), or text.size().
std::size_t OffsetOfCharacter(std::string_view text, std::size_t index) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!StartsCharacter(text[i])) continue;
    if (seen == index) return i;
    ++seen;
  }
  return text.size();
}

std::int32_t HexField(std::string_view field) {
  // Appended rather than "$" + ...: GCC 12 warns falsely (-Wrestrict) on a
  // one-character literal before a string in optimised builds.
  std::string text = "$";
  text.append(field);
  const std::optional<std::int32_t> value = platform::TryParseTypedNumber(text);
  if (!value) throw platform::ConversionError(text);
  return *value;
}

}  // namespace

std::string_view Field(std::string_view text, std::size_t first,
                       std::size_t last) {
  if (first == 0 || last < first) return {};
  const std::size_t begin = OffsetOfCharacter(text, first - 1);
  const std::size_t end = OffsetOfCharacter(text, last);
  return text.substr(begin, end - begin);
}

bool CardInField(std::string_view card_data) {
  return Field(card_data, 5, 6) == "01";
}

std::string_view HotelHighField(std::string_view card_data) {
  return Field(card_data, 9, 10);
}

std::string_view HotelLowField(std::string_view card_data) {
  return Field(card_data, 11, 14);
}

std::string_view CardTypeField(std::string_view card_data) {
  return Field(card_data, 25, 25);
}

bool IsGuestCard(std::string_view card_data) {
  return CardTypeField(card_data) == "6";
}

std::string_view IssueSerialField(std::string_view card_data) {
  return Field(card_data, 25, 32);
}

bool IsBlankCard(std::string_view card_data) {
  return IssueSerialField(card_data) == "FFFFFFFF";
}

bool IsM1Card(std::string_view card_data) {
  const std::string_view kind = Field(card_data, 77, 80);
  return kind == "0400" || kind == "0200";
}

std::string_view M1IdField(std::string_view card_data) {
  return Field(card_data, 77, 88);
}

std::int32_t HotelIdFromCard(std::string_view card_data) {
  // The low field is read first, so its error is the one reported when both
  // are bad.
  const std::int32_t low = HexField(HotelLowField(card_data));
  const std::int32_t high = HexField(HotelHighField(card_data));
  // Both fields are at most four hex digits, so nothing here can overflow.
  return high * 65536 + low % 16384;
}

std::optional<std::string_view> CardTypeName(char code) {
  static constexpr std::array<std::string_view, 16> kNames = {
      "授权卡",         "记录卡",           "房号设置卡",       "时间设置卡",
      "限制卡[挂失卡]", "组号设置卡",       "客人卡",           "退房卡",
      "组控卡",         "未知卡[无此类型]", "应急卡",           "总控卡",
      "楼栋卡",         "楼层卡",           "未知卡[无此类型]", "空白卡",
  };
  if (code >= '0' && code <= '9') return kNames[code - '0'];
  if (code >= 'A' && code <= 'F') return kNames[10 + (code - 'A')];
  return std::nullopt;
}

}  // namespace cards
