// The card model and the encoder's start deck, without the C layer.
#include "simulator/card_model.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "simulator/encoder.h"

namespace simulator {
namespace {

// "29B1" is the published check value of the CRC-16 variant that starts at 0xFFFF. Empty input
// leaves that start value untouched, hence "FFFF".
TEST(ChecksumTest, IsCrc16CcittOfTheBytes) {
  EXPECT_EQ(Checksum("123456789"), "29B1");
  EXPECT_EQ(Checksum(""), "FFFF");
}

// Compares whole cards, so a field that encoding drops or parsing misreads shows up for the deck
// card named by the trace.
TEST(CardModelTest, EveryStartDeckCardSurvivesEncodeAndParse) {
  const Encoder encoder({2025, 3, 4, 5, 6, 7, 8});
  for (int index = 0; index < encoder.DeckSize(); ++index) {
    SCOPED_TRACE(index);
    const Card& card = encoder.Entry(index)->card;
    const std::string text = EncodeCard(card);
    EXPECT_EQ(text.size(), kCardDataLength);
    const std::optional<Card> parsed = ParseCard(text);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(*parsed, card);
  }
}

TEST(CardModelTest, FieldsLandAtTheirPositions) {
  Card card;
  card.serial = 0x6ABCDEF0;
  card.hotel_id = 0xA51234;
  card.flags = kHotelKeysFlag | kWrittenHereFlag;
  card.issue_time = "2501011400";
  card.checkout_time = "2501021200";
  card.dai = 0x1F;
  card.lock_number = "01020A";
  card.chip_id = "02000A0B0C0D";
  // The flags share four digits with the low part of the hotel id: 0x1234 with the two top bits
  // set becomes D234, after the id's high byte A5. "06" is the length of the lock number, which is
  // then padded with zeros to eight digits.
  const std::string text = EncodeCard(card);
  EXPECT_EQ(text.substr(0, 88),
            "A5010100A5D234"
            "2501011400"
            "6ABCDEF0"
            "2501021200"
            "1F"
            "06"
            "01020A00"
            "0000000000000000000000"
            "02000A0B0C0D");
  // The checksum covers the 88 characters before it and takes the last four.
  EXPECT_EQ(text.substr(88), Checksum(text.substr(0, 88)));
}

TEST(CardModelTest, ParseRefusesFieldsEncodeNeverWrites) {
  Card card;
  card.serial = 0x60000001;
  card.hotel_id = 1;
  // Two characters long, so the length at offset 44 is "02", the number fills 46 and 47, and
  // offset 48 must hold padding.
  card.lock_number = "12";
  const std::string good = EncodeCard(card);
  // Each edit keeps the checksum right, so only the field check can refuse.
  const std::vector<std::pair<std::size_t, std::string>> edits = {
      {0, "B5"},   // marker
      {6, "01"},   // reserved 7-8
      {14, "A"},   // letter in a time
      {44, "09"},  // lock number longer than its field
      {48, "12"},  // text after the lock number
      {60, "1"},   // reserved tail
  };
  for (const auto& [at, replacement] : edits) {
    std::string edited = good.substr(0, 88);
    // Overwrites as many characters as it puts in, so the later fields keep their offsets.
    edited.replace(at, replacement.size(), replacement);
    edited += Checksum(edited);
    SCOPED_TRACE(edited);
    EXPECT_FALSE(ParseCard(edited).has_value());
  }
  // The unedited card parses, which shows that each refusal above comes from its edit and not from
  // the card it started from.
  EXPECT_TRUE(ParseCard(good).has_value());
}

// Ten digits are not enough: the date must exist and the time must lie between 00:00 and 23:59.
// Year 00 has to mean 2000 for "0002290000" to be real, since 1900 had no 29 February. Texts of
// nine or eleven characters are refused too.
TEST(CardModelTest, TenDigitDateTimesMustNameARealMinute) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"2402291200", true},  {"2502291200", false},  {"0002290000", true},
      {"2512312359", true},  {"2500011200", false},  {"2501320000", false},
      {"2506310000", false}, {"2501012400", false},  {"2501010060", false},
      {"250101120", false},  {"25010112000", false}, {"25-1011200", false},
  };
  for (const auto& [text, real] : cases) {
    EXPECT_EQ(IsRealTenDigitDateTime(text), real) << text;
  }
}

struct StartDateCase {
  platform::LocalDateTime now;
  std::string issue;
  std::string checkout;
};

class StartDeckDateTest : public ::testing::TestWithParam<StartDateCase> {};

TEST_P(StartDeckDateTest, GuestCardsAreIssuedNowAndLeaveTomorrowAtNoon) {
  const StartDateCase& c = GetParam();
  const Encoder encoder(c.now);
  // These cards must share the same pair of dates, whatever else sets them apart.
  for (int index : {kStartGuestCard, kOtherHotelGuestCard, kLargerM1Card}) {
    const Card& card = encoder.Entry(index)->card;
    EXPECT_EQ(card.issue_time, c.issue);
    EXPECT_EQ(card.checkout_time, c.checkout);
  }
}

// Seconds are cut from the issue time, so 09:05:59 gives 0905. The other rows push "tomorrow" over
// a year end and past 28 February, to the 29th in 2024 and to 1 March in 2025.
INSTANTIATE_TEST_SUITE_P(
    Dates, StartDeckDateTest,
    ::testing::Values(
        StartDateCase{{2025, 6, 14, 9, 5, 59, 0}, "2506140905", "2506151200"},
        StartDateCase{{2025, 12, 31, 15, 30, 0, 0}, "2512311530", "2601011200"},
        StartDateCase{{2024, 2, 28, 23, 59, 0, 0}, "2402282359", "2402291200"},
        StartDateCase{{2025, 2, 28, 8, 0, 0, 0}, "2502280800", "2503011200"}));

}  // namespace
}  // namespace simulator
