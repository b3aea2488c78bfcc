/*
 * Checks the text FormatCallRecord makes of one library call and its time, and the meanings
 * StatusMeaning gives to status numbers. The records are built by hand and the whole text is
 * compared, so spacing and line breaks count. The first line carries the time, the function, its
 * status or the note that it was not called, and the numbers; texts follow on indented lines,
 * inputs before outputs. One test also passes a function that is asked for a meaning before the
 * program's own are used.
 */
#include "panel/call_trace.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace panel {
namespace {

using cardlib::CallRecord;
using cardlib::MeaningSource;
using cardlib::TracedNumber;
using cardlib::TracedText;
using cardlib::TracedValue;

// Only the time of day is shown, with the milliseconds padded to three digits: 7 becomes "007".
const platform::LocalDateTime kAt{2025, 1, 24, 9, 15, 42, 7};

TEST(CallTraceTest, PutsTheStatusFirstThenTheNumbersAndTheTextsBelow) {
  // The literal is split before "1" because a hex escape takes in every hex digit that follows it.
  // BF A8 is the GB2312 form of 卡, so the trace shows the character as well as the bytes.
  CallRecord record{"GetGuestLockNoByCardDataStr",
                    {TracedNumber("coID", 74738), TracedText("cardHexStr",
                                                             "\xBF\xA8"
                                                             "1")},
                    {},
                    2};
  TracedValue out = TracedText("LockNo", "");
  // The size is absent from the text expected here; the test of unterminated and overrun buffers
  // expects it in both remarks. An empty text has no list of bytes either.
  out.buffer_size = 33;
  record.outputs.push_back(out);
  EXPECT_EQ(FormatCallRecord(record, kAt),
            "09:15:42.007  GetGuestLockNoByCardDataStr = 2  "
            "(card of another hotel)  coID=74738\n"
            "    cardHexStr = \"卡1\" [BF A8 31]\n"
            "    LockNo -> \"\"");
}

// The numbers read back as a console would take them, e.g.
// "quabel GuestCard port=1 coID=74565 ...", whether or not the call was
// made.
TEST(CallTraceTest, WritesTheNumbersAsACommandLineDoes) {
  // The numbers keep their order and sign on the first line. No meaning is known for -7, so no
  // brackets follow it.
  const CallRecord made{
      "GuestCard",
      {TracedNumber("port", 1), TracedNumber("coID", -1),
       TracedNumber("reserved1", 0), TracedNumber("Dai", 1),
       TracedNumber("reserved2", 0), TracedNumber("reserved3", 0),
       TracedText("issueTime", "2501240915"), TracedText("eTime", "2501251234"),
       TracedText("LockNo", "01020A")},
      {TracedText("cardHexStr", "")},
      -7};
  // The copy still holds status -7, which must not appear once called is false. The outputs are
  // cleared because a call that was not made has written nothing.
  CallRecord declined = made;
  declined.called = false;
  declined.outputs.clear();
  const std::string numbers =
      "port=1 coID=-1 reserved1=0 Dai=1 reserved2=0 reserved3=0";
  const std::string texts =
      "\n    issueTime = \"2501240915\" [32 35 30 31 32 34 30 39 31 35]"
      "\n    eTime = \"2501251234\" [32 35 30 31 32 35 31 32 33 34]"
      "\n    LockNo = \"01020A\" [30 31 30 32 30 41]";
  EXPECT_EQ(FormatCallRecord(made, kAt), "09:15:42.007  GuestCard = -7  " +
                                             numbers + texts +
                                             "\n    cardHexStr -> \"\"");
  EXPECT_EQ(FormatCallRecord(declined, kAt),
            "09:15:42.007  GuestCard  not called: a text has no GB2312 form  " +
                numbers + texts);
}

TEST(CallTraceTest, MarksUnterminatedAndOverrunBuffers) {
  // Both faults can be set at once; the missing NUL is told first, then the overrun, both with the
  // size 257.
  TracedValue out = TracedText("version", "AB");
  out.buffer_size = 257;
  out.terminated = false;
  out.overran = true;
  const CallRecord record{"GetDLLVersion", {}, {out}, 0};
  EXPECT_EQ(FormatCallRecord(record, kAt),
            "09:15:42.007  GetDLLVersion = 0  (success)\n"
            "    version -> \"AB\" [41 42]  no NUL within 257 bytes  "
            "WROTE PAST THE END of its 257-byte buffer");
}

TEST(CallTraceTest, EscapesControlCharactersAndNamesUnknownStatuses) {
  // A raw line feed would break the one-line-per-text layout, so it is written as the four
  // characters \x0A, while the byte list shows 0A as usual.
  const CallRecord record{"ReadCard",
                          {TracedNumber("port", 1)},
                          {TracedText("cardHexStr", "A\nB")},
                          -9};
  EXPECT_EQ(FormatCallRecord(record, kAt),
            "09:15:42.007  ReadCard = -9  port=1\n"
            "    cardHexStr -> \"A\\x0AB\" [41 0A 42]");
}

TEST(CallTraceTest, ACallNotMadeShowsNoStatus) {
  // The last field is called. Status 0 would read as success, so it has to be left out here.
  const CallRecord record{"GetCardTypeByCardDataStr",
                          {TracedText("cardHexStr", "X")},
                          {},
                          0,
                          false};
  EXPECT_EQ(FormatCallRecord(record, kAt),
            "09:15:42.007  GetCardTypeByCardDataStr  not called: "
            "a text has no GB2312 form\n"
            "    cardHexStr = \"X\" [58]");
}

TEST(CallTraceTest, AMeaningSourceIsAskedFirstThenTheProgramsOwn) {
  // Answers for a single pair of function and status; nullopt means it has nothing to say and the
  // program's own table is asked.
  const MeaningSource simulator =
      [](std::string_view function,
         std::int32_t status) -> std::optional<std::string> {
    if (function == "CardErase" && status == -5) return "other hotel's card";
    return std::nullopt;
  };
  struct Case {
    const char* function;
    std::int32_t status;
    const char* first_line;
  };
  const Case cases[] = {
      {"CardErase", -5,
       "09:15:42.007  CardErase = -5  (other hotel's card)  port=1"},
      // The source has nothing to say: the program's meaning, or none.
      {"CardErase", 0, "09:15:42.007  CardErase = 0  (success)  port=1"},
      {"CardErase", -6, "09:15:42.007  CardErase = -6  port=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.function) + " " + std::to_string(c.status));
    const CallRecord record{
        c.function, {TracedNumber("port", 1)}, {}, c.status};
    // The records hold no texts, so the first line is the whole result.
    EXPECT_EQ(FormatCallRecord(record, kAt, simulator), c.first_line);
  }
}

TEST(CallTraceTest, StatusMeaningsFollowTheFunction) {
  struct Case {
    const char* function;
    std::int32_t status;
    std::optional<std::string> meaning;
  };
  // The same status means different things by function: 1 is a read failure for ReadCard, invalid
  // card data for GetGuestLockNoByCardDataStr, and nothing known for GuestCard.
  const Case cases[] = {
      {"ReadCard", 1, "read failure"},
      {"GuestCard", 1, std::nullopt},
      {"GetCardTypeByCardDataStr", 7, "invalid card data"},
      {"GetGuestLockNoByCardDataStr", 1, "invalid card data"},
      {"GetGuestLockNoByCardDataStr", 2, "card of another hotel"},
      {"GetGuestETimeByCardDataStr", 3, "not a guest card"},
      {"GetGuestETimeByCardDataStr", 9, "unrecognised"},
      {"initializeUSB", 0, "success"},
      {"Buzzer", -1, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.function) + " " + std::to_string(c.status));
    // Compares optionals, so a missing meaning is not the same as an empty one.
    EXPECT_EQ(StatusMeaning(c.function, c.status), c.meaning);
  }
}

}  // namespace
}  // namespace panel
