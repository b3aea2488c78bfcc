// Every button against a library that misbehaves in each way we know of: the
// program reports what the handlers promise for that outcome, never reads
// past a buffer, and the trace tells what the library did wrong.
#include "tests/faulty/faulty_library.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "cardlib/card_calls.h"
#include "cardlib/library_loader.h"
#include "cards/card_operations.h"
#include "fuzz/fuzz_check.h"
#include "platform/errors.h"
#include "platform/typed_number.h"
#include "tests/fixtures/build_paths.h"
#include "tests/fixtures/recording_observer.h"
#include "tests/fixtures/recording_ui.h"

namespace {

using cards::CardOperations;
using fakes::Report;
using platform::ReportIcon;

// What the faulty library answers when nothing is wrong.
const std::string kGoodCard =
    "0000010001A3F20000000000612345670000000000000000000000000000000000000000"
    "00000400AABBCCDD00000000";
constexpr std::string_view kGoodCardText = "发卡器写卡完成";
// "模拟" and then 0xFF, 0x80 (the euro sign), 0xFF and a lone lead byte, as
// the library returns them and as the program shows them.
constexpr std::string_view kNotGb2312Bytes = "\xC4\xA3\xC4\xE2\xFF\x80\xFF\xB0";
constexpr std::string_view kNotGb2312Decoded = "模拟\uFFFD€\uFFFD\uFFFD";

struct Button {
  const char* name;
  void (CardOperations::*press)();
  bool needs_card;
};

const Button kShowCardRead{"ShowCardRead", &CardOperations::ShowCardRead, true};
const Button kReadHotelId{"ReadHotelIdFromCard",
                          &CardOperations::ReadHotelIdFromCard, true};
const Button kIssueGuestCard{"IssueGuestCard", &CardOperations::IssueGuestCard,
                             true};
const Button kEraseCard{"EraseCard", &CardOperations::EraseCard, true};
const Button kShowCardType{"ShowCardType", &CardOperations::ShowCardType, true};
const Button kShowGuestLockNo{"ShowGuestLockNo",
                              &CardOperations::ShowGuestLockNo, true};
const Button kShowGuestCheckout{"ShowGuestCheckout",
                                &CardOperations::ShowGuestCheckout, true};
const Button kOpenPort{"OpenPort", &CardOperations::OpenPort, false};
const Button kSoundBuzzer{"SoundBuzzer", &CardOperations::SoundBuzzer, false};
const Button kShowLibraryVersion{"ShowLibraryVersion",
                                 &CardOperations::ShowLibraryVersion, false};

const std::vector<Button> kButtons = {
    kShowCardRead, kReadHotelId,       kIssueGuestCard,    kEraseCard,
    kShowCardType, kShowGuestLockNo,   kShowGuestCheckout, kOpenPort,
    kSoundBuzzer,  kShowLibraryVersion};

struct Fault {
  const char* name;
  int fault;
  int status;
};

const Fault kNone{"None", FAULTY_QUABEL_NONE, 0};
const Fault kUnterminated{"Unterminated", FAULTY_QUABEL_UNTERMINATED, 0};
const Fault kNotGb2312{"NotGb2312", FAULTY_QUABEL_NOT_GB2312, 0};
const Fault kTypeFf{"TypeFF", FAULTY_QUABEL_TYPE_FF, 0};
const Fault kTypeLowerA{"TypeLowerA", FAULTY_QUABEL_TYPE_LOWER_A, 0};
const Fault kJunkCard{"JunkCard", FAULTY_QUABEL_JUNK_CARD, 0};
const Fault kOverrun{"Overrun", FAULTY_QUABEL_OVERRUN, 0};
const std::vector<Fault> kStatusEverywhere = {
    {"IntMinEverywhere", FAULTY_QUABEL_STATUS_EVERYWHERE, INT_MIN},
    {"IntMaxEverywhere", FAULTY_QUABEL_STATUS_EVERYWHERE, INT_MAX},
    {"Minus1000Everywhere", FAULTY_QUABEL_STATUS_EVERYWHERE, -1000},
};
const std::vector<Fault> kStatusAfterRead = {
    {"IntMinAfterRead", FAULTY_QUABEL_STATUS_AFTER_READ, INT_MIN},
    {"IntMaxAfterRead", FAULTY_QUABEL_STATUS_AFTER_READ, INT_MAX},
    {"Minus1000AfterRead", FAULTY_QUABEL_STATUS_AFTER_READ, -1000},
};

std::vector<Fault> AllFaults() {
  std::vector<Fault> faults = {kNone,       kUnterminated, kNotGb2312, kTypeFf,
                               kTypeLowerA, kJunkCard,     kOverrun};
  faults.insert(faults.end(), kStatusEverywhere.begin(),
                kStatusEverywhere.end());
  faults.insert(faults.end(), kStatusAfterRead.begin(), kStatusAfterRead.end());
  return faults;
}

// `pattern` repeated to exactly `size` bytes, as an unterminated buffer
// holds it.
std::string Repeated(std::string_view pattern, std::size_t size) {
  std::string text;
  while (text.size() < size) text.append(pattern);
  return text.substr(0, size);
}

// The library is opened once: it is the same file for every test, and its
// fault is set anew by each.
const cardlib::LoadedLibrary& FaultyLibrary() {
  static const std::unique_ptr<cardlib::LoadedLibrary> library = [] {
    cardlib::LoadResult result =
        cardlib::LoadCardLibrary(build_paths::kFaultyLibrary);
    if (!result.library) {
      ADD_FAILURE() << result.error->Message();
      std::abort();
    }
    return std::move(result.library);
  }();
  return *library;
}

class FaultyLibraryTest : public testing::Test {
 protected:
  FaultyLibraryTest() {
    calls_.SetObserver(&observer_);
    clock_.now = {2025, 1, 24, 9, 15, 42, 0};
    window_.co_id = "74738";
  }

