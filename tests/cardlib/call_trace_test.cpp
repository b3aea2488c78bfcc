/*
 * Pins the exact text one library call becomes in the trace. The formatting tests build a
 * CallRecord by hand, load no library, and compare the whole result of FormatCallRecord, so a
 * change of spacing, order or wording fails here. The last test asks StatusMeaning on its own.
 */
#include "cardlib/call_trace.h"

#include <gtest/gtest.h>

namespace cardlib {
namespace {

// The seventh value is milliseconds, padded to three digits: 7 prints as .007. The date is not
// printed.
const platform::LocalDateTime kAt{2025, 1, 24, 9, 15, 42, 7};

TEST(CallTraceTest, ShowsArgumentsDecodedAndAsBytes) {
  CallRecord record{"GetGuestLockNoByCardDataStr",
                    {TracedNumber("coID", 74738), TracedText("cardHexStr",
                                                             "\xBF\xA8"
                                                             "1")},
                    {},
                    2};
  // An empty text prints as "" with no list of bytes behind it.
  TracedValue out = TracedText("LockNo", "");
  out.buffer_size = 33;
  record.outputs.push_back(out);
  EXPECT_EQ(FormatCallRecord(record, kAt),
            "09:15:42.007  GetGuestLockNoByCardDataStr(coID=74738, "
            "cardHexStr=\"卡1\" [BF A8 31]) = 2  (card of another hotel)\n"
            "    LockNo -> \"\"");
}

TEST(CallTraceTest, MarksUnterminatedAndOverrunBuffers) {
  TracedValue out = TracedText("version", "AB");
  out.buffer_size = 257;
  out.terminated = false;
  out.overran = true;
  const CallRecord record{"GetDLLVersion", {}, {out}, 0};
  EXPECT_EQ(FormatCallRecord(record, kAt),
            "09:15:42.007  GetDLLVersion() = 0  (success)\n"
            "    version -> \"AB\" [41 42]  no NUL within 257 bytes  "
            "WROTE PAST THE END of its 257-byte buffer");
}

TEST(CallTraceTest, EscapesControlCharactersAndNamesUnknownStatuses) {
  // Status -9 has no known meaning, so the line ends at the number, without round brackets.
  const CallRecord record{"ReadCard",
                          {TracedNumber("port", 1)},
                          {TracedText("cardHexStr", "A\nB")},
                          -9};
  EXPECT_EQ(FormatCallRecord(record, kAt),
            "09:15:42.007  ReadCard(port=1) = -9\n"
            "    cardHexStr -> \"A\\x0AB\" [41 0A 42]");
}

// The same number reads differently by function: 1 is a read failure for ReadCard and nothing for
// GuestCard.
TEST(CallTraceTest, StatusMeaningsFollowTheFunction) {
  EXPECT_EQ(StatusMeaning("ReadCard", 1), "read failure");
  EXPECT_EQ(StatusMeaning("GuestCard", 1), std::nullopt);
  EXPECT_EQ(StatusMeaning("GetGuestETimeByCardDataStr", 3), "not a guest card");
  EXPECT_EQ(StatusMeaning("GetGuestETimeByCardDataStr", 9), "unrecognised");
  EXPECT_EQ(StatusMeaning("initializeUSB", 0), "success");
}

}  // namespace
}  // namespace cardlib
