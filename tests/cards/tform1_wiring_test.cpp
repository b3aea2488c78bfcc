// TForm1's wiring without a toolkit: the window's controls are texts and
// moments kept by name, so what reaches which control, which button runs
// which operation and what the dispatch does with the conversion error can
// be seen directly.
#include "cards/tform1_wiring.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "form/application.h"
#include "form/tform1.h"
#include "tests/fixtures/fake_card_library.h"
#include "tests/fixtures/recording_ui.h"

namespace cards {
namespace {

using testing::ElementsAre;

class ControlsByName : public TForm1Wiring {
 public:
  using TForm1Wiring::TForm1Wiring;

  std::map<std::string, std::string, std::less<>> texts;  // edit boxes
  std::map<std::string, platform::LocalDateTime, std::less<>> moments;
  std::vector<std::string> shown_from_start;
  int closed = 0;

 protected:
  std::string EditText(const form::Control& edit) const override {
    const auto found = texts.find(edit.name);
    return found == texts.end() ? "<no such edit box>" : found->second;
  }
  void SetEditText(const form::Control& edit, std::string_view text) override {
    texts[std::string(edit.name)] = text;
  }
  void ShowEditFromStart(const form::Control& edit) override {
    shown_from_start.emplace_back(edit.name);
  }
  platform::LocalDateTime PickerMoment(
      const form::Control& picker) const override {
    const auto found = moments.find(picker.name);
    return found == moments.end() ? platform::LocalDateTime{} : found->second;
  }
  void SetPickerMoment(const form::Control& picker,
                       const platform::LocalDateTime& moment) override {
    moments[std::string(picker.name)] = moment;
  }
  void CloseMainWindow() override { ++closed; }
};

class TForm1WiringTest : public testing::Test {
 protected:
  TForm1WiringTest() {
    for (const form::Control& row : form::kTForm1Controls) {
      if (row.kind == form::ControlKind::kEdit) {
        window_.texts[std::string(row.name)] = row.text;
      }
    }
  }

