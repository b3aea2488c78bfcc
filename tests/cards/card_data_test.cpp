#include "cards/card_data.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/errors.h"

namespace cards {
namespace {

TEST(FieldTest, ClipsToTheTextAndCountsCharacters) {
  EXPECT_EQ(Field("0123456789", 5, 6), "45");
  EXPECT_EQ(Field("0123", 3, 6), "23");  // partly beyond the end
  EXPECT_EQ(Field("0123", 5, 6), "");    // wholly beyond
  EXPECT_EQ(Field("", 1, 1), "");
  // Positions count characters: the Chinese character is one position.
  EXPECT_EQ(Field("卡0123", 2, 3), "01");
  EXPECT_EQ(Field("01卡3", 3, 3), "卡");
  // Stray continuation bytes start no character; nothing is read past the
  // text either way.
  EXPECT_EQ(Field("\x80\x80", 1, 4), "");
  EXPECT_EQ(Field("A\x80", 1, 1), "A\x80");
}

struct HotelIdCase {
  const char* name;
  std::string card;  // positions 1-8 are filler; 9-14 are what counts
  std::int32_t co_id;
};

class HotelIdTest : public testing::TestWithParam<HotelIdCase> {};

TEST_P(HotelIdTest, CombinesHighAndLowFields) {
  EXPECT_EQ(HotelIdFromCard(GetParam().card), GetParam().co_id);
}

INSTANTIATE_TEST_SUITE_P(
    Cards, HotelIdTest,
    testing::Values(
        // L = 0xA3F2 = 41970, mod 16384 = 9202; H = 1.
        HotelIdCase{"low_bits_masked", "0000010001A3F2000000", 74738},
        HotelIdCase{"largest", "00000100FFFFFF", 16728063},
        HotelIdCase{"lower_case_hex", "00000100ffffff", 16728063},
        // Twelve characters: L is read from the two that exist.
        HotelIdCase{"short_low_field", "0000010002A3", 2 * 65536 + 0xA3}),
    [](const auto& info) { return info.param.name; });

struct HotelIdErrorCase {
  const char* name;
  std::string card;
  const char* message;
};

class HotelIdErrorTest : public testing::TestWithParam<HotelIdErrorCase> {};

TEST_P(HotelIdErrorTest, RaisesTheConversionErrorOfTheFirstBadField) {
  try {
    HotelIdFromCard(GetParam().card);
    FAIL() << "no error";
  } catch (const platform::ConversionError& error) {
    EXPECT_STREQ(error.what(), GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cards, HotelIdErrorTest,
    testing::Values(HotelIdErrorCase{"ten_characters", "0000010001",
                                     "'$' is not a valid integer value"},
                    HotelIdErrorCase{"six_characters", "000001",
                                     "'$' is not a valid integer value"},
                    HotelIdErrorCase{"low_not_hex", "0000010001G3F2",
                                     "'$G3F2' is not a valid integer value"},
                    // The low field is parsed first, so the high field's fault
                    // shows only once the low field is sound.
                    HotelIdErrorCase{"high_not_hex", "00000100Z1A3F2",
                                     "'$Z1' is not a valid integer value"},
                    HotelIdErrorCase{"both_bad", "00000100Z1 3F2",
                                     "'$ 3F2' is not a valid integer value"}),
    [](const auto& info) { return info.param.name; });

TEST(CardTypeNameTest, MatchesCodesExactly) {
  EXPECT_EQ(CardTypeName('6'), "客人卡");
  EXPECT_EQ(CardTypeName('9'), "未知卡[无此类型]");
  EXPECT_EQ(CardTypeName('E'), "未知卡[无此类型]");
  EXPECT_EQ(CardTypeName('F'), "空白卡");
  EXPECT_EQ(CardTypeName('a'), std::nullopt);
  EXPECT_EQ(CardTypeName('\0'), std::nullopt);
  EXPECT_EQ(CardTypeName('G'), std::nullopt);
}

}  // namespace
}  // namespace cards
