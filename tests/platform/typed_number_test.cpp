/*
 * Holds the three ways of reading a typed number to one table of texts. TryParseTypedNumber
 * returns an optional, TypedNumberOrZero turns a refusal into 0, and ParseTypedNumber throws a
 * ConversionError. Each table row runs through all three, so they cannot drift apart on what
 * counts as a number. DecimalText is then checked in the other direction, its output being read
 * back by the same parser.
 */
#include "platform/typed_number.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "platform/errors.h"

namespace platform {
namespace {

struct ParseCase {
  std::string_view text;
  // Empty when the text must be refused; a number, 0 included, when it must parse.
  std::optional<std::int32_t> expected;
};

// Printed by GoogleTest when a case fails, so the failing text is visible.
void PrintTo(const ParseCase& c, std::ostream* os) {
  *os << '"' << std::string(c.text) << '"';
}

class TypedNumberParseTest : public testing::TestWithParam<ParseCase> {};

TEST_P(TypedNumberParseTest, ParsesOrRefuses) {
  const ParseCase& c = GetParam();
  EXPECT_EQ(TryParseTypedNumber(c.text), c.expected);
  // A refused text and a real "0" look alike here; only the optional checked above tells them
  // apart.
  EXPECT_EQ(TypedNumberOrZero(c.text), c.expected.value_or(0));
  if (c.expected) {
    EXPECT_EQ(ParseTypedNumber(c.text), *c.expected);
  } else {
    // Caught by hand because the message is checked as well as the type. The failure below is
    // reached only when the call returns without throwing.
    try {
      ParseTypedNumber(c.text);
      ADD_FAILURE() << "no ConversionError";
    } catch (const ConversionError& e) {
      // what() is a C string, so a text with an embedded NUL reads as cut
      // off there; the comparison goes only as far as the first NUL.
      const std::string expected =
          "'" + std::string(c.text) + "' is not a valid integer value";
      EXPECT_STREQ(e.what(), expected.c_str());
    }
  }
}

constexpr std::nullopt_t kFails = std::nullopt;

// Hexadecimal digits fill a 32-bit pattern that is then read as signed, and a minus negates the
// result: $FFFFFFFF is -1, so -$FFFFFFFF is 1. -$80000000 wraps back to the minimum. Decimal has
// no such wrap, so 2147483648 is refused. Leading zeros do not count towards the size: $000000001
// is 1, while $100000000 needs a 33rd bit and fails. Spaces may lead but not follow, and a tab is
// refused even in front.
INSTANTIATE_TEST_SUITE_P(
    Table, TypedNumberParseTest,
    testing::Values(
        // Decimal.
        ParseCase{"0", 0}, ParseCase{"007", 7}, ParseCase{"+7", 7},
        ParseCase{"-0", 0}, ParseCase{" 12", 12}, ParseCase{"   -3", -3},
        ParseCase{"2147483647", 2147483647},
        ParseCase{"-2147483648", std::numeric_limits<std::int32_t>::min()},
        ParseCase{"2147483648", kFails}, ParseCase{"-2147483649", kFails},
        ParseCase{"99999999999999999999999", kFails},
        ParseCase{"00000000000000000000042", 42},
        // Hexadecimal, all prefixes and both cases.
        ParseCase{"$FFFFFFFF", -1}, ParseCase{"-$FF", -255},
        ParseCase{"0X1f", 31}, ParseCase{"0xAb", 171}, ParseCase{"x10", 16},
        ParseCase{"X10", 16}, ParseCase{"+$7fffffff", 2147483647},
        ParseCase{"$80000000", std::numeric_limits<std::int32_t>::min()},
        ParseCase{"-$80000000", std::numeric_limits<std::int32_t>::min()},
        ParseCase{"-$FFFFFFFF", 1}, ParseCase{"$000000001", 1},
        ParseCase{"  0x0", 0}, ParseCase{"$100000000", kFails},
        ParseCase{"$FFFFFFFFFFFFFFFFF", kFails},
        // Malformed.
        ParseCase{"", kFails}, ParseCase{"   ", kFails}, ParseCase{"+", kFails},
        ParseCase{"-", kFails}, ParseCase{"$", kFails}, ParseCase{"0x", kFails},
        ParseCase{"-$", kFails}, ParseCase{"+-1", kFails},
        ParseCase{"--1", kFails}, ParseCase{"- 1", kFails},
        ParseCase{"12 ", kFails}, ParseCase{"\t5", kFails},
        ParseCase{"%101", kFails}, ParseCase{"&17", kFails},
        ParseCase{"1_0", kFails}, ParseCase{"0x-5", kFails},
        ParseCase{"$$1", kFails}, ParseCase{"0$1", kFails},
        ParseCase{"00x1", kFails}, ParseCase{"0xx1", kFails},
        ParseCase{"1e3", kFails}, ParseCase{"$0G", kFails},
        ParseCase{"\xEF\xBC\x91", kFails},  // fullwidth digit one
        ParseCase{std::string_view("1\0", 2), kFails},
        ParseCase{std::string_view("\0"
                                   "1",
                                   2),
                  kFails}));

TEST(DecimalTextTest, WritesSignedDecimal) {
  const struct {
    std::int32_t value;
    std::string_view text;
  } cases[] = {{0, "0"},
               {7, "7"},
               {-255, "-255"},
               {2147483647, "2147483647"},
               {std::numeric_limits<std::int32_t>::min(), "-2147483648"}};
  for (const auto& c : cases) {
    EXPECT_EQ(DecimalText(c.value), c.text);
    // The text reads back to the same value through the typed parse.
    EXPECT_EQ(TryParseTypedNumber(DecimalText(c.value)), c.value);
  }
}

}  // namespace
}  // namespace platform
