/*
 * Drives CardOperations with a fake library, window, cursor, report box and clock, so every
 * outcome can be set up without an encoder. A test sets the fakes' answers and the window's boxes,
 * calls an operation, then compares the arguments the library got, the text left in the window and
 * the reports shown. The seven card operations read the card first and go no further when none
 * lies there, so their tests place a card before anything else. Cursor changes and reports go into
 * one shared log, which lets a test assert their order as well as their content.
 */
#include "cards/card_operations.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/errors.h"
#include "tests/fixtures/fake_card_library.h"
#include "tests/fixtures/recording_ui.h"

namespace cards {
namespace {

using fakes::Report;
using platform::ReportIcon;
using testing::ElementsAre;

// A card data string of `length` characters, '0' except at the given
// 1-based positions.
std::string Card(
    std::size_t length,
    std::initializer_list<std::pair<std::size_t, std::string>> fields) {
  std::string card(length, '0');
  for (const auto& [position, text] : fields) {
    // Positions are 1-based as in the card layout, hence the minus one. Fields are applied in
    // order, so a later one overwrites an earlier one, and a position more than one past the end
    // makes replace throw std::out_of_range.
    card.replace(position - 1, text.size(), text);
  }
  // A field that runs over the end makes the string grow, so it is cut back to the asked length.
  return card.substr(0, length);
}

// A guest card of hotel 74738 with an M1 ID.
const std::string kGuestCard = Card(
    96, {{5, "01"}, {9, "01A3F2"}, {25, "61234567"}, {77, "0400AABBCCDD"}});

// Members are built in the order they are declared: the library before the call table taken from
// it, the log before the two fakes that write to it, and operations_ last because it is given all
// the others. Keep that order when adding a member.
class CardOperationsTest : public testing::Test {
 protected:
  // The start time GuestCard receives comes from this clock as year, month, day, hour and minute
  // in two digits each: 2501240915. The 42 seconds are dropped.
  CardOperationsTest() { clock_.now = {2025, 1, 24, 9, 15, 42, 0}; }

  // The answer stays set until a test replaces it, so every later read in the same test finds the
  // same card.
  void PlaceCard(const std::string& card) { library_.read_card = {0, card}; }

  // Reports pile up over the whole test, so at(0) is the first one shown and not the latest.
  const std::vector<Report>& reports() const { return log_.reports; }