  fakes::FakeCardLibrary fake_;
  cardlib::CardLibrary library_{fake_.table()};
  fakes::EventLog log_;
  fakes::RecordingReportBox reports_{log_};
  fakes::RecordingCursor cursor_{log_};
  fakes::FixedClock clock_{{2025, 1, 24, 9, 15, 30, 250}};
  ControlsByName window_{library_, reports_, cursor_, clock_};
};

struct ButtonCase {
  std::string_view button;
  void (TForm1Wiring::*handler)();  // the handler under its own name
  std::string_view last_call;       // empty: the window closes instead
};

// With a guest card in the field every operation gets as far as it can, so
// the library function it reaches last tells it apart; the two that end on
// ReadCard differ in whether the hotel identifier is filled.
TEST_F(TForm1WiringTest, EachButtonRunsItsOperationThroughItsNamedHandler) {
  fake_.read_card = {0, "00000100012345000000000060000001"};
  const ButtonCase cases[] = {
      {"Button1", &TForm1Wiring::Button1Click, "initializeUSB"},
      {"Button3", &TForm1Wiring::Button3Click, "ReadCard"},
      {"BitBtn1", &TForm1Wiring::BitBtn1Click, "Buzzer"},
      {"BitBtn3", &TForm1Wiring::BitBtn3Click, "ReadCard"},
      {"BitBtn2", &TForm1Wiring::BitBtn2Click, "GuestCard"},
      {"BitBtn5", &TForm1Wiring::BitBtn5Click, "CardErase"},
      {"BitBtn7", &TForm1Wiring::BitBtn7Click, "GetCardTypeByCardDataStr"},
      {"BitBtn8", &TForm1Wiring::BitBtn8Click, "GetGuestLockNoByCardDataStr"},
      {"BitBtn9", &TForm1Wiring::BitBtn9Click, "GetGuestETimeByCardDataStr"},
      {"BitBtn6", &TForm1Wiring::BitBtn6Click, "GetDLLVersion"},
      {"cmdExit", &TForm1Wiring::cmdExitClick, ""},
  };
  for (const ButtonCase& c : cases) {
    SCOPED_TRACE(std::string(c.button));
    const form::Control* row = form::FindControl(c.button);
    ASSERT_NE(row, nullptr);
    // Once as the button's click reaches it, once by the handler's name.
    for (const bool by_name : {false, true}) {
      fake_.calls.clear();
      window_.closed = 0;
      window_.texts["edt_coID"] = "0";
      if (by_name) {
        (window_.*c.handler)();
      } else {
        window_.OnClick(row->on_click);
      }
      if (c.last_call.empty()) {
        EXPECT_TRUE(fake_.calls.empty());
        EXPECT_EQ(window_.closed, 1);
        continue;
      }
      ASSERT_FALSE(fake_.calls.empty());
      EXPECT_EQ(fake_.calls.back().function, c.last_call);
      EXPECT_EQ(window_.texts["edt_coID"] != "0", c.button == "Button3");
      EXPECT_EQ(window_.closed, 0);
      EXPECT_EQ(log_.events.back(), "restore all");
    }
  }
}

TEST_F(TForm1WiringTest, ConversionErrorBecomesTheUnhandledErrorReport) {
  // Card in the field (5-6 "01"), but 11-14 holds "ZZ".
  fake_.read_card = {0, "000001000AZZ"};

  window_.Button3Click();

  ASSERT_EQ(log_.reports.size(), 1u);
  EXPECT_EQ(log_.reports[0].text, "'$ZZ' is not a valid integer value.");
  EXPECT_EQ(log_.reports[0].caption, form::kApplicationTitle);
  EXPECT_EQ(log_.reports[0].icon, platform::ReportIcon::kError);
  // Whatever an operation cut short by the error left busy, the cursor is
  // back to normal before the report shows, and stays so.
  EXPECT_THAT(log_.events, ElementsAre("busy", "normal", "restore all",
                                       "report", "restore all"));
  EXPECT_EQ(window_.texts["edt_coID"], "0");
  EXPECT_EQ(window_.texts["edt_CardData"], "000001000AZZ");
}

TEST_F(TForm1WiringTest, ReadCardAndCheckHandsOverAndRestoresTheCursor) {
  fake_.read_card = {0, "0000010000"};
  EXPECT_TRUE(window_.ReadCardAndCheck());
  fake_.read_card = {0, "0000000000"};
  EXPECT_FALSE(window_.ReadCardAndCheck());
  EXPECT_EQ(fake_.CallCount("ReadCard"), 2);
  EXPECT_EQ(log_.events.back(), "restore all");
}

TEST_F(TForm1WiringTest, OperationsReadAndWriteTheirOwnControls) {
  window_.texts = {{"edt_LockNo", "lock"},
                   {"edt_Dai", "dai"},
                   {"edt_coID", "hotel"},
                   {"edt_CardData", "card"}};
  EXPECT_EQ(window_.LockNoText(), "lock");
  EXPECT_EQ(window_.DaiText(), "dai");
  EXPECT_EQ(window_.CoIdText(), "hotel");
  EXPECT_EQ(window_.CardDataText(), "card");

  window_.SetCoIdText("74565");
  window_.SetCardDataText("0000010001");
  EXPECT_EQ(window_.texts["edt_coID"], "74565");
  EXPECT_EQ(window_.texts["edt_CardData"], "0000010001");
  // Only the card data is scrolled back to its start.
  EXPECT_THAT(window_.shown_from_start, ElementsAre("edt_CardData"));

  window_.moments["DateTimePicker2"] = {2000, 1, 1, 12, 34, 56, 0};
  EXPECT_EQ(window_.CheckoutTimeOfDay(),
            (platform::LocalDateTime{2000, 1, 1, 12, 34, 56, 0}));
}

TEST_F(TForm1WiringTest, CheckoutDateKeepsItsTimeOfDayWithinThePickersRange) {
  window_.SetCheckoutDate({2030, 6, 7, 23, 59, 58, 125});
  EXPECT_EQ(window_.moments["DateTimePicker1"],
            (platform::LocalDateTime{2030, 6, 7, 23, 59, 58, 125}));

  // The operator picks another date: the time of day stays.
  window_.moments["DateTimePicker1"] = {2031, 2, 3, 0, 0, 0, 0};
  EXPECT_EQ(window_.CheckoutDate(),
            (platform::LocalDateTime{2031, 2, 3, 23, 59, 58, 125}));

  // Past the latest selectable date, 2049-12-31, the picker stops there.
  window_.SetCheckoutDate({2050, 1, 1, 8, 0, 0, 0});
  EXPECT_EQ(window_.moments["DateTimePicker1"],
            (platform::LocalDateTime{2049, 12, 31, 8, 0, 0, 0}));
  EXPECT_EQ(window_.CheckoutDate(),
            (platform::LocalDateTime{2049, 12, 31, 8, 0, 0, 0}));
}

TEST_F(TForm1WiringTest, FormShowSetsTheCheckoutDateToTomorrowAtThisMoment) {
  window_.FormShow();
  EXPECT_EQ(window_.CheckoutDate(),
            (platform::LocalDateTime{2025, 1, 25, 9, 15, 30, 250}));
  EXPECT_TRUE(fake_.calls.empty());
  EXPECT_TRUE(log_.reports.empty());
}

}  // namespace
}  // namespace cards
