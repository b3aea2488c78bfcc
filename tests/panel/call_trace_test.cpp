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

const platform::LocalDateTime kAt{2025, 1, 24, 9, 15, 42, 7};

TEST(CallTraceTest, PutsTheCallAndItsStatusFirstAndTheTextsBelow) {
  CallRecord record{"GetGuestLockNoByCardDataStr",
                    {TracedNumber("coID", 74738), TracedText("cardHexStr",
                                                             "\xBF\xA8"
                                                             "1")},
                    {},
                    2};
  TracedValue out = TracedText("LockNo", "");
  out.buffer_size = 33;
  record.outputs.push_back(out);
  EXPECT_EQ(FormatCallRecord(record, kAt),
            "09:15:42.007  GetGuestLockNoByCardDataStr(coID=74738, "
            "cardHexStr) = 2  (card of another hotel)\n"
            "    cardHexStr = \"卡1\" [BF A8 31]\n"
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
  const CallRecord record{"ReadCard",
                          {TracedNumber("port", 1)},
                          {TracedText("cardHexStr", "A\nB")},
                          -9};
  EXPECT_EQ(FormatCallRecord(record, kAt),
            "09:15:42.007  ReadCard(port=1) = -9\n"
            "    cardHexStr -> \"A\\x0AB\" [41 0A 42]");
}

TEST(CallTraceTest, ACallNotMadeShowsNoStatus) {
  const CallRecord record{"GetCardTypeByCardDataStr",
                          {TracedText("cardHexStr", "X")},
                          {},
                          0,
                          false};
  EXPECT_EQ(FormatCallRecord(record, kAt),
            "09:15:42.007  GetCardTypeByCardDataStr(cardHexStr)  not called: "
            "a text has no GB2312 form\n"
            "    cardHexStr = \"X\" [58]");
}

TEST(CallTraceTest, AMeaningSourceIsAskedFirstThenTheProgramsOwn) {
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
       "09:15:42.007  CardErase(port=1) = -5  (other hotel's card)"},
      // The source has nothing to say: the program's meaning, or none.
      {"CardErase", 0, "09:15:42.007  CardErase(port=1) = 0  (success)"},
      {"CardErase", -6, "09:15:42.007  CardErase(port=1) = -6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.function) + " " + std::to_string(c.status));
    const CallRecord record{
        c.function, {TracedNumber("port", 1)}, {}, c.status};
    EXPECT_EQ(FormatCallRecord(record, kAt, simulator), c.first_line);
  }
}

TEST(CallTraceTest, StatusMeaningsFollowTheFunction) {
  struct Case {
    const char* function;
    std::int32_t status;
    std::optional<std::string> meaning;
  };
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
    EXPECT_EQ(StatusMeaning(c.function, c.status), c.meaning);
  }
}

}  // namespace
}  // namespace panel