  void SetFault(const Fault& fault) {
    const auto set_fault = reinterpret_cast<FaultyQuabel_SetFault_fn>(
        FaultyLibrary().FindSymbol("FaultyQuabel_SetFault"));
    ASSERT_NE(set_fault, nullptr);
    set_fault(fault.fault, fault.status);
  }

  // Presses the button; true when it raised the one error a handler may
  // raise (the window reports it).
  bool Press(const Button& button) {
    try {
      (operations_.*button.press)();
    } catch (const platform::ConversionError&) {
      return true;
    }
    return false;
  }

  cardlib::CardLibrary calls_{FaultyLibrary().table()};
  fakes::RecordingObserver observer_;
  fakes::FakeCardWindow window_;
  fakes::EventLog log_;
  fakes::RecordingReportBox report_box_{log_};
  fakes::RecordingCursor cursor_{log_};
  fakes::FixedClock clock_;
  CardOperations operations_{calls_, window_, report_box_, cursor_, clock_};
};

// --- Whatever the fault, every button survives it -------------------------

using SurvivalCase = std::tuple<Fault, Button>;

class SurvivalTest : public FaultyLibraryTest,
                     public testing::WithParamInterface<SurvivalCase> {};

std::size_t BufferSizeOf(std::string_view function) {
  if (function == "ReadCard") return cardlib::kCardDataBufferSize;
  if (function == "GetCardTypeByCardDataStr") return 1;
  if (function == "GetGuestLockNoByCardDataStr" ||
      function == "GetGuestETimeByCardDataStr") {
    return cardlib::kShortBufferSize;
  }
  return cardlib::kTextBufferSize;
}

TEST_P(SurvivalTest, ReportsValidTextAndTracesWhatTheLibraryDid) {
  const auto& [fault, button] = GetParam();
  SetFault(fault);

  const bool raised = Press(button);

  // Only the hotel identifier of a card whose fields are junk may raise.
  if (raised) {
    EXPECT_EQ(button.name, std::string_view(kReadHotelId.name));
    EXPECT_EQ(fault.fault, FAULTY_QUABEL_JUNK_CARD);
  }
  for (const Report& report : log_.reports) {
    EXPECT_TRUE(fuzz::IsValidUtf8(report.text)) << report.text;
  }
  EXPECT_TRUE(fuzz::IsValidUtf8(window_.card_data));
  // The cursor never stays busy.
  EXPECT_EQ(std::count(log_.events.begin(), log_.events.end(), "busy"),
            std::count(log_.events.begin(), log_.events.end(), "normal"));

  // Every button calls the library at least once.
  ASSERT_FALSE(observer_.records.empty());
  for (const cardlib::CallRecord& record : observer_.records) {
    SCOPED_TRACE(record.function);
    // What the library returned goes back as it came, so the program never
    // declines a call here.
    EXPECT_TRUE(record.called);
    for (const cardlib::TracedValue& output : record.outputs) {
      const std::size_t size = BufferSizeOf(record.function);
      EXPECT_EQ(output.buffer_size, size);
      EXPECT_EQ(output.overran, fault.fault == FAULTY_QUABEL_OVERRUN);
      if (size == 1) {
        EXPECT_EQ(output.bytes.size(), 1u);
      } else if (fault.fault == FAULTY_QUABEL_UNTERMINATED) {
        EXPECT_FALSE(output.terminated);
        EXPECT_EQ(output.bytes.size(), size);
      } else {
        EXPECT_TRUE(output.terminated);
        EXPECT_LT(output.bytes.size(), size);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryFaultAndButton, SurvivalTest,
                         testing::Combine(testing::ValuesIn(AllFaults()),
                                          testing::ValuesIn(kButtons)),
                         [](const testing::TestParamInfo<SurvivalCase>& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  "_" + std::get<1>(info.param).name;
                         });

// --- What each outcome shows ----------------------------------------------

struct OutcomeCase {
  Fault fault;
  Button button;
  std::vector<Report> reports = {};
  std::optional<std::string> card_data = {};  // the window's card data box
  std::optional<std::string> co_id = {};      // the window's coID box
};

Report Info(std::string text, std::string caption = "提示") {
  return {std::move(text), std::move(caption), ReportIcon::kInformation};
}
Report Warning(std::string text) {
  return {std::move(text), "提示", ReportIcon::kWarning};
}

// What a well-behaved library's answers show, button by button.
OutcomeCase GoodOutcome(const Fault& fault, const Button& button) {
  OutcomeCase c{fault, button, {}, std::nullopt, std::nullopt};
  const std::string_view name = button.name;
  if (name == kShowCardRead.name) {
    c.reports = {
        Info("发卡流水号：61234567\nM1卡的固有ID号：0400AABBCCDD\n白色框是完整"
             "卡数据")};
    c.card_data = kGoodCard;
  } else if (name == kReadHotelId.name) {
    c.co_id = "74738";
  } else if (name == kIssueGuestCard.name) {
    c.reports = {Info("制卡后，请调用读卡函数，数据一致才是真正的制卡成功！",
                      "调用发卡函数成功")};
    c.card_data = std::string(kGoodCardText);
  } else if (name == kEraseCard.name) {
    c.reports = {Info("注销成功")};
    c.card_data = std::string(kGoodCardText);
  } else if (name == kShowCardType.name) {
    c.reports = {Info("客人卡")};
  } else if (name == kShowGuestLockNo.name) {
    c.reports = {Info("锁号:\n01020A")};
  } else if (name == kShowGuestCheckout.name) {
    c.reports = {Info("离店时间:\n2501251234\n25年01月25日  12:34")};
  } else if (name == kOpenPort.name) {
    c.reports = {Info("打开USB成功")};
  } else if (name == kShowLibraryVersion.name) {
    c.reports = {Info("DLL版本号：Faulty V0.1")};
  }
  return c;
}

// A status far outside the documented ones, from every function.
OutcomeCase StatusEverywhereOutcome(const Fault& fault, const Button& button) {
  const std::string status = platform::DecimalText(fault.status);
  OutcomeCase c{fault, button, {}, std::nullopt, std::nullopt};
  if (button.needs_card) {
    c.reports = {{"读卡失败\n" + status, "提示", ReportIcon::kError}};
    c.co_id = "74738";  // untouched
  } else if (button.name == kOpenPort.name) {
    c.reports = {Warning("打开USB失败\n" + status)};
  }
  // The buzzer tells nothing, and a version that failed shows nothing.
  return c;
}

// The card reads well; everything after it fails with the status.
OutcomeCase StatusAfterReadOutcome(const Fault& fault, const Button& button) {
  const std::string status = platform::DecimalText(fault.status);
  OutcomeCase c{fault, button, {}, std::nullopt, std::nullopt};
  const std::string_view name = button.name;
  if (name == kShowCardRead.name || name == kReadHotelId.name) {
    c = GoodOutcome(fault, button);  // no library call after the read
  } else if (name == kIssueGuestCard.name) {
    c.reports = {Warning("调用发卡函数失败\n" + status)};
  } else if (name == kEraseCard.name) {
    c.reports = {Warning("注销失败\n" + status)};
  } else if (name == kShowCardType.name) {
    c.reports = {Warning("卡数据串无效：" + status)};
  } else if (name == kShowGuestLockNo.name || name == kShowGuestCheckout.name) {
    c.reports = {Warning("未知返回值\n" + status + "\n" + kGoodCard)};
  } else if (name == kOpenPort.name) {
    c.reports = {Warning("打开USB失败\n" + status)};
  }
  return c;
}

std::vector<OutcomeCase> OutcomeCases() {
  std::vector<OutcomeCase> cases;
  // Writing past a buffer changes nothing the window shows.
  for (const Fault& fault : {kNone, kOverrun}) {
    for (const Button& button : kButtons) {
      cases.push_back(GoodOutcome(fault, button));
    }
  }
  for (const Fault& fault : kStatusEverywhere) {
    for (const Button& button : kButtons) {
      cases.push_back(StatusEverywhereOutcome(fault, button));
    }
  }
  for (const Fault& fault : kStatusAfterRead) {
    for (const Button& button : kButtons) {
      cases.push_back(StatusAfterReadOutcome(fault, button));
    }
  }

  // Unterminated: each text is read to exactly the end of its buffer.
  const std::string card_129 = Repeated(kGoodCard, 129);
  OutcomeCase read = GoodOutcome(kUnterminated, kShowCardRead);
  read.card_data = card_129;
  cases.push_back(read);
  cases.push_back(GoodOutcome(kUnterminated, kReadHotelId));
  cases.push_back(GoodOutcome(kUnterminated, kShowCardType));
  cases.push_back({kUnterminated,
                   kShowGuestLockNo,
                   {Info("锁号:\n" + Repeated("01020A", 33))}});
  cases.push_back({kUnterminated,
                   kShowGuestCheckout,
                   {Info("离店时间:\n" + Repeated("2501251234", 33) +
                         "\n25年01月25日  12:34")}});
  cases.push_back({kUnterminated,
                   kShowLibraryVersion,
                   {Info("DLL版本号：" + Repeated("Faulty V0.1", 257))}});
  // 257 bytes are 128 two-byte characters and a lead byte without its
  // trail (each character is three bytes in UTF-8).
  for (const Button& button : {kIssueGuestCard, kEraseCard}) {
    OutcomeCase written = GoodOutcome(kUnterminated, button);
    written.card_data = Repeated(kGoodCardText, 128 * 3) + "\uFFFD";
    cases.push_back(written);
  }

  // Bytes that are no GB2312: U+FFFD in their place on screen, and what
  // the library answers about the card it returned, shown as it answered.
  const std::string junk_card = kGoodCard + std::string(kNotGb2312Decoded);
  cases.push_back({kNotGb2312,
                   kShowLibraryVersion,
                   {Info("DLL版本号：" + std::string(kNotGb2312Decoded))}});
  OutcomeCase issue = GoodOutcome(kNotGb2312, kIssueGuestCard);
  issue.card_data = std::string(kNotGb2312Decoded);
  cases.push_back(issue);
  OutcomeCase read_junk = GoodOutcome(kNotGb2312, kShowCardRead);
  read_junk.card_data = junk_card;
  cases.push_back(read_junk);
  cases.push_back({kNotGb2312, kShowCardType, {Info("客人卡")}, junk_card});
  cases.push_back({kNotGb2312,
                   kShowGuestLockNo,
                   {Info("锁号:\n" + std::string(kNotGb2312Decoded))},
                   junk_card});
  // Characters 1-2, 3-4 and 5-6 of the six, and nothing for 7-10.
  cases.push_back({kNotGb2312,
                   kShowGuestCheckout,
                   {Info("离店时间:\n" + std::string(kNotGb2312Decoded) +
                         "\n模拟年\uFFFD€月\uFFFD\uFFFD日  :")},
                   junk_card});

  // A card type outside the table shows nothing at all.
  cases.push_back({kTypeFf, kShowCardType, {}, kGoodCard});
  cases.push_back({kTypeLowerA, kShowCardType, {}, kGoodCard});
  return cases;
}

class OutcomeTest : public FaultyLibraryTest,
                    public testing::WithParamInterface<OutcomeCase> {};

TEST_P(OutcomeTest, ShowsWhatTheHandlerPromises) {
  SetFault(GetParam().fault);

  EXPECT_FALSE(Press(GetParam().button));

  EXPECT_EQ(log_.reports, GetParam().reports);
  if (GetParam().card_data) {
    EXPECT_EQ(window_.card_data, *GetParam().card_data);
  }
  if (GetParam().co_id) {
    EXPECT_EQ(window_.co_id, *GetParam().co_id);
  }
}

INSTANTIATE_TEST_SUITE_P(FaultsAndButtons, OutcomeTest,
                         testing::ValuesIn(OutcomeCases()),
                         [](const testing::TestParamInfo<OutcomeCase>& info) {
                           return std::string(info.param.fault.name) + "_" +
                                  info.param.button.name;
                         });

// --- The library's bytes go back as they came ------------------------------

class SentBackTest : public FaultyLibraryTest,
                     public testing::WithParamInterface<Button> {
 protected:
  std::string LastCardData() {
    const auto last_card_data = reinterpret_cast<FaultyQuabel_LastCardData_fn>(
        FaultyLibrary().FindSymbol("FaultyQuabel_LastCardData"));
    EXPECT_NE(last_card_data, nullptr);
    if (last_card_data == nullptr) return {};
    std::string bytes(256, '\0');
    bytes.resize(static_cast<std::size_t>(
        last_card_data(bytes.data(), static_cast<int>(bytes.size()))));
    return bytes;
  }
};

TEST_P(SentBackTest, CardDataThatIsNoGb2312GoesBackByteForByte) {
  SetFault(kNotGb2312);

  EXPECT_FALSE(Press(GetParam()));

  EXPECT_EQ(LastCardData(), kGoodCard + std::string(kNotGb2312Bytes));
  // Every status the trace holds is one the library returned.
  ASSERT_FALSE(observer_.records.empty());
  for (const cardlib::CallRecord& record : observer_.records) {
    SCOPED_TRACE(record.function);
    EXPECT_TRUE(record.called);
  }
  EXPECT_EQ(log_.reports.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(InspectionButtons, SentBackTest,
                         testing::Values(kShowCardType, kShowGuestLockNo,
                                         kShowGuestCheckout),
                         [](const testing::TestParamInfo<Button>& info) {
                           return info.param.name;
                         });

// --- A card string of junk ------------------------------------------------

// The junk has no hexadecimal digits where the hotel identifier's fields
// are: the conversion error the window reports as unhandled, and the box
// keeps what it held.
TEST_F(FaultyLibraryTest, JunkCardRaisesTheConversionErrorAndKeepsTheBox) {
  SetFault(kJunkCard);
  window_.co_id = "kept";

  EXPECT_TRUE(Press(kReadHotelId));

  const cardlib::CallRecord& read = observer_.records.at(0);
  ASSERT_EQ(read.outputs.size(), 1u);
  EXPECT_EQ(read.outputs[0].bytes.size(), 128u);
  EXPECT_TRUE(log_.reports.empty());
  EXPECT_EQ(window_.co_id, "kept");
}

}  // namespace