  fakes::FakeCardLibrary library_;
  cardlib::CardLibrary calls_{library_.table()};
  fakes::FakeCardWindow window_;
  // Shared by the report box and the cursor, so events holds "busy", "normal" and "report" in the
  // order they happened.
  fakes::EventLog log_;
  fakes::RecordingReportBox report_box_{log_};
  fakes::RecordingCursor cursor_{log_};
  fakes::FixedClock clock_;
  CardOperations operations_{calls_, window_, report_box_, cursor_, clock_};
};

// --- Reading the card ------------------------------------------------------

struct ReadCase {
  const char* name;
  fakes::Answer read;
  bool card_present;
  // Empty when the read succeeds, since a card that is present is not reported.
  std::vector<Report> reports;
};

class ReadCardAndCheckTest : public CardOperationsTest,
                             public testing::WithParamInterface<ReadCase> {};

TEST_P(ReadCardAndCheckTest, ReportsEachOutcomeWhileTheCursorIsBusy) {
  library_.read_card = GetParam().read;
  // A marker text: if the read wrote to the card data box, it would be gone at the end.
  window_.card_data = "before";

  EXPECT_EQ(operations_.ReadCardAndCheck(), GetParam().card_present);

  EXPECT_EQ(reports(), GetParam().reports);
  EXPECT_EQ(library_.LastCall("ReadCard").numbers, std::vector<int>{1});
  // Busy from before the read until after any report box has closed.
  std::vector<std::string> expected = {"busy"};
  // The report sits between the two cursor events, so the cursor is still busy while the box is
  // open. Issuing and erasing differ: they restore the cursor before they report.
  if (!GetParam().reports.empty()) expected.push_back("report");
  expected.push_back("normal");
  EXPECT_EQ(log_.events, expected);
  // Reading alone never touches the window.
  EXPECT_EQ(window_.card_data, "before");
}

// Status 0 alone does not mean a card: the text must also show one, and the cards that pass in
// these tests all begin 000001. Five characters are too few for that, so 00000 counts as no card.
// Status 1 shows the buffer's text and puts the status in the title, while -5 shows just the
// number.
INSTANTIATE_TEST_SUITE_P(
    Cards, ReadCardAndCheckTest,
    testing::Values(
        ReadCase{"card_present", {0, kGuestCard}, true, {}},
        ReadCase{
            "no_card",
            {0, "0000000000"},
            false,
            {{"发卡器的感应区无卡\n0000000000", "提示", ReportIcon::kWarning}}},
        ReadCase{"shorter_than_six",
                 {0, "00000"},
                 false,
                 {{"发卡器的感应区无卡\n00000", "提示", ReportIcon::kWarning}}},
        ReadCase{"read_failure_shows_the_buffer",
                 {1, "NO CARD"},
                 false,
                 {{"请放一张卡在发卡器上面，\n确保 门锁软件 "
                   "可以正常发卡，然后调试接口\nNO CARD",
                   "读卡失败（返回值=1）", ReportIcon::kError}}},
        ReadCase{"other_status",
                 {-5, ""},
                 false,
                 {{"读卡失败\n-5", "提示", ReportIcon::kError}}}),
    [](const auto& info) { return info.param.name; });

// The buffer is not cleared between reads, which is why the first read has to succeed here: it
// supplies the text that the second one reports.
TEST_F(CardOperationsTest, FailedReadShowsWhatCardDataBufStillHolds) {
  PlaceCard(kGuestCard);
  ASSERT_TRUE(operations_.ReadCardAndCheck());
  // A failing read that writes nothing leaves the last card's text, which
  // the report then shows.
  library_.read_card = {1, "", false};
  EXPECT_FALSE(operations_.ReadCardAndCheck());
  EXPECT_EQ(reports().at(0).text,
            "请放一张卡在发卡器上面，\n确保 门锁软件 "
            "可以正常发卡，然后调试接口\n" +
                kGuestCard);
}

// With no NUL in the buffer, the length has to come from the buffer's size; reading it as a plain
// C string would run past the end. The 200-character card and the expected 129-character one agree
// in every position up to 129.
TEST_F(CardOperationsTest, CardDataBufIsReadUpTo129BytesWithoutANul) {
  PlaceCard(Card(200, {{5, "01"}}));  // the fake fills all 129 bytes
  ASSERT_TRUE(operations_.ReadCardAndCheck());
  EXPECT_EQ(operations_.CardDataText(), Card(129, {{5, "01"}}));
}

// --- The read report -------------------------------------------------------

struct ReadReportCase {
  const char* name;
  std::string card;
  std::string text;
};

class ReadReportTest : public CardOperationsTest,
                       public testing::WithParamInterface<ReadReportCase> {};

TEST_P(ReadReportTest, ShowsSerialAndM1Id) {
  PlaceCard(GetParam().card);
  operations_.ShowCardRead();
  EXPECT_EQ(window_.card_data, GetParam().card);
  EXPECT_THAT(reports(), ElementsAre(Report{GetParam().text, "提示",
                                            ReportIcon::kInformation}));
}

// The serial is positions 25 to 32 and the M1 ID positions 77 to 88, shown when 77 to 80 hold 0400
// or 0200. In m1_0200 just those four are set and the fill supplies the other eight zeros of
// 020000000000. A card that ends inside the serial shows what there is of it.
INSTANTIATE_TEST_SUITE_P(
    Cards, ReadReportTest,
    testing::Values(
        ReadReportCase{"m1_0400", kGuestCard,
                       "发卡流水号：61234567\nM1卡的固有ID号：0400AABBCCDD\n"
                       "白色框是完整卡数据"},
        ReadReportCase{"m1_0200",
                       Card(88, {{5, "01"}, {25, "B0000001"}, {77, "0200"}}),
                       "发卡流水号：B0000001\nM1卡的固有ID号：020000000000\n"
                       "白色框是完整卡数据"},
        ReadReportCase{"not_m1",
                       Card(88, {{5, "01"}, {25, "60000002"}, {77, "0300"}}),
                       "发卡流水号：60000002\n白色框是完整卡数据"},
        // 79 characters: 77-80 cannot hold "0400", so no M1 line.
        ReadReportCase{"too_short_for_m1",
                       Card(79, {{5, "01"}, {25, "60000003"}, {77, "040"}}),
                       "发卡流水号：60000003\n白色框是完整卡数据"},
        ReadReportCase{"serial_cut_short", Card(28, {{5, "01"}, {25, "6123"}}),
                       "发卡流水号：6123\n白色框是完整卡数据"}),
    [](const auto& info) { return info.param.name; });

// --- The hotel identifier --------------------------------------------------

TEST_F(CardOperationsTest, HotelIdFromAGuestCardFillsTheBoxSilently) {
  PlaceCard(kGuestCard);
  operations_.ReadHotelIdFromCard();
  // Positions 9-10 hold 01 and 11-14 hold A3F2. 0xA3F2 is 41970, which leaves 9202 modulo 16384,
  // and 1 * 65536 + 9202 = 74738.
  EXPECT_EQ(window_.co_id, "74738");
  EXPECT_EQ(window_.card_data, kGuestCard);
  EXPECT_TRUE(reports().empty());
}

TEST_F(CardOperationsTest, BlankCardEmptiesTheHotelIdAndWarns) {
  window_.co_id = "74738";
  // The hotel field is the same valid one as in kGuestCard and would give 74738 again, so the
  // emptied box shows that the F's from position 25 decide before the field is used.
  PlaceCard(Card(96, {{5, "01"}, {9, "01A3F2"}, {25, "FFFFFFFF"}}));
  operations_.ReadHotelIdFromCard();
  EXPECT_EQ(window_.co_id, "");
  EXPECT_THAT(reports(), ElementsAre(Report{"此卡是空白卡，请换一张能开门的卡",
                                            "提示", ReportIcon::kWarning}));
}

TEST_F(CardOperationsTest, BadHotelFieldThrowsAfterShowingTheCard) {
  window_.co_id = "123";
  PlaceCard("0000010001");  // ten characters: the low field is empty
  EXPECT_THROW(operations_.ReadHotelIdFromCard(), platform::ConversionError);
  EXPECT_EQ(window_.card_data, "0000010001");
  // The old number survives because the conversion throws before the box is written.
  EXPECT_EQ(window_.co_id, "123");
  // The read itself was fine and restored the cursor before the error.
  EXPECT_THAT(log_.events, ElementsAre("busy", "normal"));
}

TEST_F(CardOperationsTest, EveryCardButtonStopsWhenNoCardLies) {
  library_.read_card = {0, "0000000000"};
  window_.card_data = "kept";
  // The operations share one signature, so a list of member pointers can run them all. Add a new
  // operation that reads the card here, and raise the three sevens below with it.
  for (auto operation :
       {&CardOperations::ShowCardRead, &CardOperations::ReadHotelIdFromCard,
        &CardOperations::IssueGuestCard, &CardOperations::EraseCard,
        &CardOperations::ShowCardType, &CardOperations::ShowGuestLockNo,
        &CardOperations::ShowGuestCheckout}) {
    (operations_.*operation)();
  }
  EXPECT_EQ(library_.calls.size(), 7u);  // seven reads and nothing else
  EXPECT_EQ(library_.CallCount("ReadCard"), 7);
  EXPECT_EQ(reports().size(), 7u);
  for (const Report& report : reports()) {
    EXPECT_EQ(report.text, "发卡器的感应区无卡\n0000000000");
  }
  EXPECT_EQ(window_.card_data, "kept");
}

// --- Guest card and erase --------------------------------------------------

TEST_F(CardOperationsTest, GuestCardWithTheDefaults) {
  PlaceCard(kGuestCard);
  // The time of day here differs on purpose from the one expected below, to show that just the
  // date is taken from this box.
  window_.checkout_date = {2025, 1, 25, 9, 15, 42, 0};  // shown the day before
  library_.guest_card = {0, "NEWCARD"};

  operations_.IssueGuestCard();

  const fakes::FakeCall& call = library_.LastCall("GuestCard");
  // In GuestCard's numbers, index 1 is the hotel identifier and index 3 the value of the dai box,
  // as the typed-number cases below rely on.
  EXPECT_EQ(call.numbers, (std::vector<int>{1, 0, 0, 1, 0, 0}));
  EXPECT_EQ(call.texts,
            (std::vector<std::string>{"2501240915", "2501251234", "01020A"}));
  // The box keeps its day, 25 January, but its 09:15:42 is replaced by 12:34:56. The library gets
  // the same moment without seconds, as 2501251234.
  EXPECT_EQ(window_.checkout_date,
            (platform::LocalDateTime{2025, 1, 25, 12, 34, 56, 0}));
  EXPECT_EQ(window_.card_data, "NEWCARD");
  EXPECT_THAT(
      reports(),
      ElementsAre(Report{"制卡后，请调用读卡函数，数据一致才是真正的制卡成功！",
                         "调用发卡函数成功", ReportIcon::kInformation}));
  // Read (busy, normal), then busy around the write only.
  EXPECT_THAT(log_.events,
              ElementsAre("busy", "normal", "busy", "normal", "report"));
}

// An empty lock number and a checkout in the past are passed on as they stand, and the library's
// status decides. 1 June 2020 with the time 12:34 becomes 2006011234. The returned text replaces
// the box even though the call failed.
TEST_F(CardOperationsTest, GuestCardFailureStillShowsTheBuffer) {
  PlaceCard(kGuestCard);
  window_.lock_no = "";
  window_.checkout_date = {2020, 6, 1, 8, 0, 0, 0};  // in the past
  library_.guest_card = {-7, "PARTIAL"};

  operations_.IssueGuestCard();

  const fakes::FakeCall& call = library_.LastCall("GuestCard");
  EXPECT_EQ(call.texts,
            (std::vector<std::string>{"2501240915", "2006011234", ""}));
  EXPECT_EQ(window_.card_data, "PARTIAL");
  EXPECT_THAT(reports(), ElementsAre(Report{"调用发卡函数失败\n-7", "提示",
                                            ReportIcon::kWarning}));
}

struct TypedNumberCase {
  const char* name;
  std::string typed;
  int dai;    // what GuestCard receives for this text in edt_Dai
  int co_id;  // ... and in edt_coID
};

class GuestCardNumbersTest
    : public CardOperationsTest,
      public testing::WithParamInterface<TypedNumberCase> {};

// The same text goes into both boxes, so each case shows how the two conversions differ for one
// input.
TEST_P(GuestCardNumbersTest, TypedNumbersReachTheLibrary) {
  PlaceCard(kGuestCard);
  window_.dai = GetParam().typed;
  window_.co_id = GetParam().typed;
  operations_.IssueGuestCard();
  const fakes::FakeCall& call = library_.LastCall("GuestCard");
  EXPECT_EQ(call.numbers[3], GetParam().dai);
  EXPECT_EQ(call.numbers[1], GetParam().co_id);
  // Erase reads the hotel identifier the same way.
  operations_.EraseCard();
  EXPECT_EQ(library_.LastCall("CardErase").numbers,
            (std::vector<int>{1, GetParam().co_id}));
}

// Text that is no number gives 0. A leading space is accepted, a trailing one is not, and $ starts
// a hexadecimal number, with $FFFFFFFF wrapping to -1 in 32 bits. The dai value is also reduced by
// 256 with its sign kept: 257 gives 1 and 256 gives 0, but -3 stays -3, where a cast to an
// unsigned byte would give 253.
INSTANTIATE_TEST_SUITE_P(
    Cards, GuestCardNumbersTest,
    testing::Values(TypedNumberCase{"letters", "abc", 0, 0},
                    TypedNumberCase{"empty", "", 0, 0},
                    TypedNumberCase{"n256", "256", 0, 256},
                    TypedNumberCase{"n257", "257", 1, 257},
                    TypedNumberCase{"n255", "255", 255, 255},
                    TypedNumberCase{"minus3", "-3", -3, -3},
                    TypedNumberCase{"hex", "$FF", 255, 255},
                    TypedNumberCase{"leading_space", " 12", 12, 12},
                    TypedNumberCase{"trailing_space", "12 ", 0, 0},
                    TypedNumberCase{"minus_one_hex", "$FFFFFFFF", -1, -1}),
    [](const auto& info) { return info.param.name; });

TEST_F(CardOperationsTest, EraseReportsBothOutcomes) {
  PlaceCard(kGuestCard);
  window_.co_id = "74738";
  library_.card_erase = {0, "BLANK"};
  operations_.EraseCard();
  EXPECT_EQ(window_.card_data, "BLANK");

  // The empty text matters: the box must go from BLANK to empty, which shows that the buffer is
  // copied on failure too.
  library_.card_erase = {-4, ""};
  operations_.EraseCard();
  EXPECT_EQ(window_.card_data, "");

  EXPECT_THAT(
      reports(),
      ElementsAre(Report{"注销成功", "提示", ReportIcon::kInformation},
                  Report{"注销失败\n-4", "提示", ReportIcon::kWarning}));
  // Each erase logs five events: a pair for the read, a pair for the erase, then the report once
  // the cursor is back to normal.
  EXPECT_THAT(log_.events,
              ElementsAre("busy", "normal", "busy", "normal", "report", "busy",
                          "normal", "busy", "normal", "report"));
}

// Here the read itself fails with status 1, unlike the earlier case where it succeeds but finds no
// card. Each button still reports once, hence two reports.
TEST_F(CardOperationsTest, FailedReadNeitherWritesNorErases) {
  library_.read_card = {1, ""};
  window_.card_data = "kept";
  operations_.IssueGuestCard();
  operations_.EraseCard();
  EXPECT_EQ(library_.CallCount("GuestCard"), 0);
  EXPECT_EQ(library_.CallCount("CardErase"), 0);
  EXPECT_EQ(window_.card_data, "kept");
  EXPECT_EQ(reports().size(), 2u);
}

// --- Inspection ------------------------------------------------------------

struct CardTypeCase {
  char code;
  const char* text;  // nullptr: nothing shown
};

class CardTypeTest : public CardOperationsTest,
                     public testing::WithParamInterface<CardTypeCase> {};

TEST_P(CardTypeTest, ShowsTheNameOfTheCode) {
  PlaceCard(kGuestCard);
  // The card stays the same guest card in every case, so the name shown can come from nothing but
  // the code the library answers.
  library_.card_type = {0, std::string(1, GetParam().code)};
  operations_.ShowCardType();
  EXPECT_EQ(library_.LastCall("GetCardTypeByCardDataStr").texts,
            std::vector<std::string>{kGuestCard});
  if (GetParam().text == nullptr) {
    EXPECT_TRUE(reports().empty());
  } else {
    EXPECT_THAT(reports(), ElementsAre(Report{GetParam().text, "提示",
                                              ReportIcon::kInformation}));
  }
}

// Codes outside 0-9 and A-F show nothing at all, and the match is case-sensitive. '\xB0' is
// negative where char is signed, so it covers a code that must not be used as an index
// unconverted.
INSTANTIATE_TEST_SUITE_P(
    Cards, CardTypeTest,
    testing::Values(
        CardTypeCase{'0', "授权卡"}, CardTypeCase{'1', "记录卡"},
        CardTypeCase{'2', "房号设置卡"}, CardTypeCase{'3', "时间设置卡"},
        CardTypeCase{'4', "限制卡[挂失卡]"}, CardTypeCase{'5', "组号设置卡"},
        CardTypeCase{'6', "客人卡"}, CardTypeCase{'7', "退房卡"},
        CardTypeCase{'8', "组控卡"}, CardTypeCase{'9', "未知卡[无此类型]"},
        CardTypeCase{'A', "应急卡"}, CardTypeCase{'B', "总控卡"},
        CardTypeCase{'C', "楼栋卡"}, CardTypeCase{'D', "楼层卡"},
        CardTypeCase{'E', "未知卡[无此类型]"}, CardTypeCase{'F', "空白卡"},
        CardTypeCase{'a', nullptr}, CardTypeCase{'\xB0', nullptr}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores, so the code is written as a
      // number. Without the cast '\xB0' could come out as -80, whose minus sign is not allowed;
      // with it the name is code_176.
      return "code_" +
             std::to_string(static_cast<unsigned char>(info.param.code));
    });

TEST_F(CardOperationsTest, CardTypeFailureShowsTheStatus) {
  PlaceCard(kGuestCard);
  // The buffer holds a valid code, 6, but a nonzero status means it is not looked at.
  library_.card_type = {5, "6"};
  operations_.ShowCardType();
  EXPECT_THAT(reports(), ElementsAre(Report{"卡数据串无效：5", "提示",
                                            ReportIcon::kWarning}));
}

struct GuestDecodeCase {
  int status;
  std::string text;  // the report for the lock-number button
  ReportIcon icon;
};

class GuestDecodeTest : public CardOperationsTest,
                        public testing::WithParamInterface<GuestDecodeCase> {};

TEST_P(GuestDecodeTest, BothDecodeButtonsReportTheStatus) {
  PlaceCard(kGuestCard);
  window_.co_id = "74738";
  library_.guest_lock_no = {GetParam().status, "01020A"};
  library_.guest_etime = {GetParam().status, "2501251234"};

  operations_.ShowGuestLockNo();
  operations_.ShowGuestCheckout();

  EXPECT_EQ(library_.LastCall("GetGuestLockNoByCardDataStr").numbers,
            std::vector<int>{74738});
  EXPECT_EQ(library_.LastCall("GetGuestETimeByCardDataStr").texts,
            std::vector<std::string>{kGuestCard});
  ASSERT_EQ(reports().size(), 2u);
  EXPECT_EQ(reports()[0], (Report{GetParam().text, "提示", GetParam().icon}));
  // On success the two buttons word their reports differently, so the checkout text is spelled out
  // here: 2501251234 is split into pairs for year, month, day, hour and minute. For any other
  // status both must give the same report, and one text per case is enough.
  if (GetParam().status == 0) {
    EXPECT_EQ(reports()[1],
              (Report{"离店时间:\n2501251234\n25年01月25日  12:34", "提示",
                      ReportIcon::kInformation}));
  } else {
    EXPECT_EQ(reports()[1], reports()[0]);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cards, GuestDecodeTest,
    testing::Values(
        GuestDecodeCase{0, "锁号:\n01020A", ReportIcon::kInformation},
        GuestDecodeCase{1, "卡数据串无效\n" + kGuestCard, ReportIcon::kWarning},
        GuestDecodeCase{2, "非本酒店卡\n" + kGuestCard, ReportIcon::kWarning},
        GuestDecodeCase{3, "不是客人卡\n" + kGuestCard, ReportIcon::kWarning},
        GuestDecodeCase{7, "未知返回值\n7\n" + kGuestCard,
                        ReportIcon::kWarning}),
    [](const auto& info) {
      return "status_" + std::to_string(info.param.status);
    });

// Four characters fill the year and month; the pairs beyond the text come out empty and the words
// around them stay.
TEST_F(CardOperationsTest, ShortCheckoutTextKeepsTheFixedWords) {
  PlaceCard(kGuestCard);
  library_.guest_etime = {0, "2501"};
  operations_.ShowGuestCheckout();
  EXPECT_THAT(reports(), ElementsAre(Report{"离店时间:\n2501\n25年01月日  :",
                                            "提示", ReportIcon::kInformation}));
}

// The same rule as for the card data buffer, with a smaller size: 40 sevens are offered and 33 are
// shown.
TEST_F(CardOperationsTest, DecodedTextsStopAt33Bytes) {
  PlaceCard(kGuestCard);
  library_.guest_lock_no = {0, std::string(40, '7')};  // no NUL in 33 bytes
  operations_.ShowGuestLockNo();
  EXPECT_EQ(reports().at(0).text, "锁号:\n" + std::string(33, '7'));
}

// The two buttons reach the same report by different ways. Checkout sees from the card itself that
// it is no guest card, its serial starting with B and not 6, while the lock number button asks the
// library and gets status 3.
TEST_F(CardOperationsTest, CheckoutOfANonGuestCardAsksNoLibrary) {
  const std::string master = Card(96, {{5, "01"}, {25, "B0000001"}});
  PlaceCard(master);
  library_.guest_lock_no = {3, ""};

  operations_.ShowGuestCheckout();
  EXPECT_EQ(library_.CallCount("GetGuestETimeByCardDataStr"), 0);
  operations_.ShowGuestLockNo();
  EXPECT_EQ(library_.CallCount("GetGuestLockNoByCardDataStr"), 1);

  const Report not_guest{"不是客人卡\n" + master, "提示", ReportIcon::kWarning};
  EXPECT_THAT(reports(), ElementsAre(not_guest, not_guest));
  EXPECT_EQ(window_.card_data, master);
}

// --- Port, buzzer and version ----------------------------------------------

TEST_F(CardOperationsTest, OpenPortReportsEachResult) {
  // The first press relies on the fake answering 0 unless told otherwise. No card is placed, since
  // opening the port reads none.
  operations_.OpenPort();
  library_.initialize_usb.status = 3;
  operations_.OpenPort();
  EXPECT_EQ(library_.CallCount("initializeUSB"), 2);
  EXPECT_EQ(library_.LastCall("initializeUSB").numbers, std::vector<int>{1});
  EXPECT_THAT(
      reports(),
      ElementsAre(Report{"打开USB成功", "提示", ReportIcon::kInformation},
                  Report{"打开USB失败\n3", "提示", ReportIcon::kWarning}));
}

TEST_F(CardOperationsTest, BuzzerAndFailedVersionShowNothing) {
  library_.buzzer.status = -1;
  library_.dll_version = {2, "ignored"};
  operations_.SoundBuzzer();
  operations_.ShowLibraryVersion();
  // The calls are asserted too, because silence alone would also pass if the buttons did nothing.
  EXPECT_EQ(library_.LastCall("Buzzer").numbers, (std::vector<int>{1, 50}));
  EXPECT_EQ(library_.CallCount("GetDLLVersion"), 1);
  EXPECT_TRUE(reports().empty());
}

TEST_F(CardOperationsTest, VersionTextIsDecodedFromGb2312) {
  // GB2312 uses two bytes for each Chinese character: C4 A3 is 模 and C4 E2 is 拟. The space after
  // E2 also ends the hex escape.
  library_.dll_version = {0, "\xC4\xA3\xC4\xE2 V1"};  // "模拟 V1"
  operations_.ShowLibraryVersion();
  EXPECT_THAT(reports(), ElementsAre(Report{"DLL版本号：模拟 V1", "提示",
                                            ReportIcon::kInformation}));
}

// --- What goes back to the library ------------------------------------------

// A card data box whose text is not what it was given: as if the operator
// had typed into it before the library was asked.
class EditedCardDataWindow : public fakes::FakeCardWindow {
 public:
  std::string typed;
  // Ignores the text it is handed and stores typed, so whatever the operation reads back from the
  // box differs from the card it has just read. Set typed before pressing a button.
  void SetCardDataText(std::string_view) override { card_data = typed; }
};

struct InspectionButton {
  const char* name;
  void (CardOperations::*press)();
  // The exported name, used both to find the call in the fake library and as the end of the
  // warning that the call was not made.
  const char* function;
};

const InspectionButton kInspectionButtons[] = {
    {"CardType", &CardOperations::ShowCardType, "GetCardTypeByCardDataStr"},
    {"LockNo", &CardOperations::ShowGuestLockNo, "GetGuestLockNoByCardDataStr"},
    {"Checkout", &CardOperations::ShowGuestCheckout,
     "GetGuestETimeByCardDataStr"},
};

// edited_ shares the library, log, cursor and clock of the base fixture, so library_ and reports()
// see its calls as well. Just the window differs, and it must stay declared before edited_, which
// is built with it.
class TypedCardDataTest : public CardOperationsTest {
 protected:
  EditedCardDataWindow edited_window_;
  CardOperations edited_{calls_, edited_window_, report_box_, cursor_, clock_};
};

TEST_F(TypedCardDataTest, ATypedTextGoesToTheLibraryInGb2312) {
  PlaceCard(kGuestCard);
  // 卡 becomes the bytes BF A8 and the ASCII after it is unchanged. The extra character moves the 6
  // of the serial from position 25 to 26, yet checkout still asks the library, so its guest card
  // test goes by the card as read and not by the box.
  edited_window_.typed = "卡" + kGuestCard;
  for (const InspectionButton& button : kInspectionButtons) {
    SCOPED_TRACE(button.name);
    (edited_.*button.press)();
    EXPECT_EQ(library_.LastCall(button.function).texts,
              std::vector<std::string>{"\xBF\xA8" + kGuestCard});
  }
}

TEST_F(TypedCardDataTest, ATypedTextWithoutGb2312IsNotSentAndSaysSo) {
  PlaceCard(kGuestCard);
  edited_window_.typed = "😀";
  for (const InspectionButton& button : kInspectionButtons) {
    SCOPED_TRACE(button.name);
    // Each button must give exactly one report, so those of the previous button are removed first.
    log_.reports.clear();
    (edited_.*button.press)();
    EXPECT_EQ(library_.CallCount(button.function), 0);
    EXPECT_THAT(reports(),
                ElementsAre(Report{std::string("卡数据含有GB2312以外的字符，"
                                               "没有调用") +
                                       button.function,
                                   "提示", ReportIcon::kWarning}));
  }
}

TEST_F(CardOperationsTest, AGuestCardsReturnedBytesGoBackAsTheyCame) {
  // What GuestCard returned is shown; inspecting reads the card again, and
  // the read's bytes (not the shown text) are what the library gets.
  const std::string not_gb2312 = kGuestCard + "\xFF\x80";
  PlaceCard(not_gb2312);
  library_.guest_card = {0, "\xFF"};
  operations_.IssueGuestCard();
  // FF is no valid GB2312, so it is shown as the replacement character U+FFFD and does not stop
  // the operation.
  EXPECT_EQ(window_.card_data, "\uFFFD");
  operations_.ShowCardType();
  EXPECT_EQ(library_.LastCall("GetCardTypeByCardDataStr").texts,
            std::vector<std::string>{not_gb2312});
}

}  // namespace
}  // namespace cards
