// TForm1 over Win32, built on the in-process test double: every control
// against the window's description, every button against the library
// function it reaches, and the window's own behaviour (defaults, tab order,
// edit boxes, exit).
#include "win32/main_window.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "cardlib/card_calls.h"
#include "form/application.h"
#include "form/tform1.h"
#include "platform/wide_text.h"
#include "tests/fixtures/fake_card_library.h"
#include "tests/fixtures/recording_ui.h"
#include "tests/win32/class_name.h"
#include "tests/win32/quabel_dll_test.h"
#include "win32/wide.h"
#include "win32/window_class.h"

namespace {

using win32_test::ClassOf;

// The expectations below use narrow literals, some with Chinese text, so a window's UTF-16 text is
// turned into UTF-8 before it is compared.
std::string TextOf(HWND window) {
  return platform::Utf8FromWide(win32::WindowText(window));
}
// The class that a control of `kind` must be.
std::string_view ExpectedClass(form::ControlKind kind) {
  // Win32 draws group boxes and push buttons with the one class "Button", and date and time
  // pickers share a class as well; style bits tell them apart. Two kinds under one label here are
  // therefore not interchangeable controls.
  switch (kind) {
    case form::ControlKind::kLabel:
      return "Static";
    case form::ControlKind::kGroupBox:
    case form::ControlKind::kButton:
    case form::ControlKind::kBitmapButton:
      return "Button";
    case form::ControlKind::kEdit:
      return "Edit";
    case form::ControlKind::kDatePicker:
    case form::ControlKind::kTimePicker:
      return "SysDateTimePick32";
  }
  // Reached by a kind that has no case above. No window class has an empty name, so the comparison
  // then fails instead of passing unnoticed.
  return "";
}

// Removes whatever a closed window left in the queue (its WM_QUIT too).
void DrainMessages() {
  // WM_QUIT belongs to the thread and not to a window, so it outlives the window that posted it.
  // Left in the queue it would turn up in the next test's loop. It is dropped here, while the
  // other messages still go to their windows.
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != 0) {
    if (message.message == WM_QUIT) continue;
    DispatchMessageW(&message);
  }
}

// Each test gets a fresh, already shown window over a fake library, a report box that only records
// and a clock that stands still. Results can therefore be read from fake_.calls, log_ and the
// window itself.
class Win32MainWindowTest : public ::testing::Test {
 protected:
  Win32MainWindowTest() {
    // The clock is set before the window exists, because showing the window derives the checkout
    // date from it: 24 January here becomes 25 January in ShowingSetsTheDefaults.
    clock_.now = {2025, 1, 24, 9, 15, 30, 0};
    window_ = std::make_unique<TForm1>(library_, clock_, reports_, nullptr);
    window_->Show();
  }
  ~Win32MainWindowTest() override {
    // The window goes first and the queue is emptied after it, so that messages posted while it
    // closes are removed too. The library, clock and report box it was given are still alive at
    // this point.
    window_.reset();
    DrainMessages();
  }

  HWND Control(std::string_view name) const {
    return tests::NamedControl(*window_, name);
  }
  // The tests read the outcome straight after this returns, with no message loop in between.
  void Click(std::string_view name) { tests::Press(Control(name)); }

  // Members are built in this order: library_ takes its table from fake_ and reports_ takes log_,
  // so each must follow the one it uses. window_ comes last and is handed several of the others.
  fakes::FakeCardLibrary fake_;
  cardlib::CardLibrary library_{fake_.table()};
  fakes::EventLog log_;
  fakes::RecordingReportBox reports_{log_};
  fakes::FixedClock clock_;
  std::unique_ptr<TForm1> window_;
};

TEST_F(Win32MainWindowTest, WindowHasItsCaptionClientSizeAndFrame) {
  HWND window = window_->Handle();
  EXPECT_EQ(TextOf(window), form::kTForm1.caption);
  RECT client{};
  GetClientRect(window, &client);
  // The design gives the size of the inside of the window. The outer frame adds borders and a
  // caption whose thickness depends on the system, so only the client area can be compared with
  // fixed numbers.
  EXPECT_EQ(client.right - client.left, 955);
  EXPECT_EQ(client.bottom - client.top, 590);
  const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
  EXPECT_TRUE(style & WS_SYSMENU) << "close box";
  EXPECT_FALSE(style & WS_MINIMIZEBOX);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_FALSE(style & WS_THICKFRAME) << "fixed size";
  // The whole frame is centred in the work area.
  RECT frame{};
  RECT work{};
  GetWindowRect(window, &frame);
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // An odd remainder cannot be halved evenly. On a work area 1920 wide, a frame of 961 leaves 959,
  // which splits into 479 and 480, so a difference of one pixel still counts as centred.
  EXPECT_LE(std::abs((frame.left - work.left) - (work.right - frame.right)), 1);
  EXPECT_LE(std::abs((frame.top - work.top) - (work.bottom - frame.bottom)), 1);
}

