/*
 * Checks the wording users get for errors: the message a ConversionError builds around the refused
 * text, and the full stop the report text may add to a message.
 */
#include "platform/errors.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {
namespace {

TEST(ConversionErrorTest, NamesTheTextAndIsARuntimeError) {
  const ConversionError error("$0G");
  EXPECT_STREQ(error.what(), "'$0G' is not a valid integer value");
  // Code that catches std::runtime_error must read the same message through the base.
  const std::runtime_error& base = error;
  EXPECT_STREQ(base.what(), "'$0G' is not a valid integer value");
  EXPECT_STREQ(ConversionError("").what(), "'' is not a valid integer value");
}

// The last byte decides: above '.' (0x2E) a stop is added, so '5' (0x35) gets one and ')' (0x29)
// does not. Bytes from 0x80 up must compare as unsigned, or Chinese messages would lose their
// stop. An empty message stays empty.
TEST(UnhandledErrorReportTextTest, AddsFullStopOnlyAfterBytesAboveDot) {
  const struct {
    std::string_view message;
    std::string_view report;
  } cases[] = {
      {"'$0G' is not a valid integer value",
       "'$0G' is not a valid integer value."},
      {"Done.", "Done."},
      {"a)", "a)"},
      {"Stop!", "Stop!"},
      {"one,", "one,"},
      {"trailing ", "trailing "},
      {"dash-", "dash-"},     // '-' is 0x2D, below '.'
      {"slash/", "slash/."},  // '/' is 0x2F, just above '.'
      {"code 5", "code 5."},
      {"", ""},
      {"写卡失败", "写卡失败."},  // last byte of a UTF-8 char is >= 0x80
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UnhandledErrorReportText(c.message), c.report)
        << "message: " << c.message;
  }
}

}  // namespace
}  // namespace platform