TEST_F(Win32MainWindowTest, EveryControlMatchesItsRow) {
  // A few places and fonts straight from the window's design, so that a
  // wrong description fails too.
  const form::Control* lock_no = form::FindControl("edt_LockNo");
  ASSERT_NE(lock_no, nullptr);
  EXPECT_EQ(lock_no->place.left, 184);
  EXPECT_EQ(lock_no->place.top, 40);
  EXPECT_EQ(form::FontOf(*lock_no).face, "Arial");
  EXPECT_EQ(form::FontOf(*lock_no).pixel_height, 16);

  for (const form::Control& row : form::kTForm1Controls) {
    SCOPED_TRACE(std::string(row.name));
    HWND control = Control(row.name);
    // The checks that follow send messages to this handle, so a missing control ends the test
    // here, with its name in the trace.
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(ClassOf(control), ExpectedClass(row.kind));
    // An empty parent in a row stands for the window itself. Otherwise the row names another
    // control, and the place in the row is measured from that control's client area.
    HWND parent = row.parent.empty() ? window_->Handle() : Control(row.parent);
    EXPECT_EQ(GetParent(control), parent);

    RECT rect{};
    GetWindowRect(control, &rect);
    // GetWindowRect answers in screen coordinates. The rectangle is converted as two points, its
    // corners, into the parent's client coordinates, which are the ones the rows use.
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&rect), 2);
    EXPECT_EQ(rect.left, row.place.left);
    EXPECT_EQ(rect.top, row.place.top);
    EXPECT_EQ(rect.right - rect.left, row.place.width);
    EXPECT_EQ(rect.bottom - rect.top, row.place.height);

    // The text of a picker is its formatted date or time, which comes from its value and not from
    // the row.
    if (row.kind != form::ControlKind::kDatePicker &&
        row.kind != form::ControlKind::kTimePicker) {
      EXPECT_EQ(TextOf(control), row.text);
    }

    const form::Font font = form::FontOf(row);
    LOGFONTW logfont{};
    auto* handle =
        reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    // WM_GETFONT answers null for a control that was never given a font and draws with the system
    // one, so null here means the row's font was not applied.
    ASSERT_NE(handle, nullptr);
    ASSERT_NE(GetObjectW(handle, sizeof logfont, &logfont), 0);
    EXPECT_EQ(platform::Utf8FromWide(logfont.lfFaceName), font.face);
    // A negative lfHeight asks for the height of the characters themselves, a positive one for the
    // whole cell with its internal leading. A row of 16 pixels must therefore arrive as -16.
    EXPECT_EQ(logfont.lfHeight, -font.pixel_height);
    EXPECT_EQ(logfont.lfWeight >= FW_BOLD, font.bold);
    EXPECT_EQ(logfont.lfUnderline != 0, font.underline);
    EXPECT_EQ(logfont.lfCharSet, GB2312_CHARSET);

    const bool tab_stop =
        (GetWindowLongPtrW(control, GWL_STYLE) & WS_TABSTOP) != 0;
    EXPECT_EQ(tab_stop, form::TakesFocus(row.kind));
  }
}

TEST_F(Win32MainWindowTest, TabWalksTheWindowsTabOrderBothWays) {
  constexpr auto kOrder = form::TabOrder();
  SetFocus(Control(kOrder.front()));
  auto press_tab = [this](bool shift) {
    BYTE keys[256] = {};
    // The Tab message carries no Shift of its own, so Shift is put into the thread's key state,
    // where the high bit 0x80 means held down. It is released again after the call, so that it
    // does not colour the next press.
    GetKeyboardState(keys);
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(keys);
    MSG message{GetFocus(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
    EXPECT_TRUE(window_->HandleTabKey(message));
    keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
  };
  // The loop takes one step more than is needed to reach the last control, and the modulo brings
  // it round: with three stops the expected indexes are 1, 2 and 0. Tab on the last control must
  // thus return to the first.
  for (std::size_t i = 1; i <= kOrder.size(); ++i) {
    press_tab(false);
    SCOPED_TRACE(std::string(kOrder[i % kOrder.size()]));
    EXPECT_EQ(GetFocus(), Control(kOrder[i % kOrder.size()]));
  }
  // The forward walk ended on the first control, so one step back with Shift has to wrap to the
  // last.
  press_tab(true);
  EXPECT_EQ(GetFocus(), Control(kOrder.back()));
}

TEST_F(Win32MainWindowTest, ShowingSetsTheDefaults) {
  EXPECT_EQ(window_->LockNoText(), "01020A");
  EXPECT_EQ(window_->DaiText(), "1");
  EXPECT_EQ(window_->CoIdText(), "0");
  EXPECT_EQ(window_->CardDataText(), "");
  // Shown on 24 January at 09:15: the date picker holds 25 January with the
  // moment's own time of day.
  const platform::LocalDateTime date = window_->CheckoutDate();
  EXPECT_EQ(date.year, 2025);
  EXPECT_EQ(date.month, 1);
  EXPECT_EQ(date.day, 25);
  EXPECT_EQ(date.hour, 9);
  EXPECT_EQ(date.minute, 15);
  // Unlike the date, this time does not follow the clock, which stands at 09:15.
  const platform::LocalDateTime time = window_->CheckoutTimeOfDay();
  EXPECT_EQ(time.hour, 12);
  EXPECT_EQ(time.minute, 34);
  // The time picker shows hours and minutes only, not the locale's time
  // with its seconds.
  std::array<wchar_t, 32> shown{};
  GetWindowTextW(Control("DateTimePicker2"), shown.data(),
                 static_cast<int>(shown.size()));
  EXPECT_EQ(std::wstring(shown.data()), L"12:34");
  SYSTEMTIME range[2] = {};
  // The answer's flags tell which limits are set. GDTR_MAX means that the second element holds the
  // latest date, so the first element is not looked at.
  const LRESULT limits = SendMessageW(Control("DateTimePicker1"), DTM_GETRANGE,
                                      0, reinterpret_cast<LPARAM>(range));
  EXPECT_TRUE(limits & GDTR_MAX);
  EXPECT_EQ(range[1].wYear, 2049);
  EXPECT_EQ(range[1].wMonth, 12);
  EXPECT_EQ(range[1].wDay, 31);
}

// The program paints the window before it builds the encoder panel; what
// the operator sends meanwhile must wait, or a call could escape the trace.
TEST_F(Win32MainWindowTest, FirstPaintLeavesPostedMessagesQueued) {
  HWND open_port = Control("Button1");
  EXPECT_EQ(GetFocus(), open_port) << "the first tab stop has the focus";
  // Posted and not sent: a sent click would run at once, before the painting under test. The
  // marker posted to the window itself shows that messages for the window wait as well as those
  // for its controls.
  PostMessageW(open_port, BM_CLICK, 0, 0);
  // Numbers from WM_APP upward are left to applications, so no system or control message can be
  // mistaken for this one.
  constexpr UINT kMarker = WM_APP + 7;
  PostMessageW(window_->Handle(), kMarker, 0, 0);

  win32::PaintPendingWindows();

  // GetUpdateRect gives FALSE when nothing is left to paint. Child windows have update regions of
  // their own, so the loop below asks each control separately.
  EXPECT_EQ(GetUpdateRect(window_->Handle(), nullptr, FALSE), FALSE);
  for (const form::Control& row : form::kTForm1Controls) {
    EXPECT_EQ(GetUpdateRect(Control(row.name), nullptr, FALSE), FALSE)
        << row.name << " still waits to be painted";
  }
  EXPECT_TRUE(fake_.calls.empty()) << "the click ran before the loop";
  MSG message{};
  // PM_NOREMOVE only looks, and the filter admits just this message for this window. Finding it
  // proves that it is still queued.
  EXPECT_NE(PeekMessageW(&message, open_port, BM_CLICK, BM_CLICK, PM_NOREMOVE),
            FALSE);
  EXPECT_NE(
      PeekMessageW(&message, window_->Handle(), kMarker, kMarker, PM_NOREMOVE),
      FALSE);
}

TEST_F(Win32MainWindowTest, EachButtonReachesItsLibraryFunctionLast) {
  // A guest card in the field (5-6 "01", 25 "6") of hotel 74565 (9-10 "01",
  // 11-14 "2345"), so every card operation goes past its read and checks.
  fake_.read_card = {0, "00000100012345000000000060000001"};
  // The data's digits at 9-14 read as the hexadecimal number 012345, which is the hotel number
  // 74565. The cases share one window and run in order. A button may call other functions on its
  // way, such as a read of the card, so only the last call is compared.
  const struct {
    std::string_view button;
    std::string_view function;
  } cases[] = {
      {"Button1", "initializeUSB"},
      {"BitBtn1", "Buzzer"},
      {"BitBtn6", "GetDLLVersion"},
      {"Button3", "ReadCard"},
      {"BitBtn3", "ReadCard"},
      {"BitBtn2", "GuestCard"},
      {"BitBtn5", "CardErase"},
      {"BitBtn7", "GetCardTypeByCardDataStr"},
      {"BitBtn8", "GetGuestLockNoByCardDataStr"},
      {"BitBtn9", "GetGuestETimeByCardDataStr"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.button));
    // Emptied before each click, so that back() can only be a call of this button and never one
    // left by the case before.
    fake_.calls.clear();
    Click(c.button);
    ASSERT_FALSE(fake_.calls.empty());
    EXPECT_EQ(fake_.calls.back().function, c.function);
  }
}

TEST_F(Win32MainWindowTest, ReportsReachTheReportBoxAndTheCardDataBox) {
  fake_.read_card = {0, "0000010000"};
  fake_.initialize_usb = {0, ""};
  Click("Button1");
  // The count is asserted first because back() on an empty vector is undefined.
  ASSERT_EQ(log_.reports.size(), 1u);
  EXPECT_EQ(log_.reports.back().text, "打开USB成功");
  EXPECT_EQ(log_.reports.back().caption, "提示");

  Click("BitBtn3");
  // Read both through the form's own accessor and from the control on the screen, so that neither
  // can hold the text without the other.
  EXPECT_EQ(window_->CardDataText(), "0000010000");
  EXPECT_EQ(TextOf(Control("edt_CardData")), "0000010000");
}

TEST_F(Win32MainWindowTest, ConversionErrorBecomesTheUnhandledErrorReport) {
  // Card in the field (5-6 "01"), but 11-14 holds "ZZ".
  fake_.read_card = {0, "000001000AZZ"};
  Click("Button3");
  ASSERT_EQ(log_.reports.size(), 1u);
  // The data has only twelve characters, so the field at 11-14 ends early with "ZZ". The "$" in
  // the message is the prefix of a hexadecimal number.
  EXPECT_EQ(log_.reports.back().text, "'$ZZ' is not a valid integer value.");
  EXPECT_EQ(log_.reports.back().caption, form::kApplicationTitle);
  EXPECT_EQ(log_.reports.back().icon, platform::ReportIcon::kError);
  // The failed conversion leaves the box at its default instead of half filled.
  EXPECT_EQ(window_->CoIdText(), "0");
}

TEST_F(Win32MainWindowTest, EditBoxesRefuseTextWithoutAGb2312Form) {
  for (std::string_view name :
       {"edt_LockNo", "edt_Dai", "edt_coID", "edt_CardData"}) {
    SCOPED_TRACE(std::string(name));
    HWND edit = Control(name);
    // Setting the text outright clears the default. The insertions after it use EM_REPLACESEL,
    // which puts text in at the caret as a paste does.
    SetWindowTextW(edit, L"");
    SendMessageW(edit, EM_REPLACESEL, TRUE,
                 reinterpret_cast<LPARAM>(L"锁号A1"));
    EXPECT_EQ(TextOf(edit), "锁号A1");
    // A character outside GB2312, pasted at the end, is refused.
    SendMessageW(edit, EM_REPLACESEL, TRUE,
                 reinterpret_cast<LPARAM>(L"\U0001F600"));
    EXPECT_EQ(TextOf(edit), "锁号A1");
  }
}

TEST_F(Win32MainWindowTest, ProgramTextWithReplacementCharactersIsShown) {
  // The library's bytes that were not GB2312 show as U+FFFD; the program's
  // own text is never refused.
  window_->SetCardDataText(
      "00\xEF\xBF\xBD"
      "01");
  EXPECT_EQ(window_->CardDataText(),
            "00\xEF\xBF\xBD"
            "01");
}

TEST_F(Win32MainWindowTest, ExitButtonClosesTheWindowAndEndsTheLoop) {
  // Kept before the click, since Handle() is null once the window has closed and IsWindow needs
  // the old value.
  HWND window = window_->Handle();
  Click("cmdExit");
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(window_->Handle(), nullptr);
  MSG message{};
  bool quit = false;
  // The messages are only looked at, not dispatched. WM_QUIT is what ends a GetMessage loop, so
  // finding it proves that the program's loop would stop.
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != 0) {
    if (message.message == WM_QUIT) quit = true;
  }
  EXPECT_TRUE(quit);
  EXPECT_TRUE(fake_.calls.empty());
  EXPECT_TRUE(log_.reports.empty());
}

}  // namespace
