// The encoder panel over Win32 on the real simulated encoder (Quabel.DLL of
// this build): the trace of a walk through the main window's buttons, the
// card in the field and the faults reaching their reports or set from
// elsewhere, Copy, Save, and the keys that show and hide the panel.
#include "win32/encoder_panel.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cardlib/library_loader.h"
#include "cardlib/simulator_controls.h"
#include "panel/call_trace.h"
#include "platform/wide_text.h"
#include "tests/fixtures/build_paths.h"
#include "tests/fixtures/fake_card_library.h"
#include "tests/fixtures/recording_ui.h"
#include "tests/fixtures/scratch_folder.h"
#include "tests/win32/quabel_dll_test.h"
#include "tests/win32/screen_capture.h"
#include "win32/main_window.h"

namespace {

const platform::LocalDateTime kNow{2025, 1, 24, 9, 15, 42, 7};

std::string TextOf(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(length));
  return platform::Utf8FromWide(text);
}

std::string ChoiceText(HWND choice, int row) {
  std::array<wchar_t, 512> text{};
  SendMessageW(choice, CB_GETLBTEXT, static_cast<WPARAM>(row),
               reinterpret_cast<LPARAM>(text.data()));
  return platform::Utf8FromWide(text.data());
}

std::string WithCrLf(const std::string& text) {
  std::string crlf;
  for (char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return crlf;
}

void DrainMessages() {
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != 0) {
    if (message.message == WM_QUIT) continue;
    DispatchMessageW(&message);
  }
}

MSG KeyDown(HWND window, WPARAM key) {
  return MSG{window, WM_KEYDOWN, key, 0, 0, {}};
}

// What `window` draws of `area` of its client area, into a picture of its
// own rather than onto the screen, where other windows may lie over it.
std::vector<std::uint32_t> DrawnClient(HWND window, const RECT& area) {
  RECT client{};
  GetClientRect(window, &client);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = client.right;
  info.bmiHeader.biHeight = -client.bottom;  // from the top row down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC memory = CreateCompatibleDC(nullptr);
  HBITMAP picture =
      CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  std::vector<std::uint32_t> pixels;
  if (picture == nullptr || bits == nullptr) {
    DeleteDC(memory);
    return pixels;
  }
  HGDIOBJ old = SelectObject(memory, picture);
  SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory),
               PRF_CLIENT | PRF_ERASEBKGND);
  GdiFlush();
  const auto* drawn = static_cast<const std::uint32_t*>(bits);
  for (LONG y = std::max(area.top, 0L);
       y < std::min(area.bottom, client.bottom); ++y) {
    for (LONG x = std::max(area.left, 0L);
         x < std::min(area.right, client.right); ++x) {
      pixels.push_back(drawn[y * client.right + x]);
    }
  }
  SelectObject(memory, old);
  DeleteObject(picture);
  DeleteDC(memory);
  return pixels;
}

bool Overlap(HWND a, HWND b) {
  RECT first{};
  RECT second{};
  RECT both{};
  GetWindowRect(a, &first);
  GetWindowRect(b, &second);
  return IntersectRect(&both, &first, &second) != 0;
}

// Passes every call on to the panel and keeps it, so a test can format the
// same records itself.
class Tee : public cardlib::CallObserver {
 public:
  explicit Tee(cardlib::CallObserver& next) : next_(next) {}
  void OnCall(const cardlib::CallRecord& record) override {
    records.push_back(record);
    next_.OnCall(record);
  }
  std::vector<cardlib::CallRecord> records;

 private:
  cardlib::CallObserver& next_;
};

class Win32EncoderPanelTest : public tests::QuabelDllTest {
 protected:
  ~Win32EncoderPanelTest() override {
    window_.reset();
    panel_.reset();
    DrainMessages();
  }

  // As the program assembles them, with the test's report boxes.
  void BuildOnSimulator() {
    // Back to the start before the panel reads the deck.
    std::optional<cardlib::SimulatorControls> controls;
    ASSERT_NO_FATAL_FAILURE(ResetSimulator(controls));
    const cardlib::LoadedLibrary& bound = *loaded_->library;
    library_ = std::make_unique<cardlib::CardLibrary>(bound.table());
    Build([&bound](const char* name) { return bound.FindSymbol(name); });
    ASSERT_TRUE(controls_.has_value());
  }

  void Build(const std::function<void*(const char*)>& find_symbol) {
    window_ = std::make_unique<TForm1>(*library_, clock_, reports_, nullptr);
    window_->Show();
    panel_ = win32::AttachEncoderPanel(*library_, "C:\\demo\\Quabel.DLL",
                                       find_symbol, clock_, &panel_reports_);
    controls_ = cardlib::SimulatorControls::Find(find_symbol);
  }

  HWND PanelControl(std::string_view name) const {
    HWND control = panel_->Control(name);
    EXPECT_NE(control, nullptr) << name;
    return control;
  }

  void Click(std::string_view name) {
    HWND button = window_->Control(name);
    ASSERT_NE(button, nullptr) << name;
    SendMessageW(button, BM_CLICK, 0, 0);
  }

  // As the operator picks a row of the card list.
  void ChooseCard(int deck_index) {
    HWND choice = PanelControl("CardChoice");
    const LRESULT count = SendMessageW(choice, CB_GETCOUNT, 0, 0);
    for (LRESULT row = 0; row < count; ++row) {
      if (SendMessageW(choice, CB_GETITEMDATA, static_cast<WPARAM>(row), 0) ==
          deck_index) {
        SendMessageW(choice, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
        SendMessageW(panel_->Handle(), WM_COMMAND,
                     MAKEWPARAM(GetDlgCtrlID(choice), CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(choice));
        return;
      }
    }
    ADD_FAILURE() << "no row for deck card " << deck_index;
  }

  // The hotel identifier of the start card, as the operator would get it.
  void OpenPortAndReadHotel() {
    Click("Button1");
    Click("Button3");
    ASSERT_EQ(window_->CoIdText(), "74565");
    log_.reports.clear();
  }

  fakes::FixedClock clock_{kNow};
  fakes::EventLog log_;
  fakes::RecordingReportBox reports_{log_};
  fakes::EventLog panel_log_;
  fakes::RecordingReportBox panel_reports_{panel_log_};
  std::optional<cardlib::SimulatorControls> controls_;
  std::unique_ptr<cardlib::CardLibrary> library_;
  std::unique_ptr<win32::EncoderPanel> panel_;
  std::unique_ptr<TForm1> window_;
};

TEST_F(Win32EncoderPanelTest, WalkShowsEveryCallAsTheFormatterWritesIt) {
  BuildOnSimulator();
  Tee tee(*panel_);
  library_->SetObserver(&tee);

  for (std::string_view button : {"Button1", "Button3", "BitBtn2", "BitBtn3",
                                  "BitBtn7", "BitBtn8", "BitBtn9"}) {
    Click(button);
  }
  library_->SetObserver(panel_.get());

  std::vector<std::string> functions;
  std::string expected;
  for (const cardlib::CallRecord& record : tee.records) {
    functions.push_back(record.function);
    if (!expected.empty()) expected += '\n';
    expected += panel::FormatCallRecord(record, kNow, controls_->Meanings());
  }
  // Each card button reads the card first.
  EXPECT_EQ(functions, (std::vector<std::string>{
                           "initializeUSB", "ReadCard", "ReadCard", "GuestCard",
                           "ReadCard", "ReadCard", "GetCardTypeByCardDataStr",
                           "ReadCard", "GetGuestLockNoByCardDataStr",
                           "ReadCard", "GetGuestETimeByCardDataStr"}));
  EXPECT_EQ(panel_->TraceText(), expected);
  // The list has a row for each of those lines once the thread is idle,
  // and gives the lines as its text to whoever reads it from outside.
  HWND trace = PanelControl("Trace");
  const auto rows = static_cast<LRESULT>(
      std::count(expected.begin(), expected.end(), '\n') + 1);
  const auto patience =
      std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (SendMessageW(trace, LB_GETCOUNT, 0, 0) != rows &&
         std::chrono::steady_clock::now() < patience) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    DrainMessages();
  }
  EXPECT_EQ(SendMessageW(trace, LB_GETCOUNT, 0, 0), rows);
  EXPECT_EQ(TextOf(PanelControl("Trace")), WithCrLf(expected));

  // A few lines as they must read, whatever the formatter does.
  std::istringstream lines(panel_->TraceText());
  std::string first;
  std::getline(lines, first);
  EXPECT_EQ(first, "09:15:42.007  initializeUSB = 0  (Success)  port=1");
  EXPECT_NE(panel_->TraceText().find("    LockNo = \"01020A\" "
                                     "[30 31 30 32 30 41]\n"),
            std::string::npos)
      << panel_->TraceText();
  EXPECT_NE(panel_->TraceText().find(
                "GetGuestLockNoByCardDataStr = 0  (Success)  coID=74565\n"),
            std::string::npos);
  EXPECT_EQ(TextOf(PanelControl("LibraryLabel")),
            "已加载的库[Loaded library]：模拟发卡器[Simulated encoder]\r\n"
            "C:\\demo\\Quabel.DLL");
}

// However long the line a call ends with, the trace shows the start of the
// lines, where the time, the function and the status are.
TEST_F(Win32EncoderPanelTest, NewestCallIsSeenFromTheStartOfItsLines) {
  BuildOnSimulator();
  // More lines than the panel shows, made before F12 brings it.
  Click("Button1");
  for (int read = 0; read < 40; ++read) {
    Click("BitBtn3");  // ends with the card data string, 92 characters
  }
  // A main window that leaves only a low strip below it, lower than the
  // panel was built.
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  HWND tall_main = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, work.left,
                                   work.top, work.right - work.left, 700,
                                   nullptr, nullptr, nullptr, nullptr);
  panel_->ShowOnRequest(tall_main);
  DestroyWindow(tall_main);
  EXPECT_EQ(panel_->arrangement(), panel::Arrangement::kRow);

  HWND trace = PanelControl("Trace");
  SCROLLINFO across{};
  across.cbSize = sizeof across;
  across.fMask = SIF_ALL;
  ASSERT_NE(GetScrollInfo(trace, SB_HORZ, &across), 0);
  EXPECT_GT(across.nMax - across.nMin + 1, static_cast<int>(across.nPage));
  EXPECT_EQ(across.nPos, across.nMin);
  // The last line is in view, whole.
  RECT area{};
  GetClientRect(trace, &area);
  const LRESULT last = SendMessageW(trace, LB_GETCOUNT, 0, 0) - 1;
  RECT row{};
  ASSERT_NE(SendMessageW(trace, LB_GETITEMRECT, static_cast<WPARAM>(last),
                         reinterpret_cast<LPARAM>(&row)),
            LB_ERR);
  EXPECT_GE(row.top, area.top);
  EXPECT_LE(row.bottom, area.bottom);

  // The card's buffer in hexadecimal makes the last line some 400
  // characters long: scrolled to its end, the list draws that end too.
  const std::string trace_text = panel_->TraceText();
  const std::wstring longest =
      platform::WideFromUtf8(trace_text.substr(trace_text.rfind('\n') + 1))
          .value_or(std::wstring());
  ASSERT_GT(longest.size(), 300u);
  HDC dc = GetDC(trace);
  HGDIOBJ old = SelectObject(
      dc, reinterpret_cast<HFONT>(SendMessageW(trace, WM_GETFONT, 0, 0)));
  SIZE wide{};
  GetTextExtentPoint32W(dc, longest.c_str(), static_cast<int>(longest.size()),
                        &wide);
  SelectObject(dc, old);
  ReleaseDC(trace, dc);
  EXPECT_GE(across.nMax - across.nMin + 1, wide.cx);
  SendMessageW(trace, WM_HSCROLL, MAKEWPARAM(SB_RIGHT, 0), 0);
  // The right half of the last row, as the list draws it.
  const RECT end_of_line{(area.left + area.right) / 2, row.top, area.right,
                         row.bottom};
  const COLORREF paper = GetSysColor(COLOR_WINDOW);
  const std::uint32_t paper_pixel =
      (GetRValue(paper) << 16) | (GetGValue(paper) << 8) | GetBValue(paper);
  const std::vector<std::uint32_t> pixels = DrawnClient(trace, end_of_line);
  ASSERT_FALSE(pixels.empty());
  EXPECT_TRUE(std::any_of(
      pixels.begin(), pixels.end(),
      [&](std::uint32_t pixel) { return (pixel & 0xFFFFFF) != paper_pixel; }))
      << "nothing drawn at the end of the longest line";
  // For a person to look at: the panel with the end of its lines in view.
  RECT panel_frame{};
  GetWindowRect(panel_->Handle(), &panel_frame);
  tests::KeepScreenshot(panel_frame,
                        std::filesystem::path(build_paths::kArtifacts) /
                            "win32_panel_trace_scrolled.bmp");
}

TEST_F(Win32EncoderPanelTest, DeckCardsAndTheReadFaultReachTheirReports) {
  const struct {
    const char* name;
    int card;  // deck index; -1 no card; -2 read fails
    std::string_view button;
    std::string_view report;
  } cases[] = {
      {"blank card, hotel identifier", 1, "Button3",
       "此卡是空白卡，请换一张能开门的卡"},
      {"blank card, type", 1, "BitBtn7", "空白卡"},
      {"other hotel, lock number", 2, "BitBtn8", "非本酒店卡\n"},
      {"master card, type", 3, "BitBtn7", "总控卡"},
      {"master card, check-out", 3, "BitBtn9", "不是客人卡\n"},
      {"larger M1 card, read", 4, "BitBtn3", "M1卡的固有ID号：0200"},
      {"no card", -1, "BitBtn3", "发卡器的感应区无卡\n"},
      {"read fails", -2, "BitBtn3", "请放一张卡在发卡器上面"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    window_.reset();
    panel_.reset();
    BuildOnSimulator();
    OpenPortAndReadHotel();
    if (c.card == -2) {
      SendMessageW(PanelControl("ReadFails"), BM_CLICK, 0, 0);
      EXPECT_TRUE(controls_->ReadFails());
      EXPECT_EQ(SendMessageW(PanelControl("ReadFails"), BM_GETCHECK, 0, 0),
                BST_CHECKED);
    } else {
      ChooseCard(c.card);
    }
    EXPECT_EQ(controls_->CardInField(), c.card == -2 ? 0 : c.card);
    EXPECT_EQ(TextOf(PanelControl("FieldCardData")),
              c.card == -1 ? std::string()
                           : controls_->CardData(c.card == -2 ? 0 : c.card));
    Click(c.button);
    ASSERT_EQ(log_.reports.size(), 1u);
    EXPECT_NE(log_.reports[0].text.find(c.report), std::string::npos)
        << log_.reports[0].text;
  }
}

// What the panel shows of a fault: 1 or 0 for a check box, the
// milliseconds for "slow".
int Shown(HWND control) {
  if ((SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON) != 0) {
    return SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
  }
  return std::stoi(TextOf(control));
}

TEST_F(Win32EncoderPanelTest, FaultControlsSetTheFaultAndShowItSetElsewhere) {
  using Controls = cardlib::SimulatorControls;
  struct Case {
    const char* control;
    int on;  // the setting that switches it on
    int (*now)(const Controls&);
    void (*set_elsewhere)(const Controls&, int setting);
  };
  const Case cases[] = {
      {"ReadFails", 1, [](const Controls& c) { return int{c.ReadFails()}; },
       [](const Controls& c, int on) { c.SetReadFails(on != 0); }},
      {"SlowMs", 2500, [](const Controls& c) { return c.Slow(); },
       [](const Controls& c, int ms) { c.SetSlow(ms); }},
      {"NoAnswer", 1, [](const Controls& c) { return int{c.NoAnswer()}; },
       [](const Controls& c, int on) { c.SetNoAnswer(on != 0); }},
  };
  BuildOnSimulator();
  panel_->ShowOnRequest(window_->Handle());
  HWND trace = PanelControl("Trace");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    HWND control = PanelControl(c.control);
    // The operator switches it on in the panel, then off again: a click on
    // a box, or the number typed and Enter, or typed and the box left.
    for (const int setting : {c.on, 0}) {
      if (c.on == 1) {
        if (Shown(control) != setting) SendMessageW(control, BM_CLICK, 0, 0);
      } else {
        SetFocus(control);
        SendMessageW(control, EM_SETSEL, 0, -1);
        for (const wchar_t digit : std::to_wstring(setting)) {
          SendMessageW(control, WM_CHAR, digit, 0);
        }
        if (setting != 0) {
          EXPECT_TRUE(panel_->HandleKey(KeyDown(control, VK_RETURN),
                                        window_->Handle()));
        } else {
          SetFocus(trace);
        }
      }
      EXPECT_EQ(c.now(*controls_), setting);
      EXPECT_EQ(Shown(control), setting);
    }
    // `quabel sim` or the monitor switches it: the panel shows it once it
    // refreshes.
    SetFocus(trace);
    for (const int setting : {c.on, 0}) {
      c.set_elsewhere(*controls_, setting);
      panel_->RefreshSimulator();
      EXPECT_EQ(Shown(control), setting);
    }
  }
}

TEST_F(Win32EncoderPanelTest, ErasedCardShowsWhatItIsNowBesideItsDeckName) {
  BuildOnSimulator();
  HWND choice = PanelControl("CardChoice");
  EXPECT_EQ(ChoiceText(choice, 0), "无卡[No card]");
  EXPECT_EQ(ChoiceText(choice, 1).rfind(
                "开始的宾客卡[Start guest card]  现为[now]：客人卡 ", 0),
            0u)
      << ChoiceText(choice, 1);
  OpenPortAndReadHotel();
  Click("BitBtn5");
  ASSERT_EQ(log_.reports.size(), 1u);
  EXPECT_EQ(log_.reports[0].text, "注销成功");
  panel_->ShowCallsNow();
  EXPECT_EQ(ChoiceText(choice, 1),
            "开始的宾客卡[Start guest card]  现为[now]：空白卡 FFFFFFFF");
  EXPECT_EQ(SendMessageW(choice, CB_GETCURSEL, 0, 0), 1);
}

// However narrow the panel, the open card list shows every entry whole,
// on the screen: also when the entries changed while the panel was wide,
// and with the panel at the screen's right edge, where F12 puts it when
// there is no room beside the main window.
TEST_F(Win32EncoderPanelTest, OpenCardListShowsEveryEntryWhole) {
  BuildOnSimulator();
  ASSERT_TRUE(panel_->ShowAtStart(window_->Handle()));
  Click("Button1");
  SetWindowPos(panel_->Handle(), nullptr, 0, 0, 1, 1,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  RECT narrow{};
  GetWindowRect(panel_->Handle(), &narrow);
  SetWindowPos(panel_->Handle(), nullptr,
               work.right - (narrow.right - narrow.left), work.top, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  HWND choice = PanelControl("CardChoice");
  SendMessageW(choice, CB_SHOWDROPDOWN, TRUE, 0);
  COMBOBOXINFO parts{};
  parts.cbSize = sizeof parts;
  ASSERT_NE(GetComboBoxInfo(choice, &parts), 0);
  ASSERT_TRUE(IsWindowVisible(parts.hwndList));
  RECT inside{};
  GetClientRect(parts.hwndList, &inside);
  HDC dc = GetDC(parts.hwndList);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(
                                     parts.hwndList, WM_GETFONT, 0, 0)));
  const LRESULT count = SendMessageW(parts.hwndList, LB_GETCOUNT, 0, 0);
  EXPECT_EQ(count, controls_->DeckSize() + 1);
  for (LRESULT row = 0; row < count; ++row) {
    std::array<wchar_t, 512> entry{};
    SendMessageW(parts.hwndList, LB_GETTEXT, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(entry.data()));
    SIZE drawn{};
    GetTextExtentPoint32W(dc, entry.data(), lstrlenW(entry.data()), &drawn);
    // The list box sets its text a pixel or two in from the left.
    EXPECT_LE(drawn.cx + 2, inside.right)
        << platform::Utf8FromWide(entry.data());
  }
  SelectObject(dc, old);
  ReleaseDC(parts.hwndList, dc);
  RECT open{};
  GetWindowRect(parts.hwndList, &open);
  EXPECT_GE(open.left, work.left);
  EXPECT_LE(open.right, work.right);
  SendMessageW(choice, CB_SHOWDROPDOWN, FALSE, 0);
}

TEST_F(Win32EncoderPanelTest, CopyPutsTheTraceOnTheClipboardAndClearEmptiesIt) {
  BuildOnSimulator();
  Click("Button1");
  Click("BitBtn6");
  ASSERT_FALSE(panel_->TraceText().empty());
  SendMessageW(PanelControl("CopyTrace"), BM_CLICK, 0, 0);

  ASSERT_NE(OpenClipboard(nullptr), 0);
  HANDLE data = GetClipboardData(CF_UNICODETEXT);
  ASSERT_NE(data, nullptr);
  const std::string copied =
      platform::Utf8FromWide(static_cast<const wchar_t*>(GlobalLock(data)));
  GlobalUnlock(data);
  CloseClipboard();
  EXPECT_EQ(copied, WithCrLf(panel_->TraceText()));
  EXPECT_NE(copied.find("GetDLLVersion = 0"), std::string::npos) << copied;

  // Ctrl+C in the trace copies the lines chosen there, and Ctrl+A chooses
  // them all.
  HWND trace = PanelControl("Trace");
  panel_->ShowCallsNow();
  const std::string first_line =
      panel_->TraceText().substr(0, panel_->TraceText().find('\n'));
  SendMessageW(trace, LB_SETSEL, FALSE, -1);
  SendMessageW(trace, LB_SETSEL, TRUE, 0);
  ASSERT_NE(OpenClipboard(nullptr), 0);
  EmptyClipboard();
  CloseClipboard();
  std::array<BYTE, 256> keys{};
  GetKeyboardState(keys.data());
  std::array<BYTE, 256> before = keys;
  keys[VK_CONTROL] = 0x80;
  SetKeyboardState(keys.data());
  const auto copy_with = [&](WPARAM key) {
    SendMessageW(trace, WM_KEYDOWN, key, 0);
    if (OpenClipboard(nullptr) == 0) return std::string("<no clipboard>");
    HANDLE held = GetClipboardData(CF_UNICODETEXT);
    std::string text = "<nothing copied>";
    if (held != nullptr) {
      text =
          platform::Utf8FromWide(static_cast<const wchar_t*>(GlobalLock(held)));
      GlobalUnlock(held);
    }
    CloseClipboard();
    return text;
  };
  EXPECT_EQ(copy_with('C'), first_line);
  copy_with('A');
  EXPECT_EQ(copy_with('C'), WithCrLf(panel_->TraceText()));
  SetKeyboardState(before.data());

  SendMessageW(PanelControl("ClearTrace"), BM_CLICK, 0, 0);
  EXPECT_EQ(panel_->TraceText(), "");
  EXPECT_EQ(SendMessageW(trace, LB_GETCOUNT, 0, 0), 0);
}

TEST_F(Win32EncoderPanelTest, SaveWritesTheTraceOnlyWhereTheOperatorChose) {
  const fakes::ScratchFolder scratch;
  const std::filesystem::path folder = scratch.path() / L"save";
  const struct {
    const char* name;
    std::wstring answer;  // relative to the folder; empty: cancelled
    bool written;
  } cases[] = {
      {"chosen", L"调用记录.txt", true},
      {"cancelled", L"", false},
      {"folder gone", L"gone\\trace.txt", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    window_.reset();
    panel_.reset();
    panel_log_.reports.clear();
    BuildOnSimulator();
    Click("Button1");
    int asked = 0;
    panel_->SetSavePathChooser([&]() -> std::wstring {
      ++asked;
      return c.answer.empty() ? std::wstring() : (folder / c.answer).wstring();
    });
    SendMessageW(PanelControl("SaveTrace"), BM_CLICK, 0, 0);
    EXPECT_EQ(asked, 1);

    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      files.push_back(entry.path().filename());
    }
    if (c.written) {
      ASSERT_EQ(files.size(), 1u);
      std::ifstream file(folder / c.answer, std::ios::binary);
      const std::string saved((std::istreambuf_iterator<char>(file)),
                              std::istreambuf_iterator<char>());
      EXPECT_EQ(saved, panel_->TraceText() + "\n");
      EXPECT_NE(saved.find("initializeUSB = 0"), std::string::npos);
      EXPECT_TRUE(panel_log_.reports.empty());
    } else {
      EXPECT_TRUE(files.empty());
    }
    if (c.name == std::string_view("folder gone")) {
      ASSERT_EQ(panel_log_.reports.size(), 1u);
      EXPECT_EQ(panel_log_.reports[0].text.rfind(
                    "调用记录没有保存[The trace was not saved]：", 0),
                0u);
      EXPECT_EQ(panel_log_.reports[0].icon, platform::ReportIcon::kError);
    }
  }
  std::filesystem::remove_all(folder);
}

TEST_F(Win32EncoderPanelTest, StartsBesideTheMainWindowWithoutCoveringIt) {
  BuildOnSimulator();
  ASSERT_TRUE(panel_->ShowAtStart(window_->Handle()));
  EXPECT_TRUE(IsWindowVisible(panel_->Handle()));
  EXPECT_EQ(panel_->arrangement(), panel::Arrangement::kColumn);
  EXPECT_FALSE(Overlap(panel_->Handle(), window_->Handle()));
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  RECT frame{};
  GetWindowRect(panel_->Handle(), &frame);
  EXPECT_GE(frame.left, work.left);
  EXPECT_GE(frame.top, work.top);
  EXPECT_LE(frame.right, work.right);
  EXPECT_LE(frame.bottom, work.bottom);
  // Sized to its strip: the work area's full height.
  EXPECT_EQ(frame.bottom - frame.top, work.bottom - work.top);
}

TEST_F(Win32EncoderPanelTest, ControlsDoNotOverlapAtTheSmallestSize) {
  BuildOnSimulator();
  ASSERT_TRUE(panel_->ShowAtStart(window_->Handle()));
  RECT client{};
  GetClientRect(panel_->Handle(), &client);
  // As small as the operator can drag it.
  SetWindowPos(panel_->Handle(), nullptr, 0, 0, 1, 1,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  GetClientRect(panel_->Handle(), &client);
  EXPECT_GE(client.right, panel::kMinimumClientSizes.column.width);
  EXPECT_GE(client.bottom, panel::kMinimumClientSizes.column.height);
  std::vector<std::pair<std::string_view, RECT>> placed;
  for (std::string_view name :
       {"LibraryLabel", "CardChoice", "ReadFails", "SlowMs", "NoAnswer",
        "FieldCardData", "Trace", "SaveTrace", "CopyTrace", "ClearTrace"}) {
    SCOPED_TRACE(std::string(name));
    RECT rect{};
    GetWindowRect(PanelControl(name), &rect);
    MapWindowPoints(HWND_DESKTOP, panel_->Handle(),
                    reinterpret_cast<POINT*>(&rect), 2);
    EXPECT_GT(rect.right - rect.left, 0);
    EXPECT_GT(rect.bottom - rect.top, 0);
    EXPECT_GE(rect.left, 0);
    EXPECT_GE(rect.top, 0);
    EXPECT_LE(rect.right, client.right);
    EXPECT_LE(rect.bottom, client.bottom);
    for (const auto& [other_name, other] : placed) {
      RECT both{};
      EXPECT_FALSE(IntersectRect(&both, &rect, &other)) << other_name;
    }
    placed.emplace_back(name, rect);
  }
}

// From a column beside the main window to a row below it: every control is
// drawn where it now is, and nothing stays where one was.
TEST_F(Win32EncoderPanelTest, RearrangedPanelIsDrawnAnew) {
  BuildOnSimulator();
  ASSERT_TRUE(panel_->ShowAtStart(window_->Handle()));
  ASSERT_EQ(panel_->arrangement(), panel::Arrangement::kColumn);
  DrainMessages();
  // The main window at the top of the screen leaves the most room below.
  RECT main{};
  GetWindowRect(window_->Handle(), &main);
  SetWindowPos(window_->Handle(), nullptr, main.left, 0, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  panel_->ShowOnRequest(window_->Handle());
  ASSERT_EQ(panel_->arrangement(), panel::Arrangement::kRow);

  // The lower half of the library's text, above the buttons: the column's
  // simulator controls and trace were drawn there, and only the face is
  // left now.
  RECT empty{};
  GetWindowRect(PanelControl("LibraryLabel"), &empty);
  empty.top = (empty.top + empty.bottom) / 2;
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  const std::uint32_t face_pixel =
      (GetRValue(face) << 16) | (GetGValue(face) << 8) | GetBValue(face);
  const auto only_face = [&] {
    const std::vector<std::uint32_t> pixels = tests::OnScreen(empty);
    return std::all_of(pixels.begin(), pixels.end(), [&](std::uint32_t pixel) {
      return (pixel & 0xFFFFFF) == face_pixel;
    });
  };
  const auto patience =
      std::chrono::steady_clock::now() + std::chrono::seconds(5);
  bool drawn = only_face();
  while (!drawn && std::chrono::steady_clock::now() < patience) {
    DrainMessages();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    drawn = only_face();
  }
  EXPECT_TRUE(drawn);
}

TEST_F(Win32EncoderPanelTest, F12ShowsThePanelAndEscapeOrCloseHidesIt) {
  BuildOnSimulator();
  EXPECT_FALSE(IsWindowVisible(panel_->Handle()));
  // F12 in any control of the main window.
  EXPECT_TRUE(panel_->HandleKey(KeyDown(window_->Control("edt_LockNo"), VK_F12),
                                window_->Handle()));
  EXPECT_TRUE(IsWindowVisible(panel_->Handle()));
  EXPECT_FALSE(Overlap(panel_->Handle(), window_->Handle()));

  EXPECT_TRUE(panel_->HandleKey(KeyDown(PanelControl("Trace"), VK_ESCAPE),
                                window_->Handle()));
  EXPECT_FALSE(IsWindowVisible(panel_->Handle()));
  EXPECT_TRUE(IsWindowVisible(window_->Handle()));

  // Other keys of the main window are left to it.
  EXPECT_FALSE(
      panel_->HandleKey(KeyDown(window_->Handle(), VK_F11), window_->Handle()));
  EXPECT_FALSE(panel_->HandleKey(KeyDown(window_->Handle(), VK_ESCAPE),
                                 window_->Handle()));

  panel_->ShowOnRequest(window_->Handle());
  ASSERT_TRUE(IsWindowVisible(panel_->Handle()));
  SendMessageW(panel_->Handle(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindowVisible(panel_->Handle()));
  EXPECT_TRUE(IsWindow(panel_->Handle()));
  MSG message{};
  bool quit = false;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != 0) {
    if (message.message == WM_QUIT) {
      quit = true;
      continue;
    }
    DispatchMessageW(&message);
  }
  EXPECT_FALSE(quit) << "closing the panel must not end the program";
}

TEST_F(Win32EncoderPanelTest, MakersLibraryGetsTheTraceAlone) {
  fakes::FakeCardLibrary fake;
  fake.read_card = {0, "0000010001A3F2"};
  library_ = std::make_unique<cardlib::CardLibrary>(fake.table());
  Build([](const char*) -> void* { return nullptr; });
  EXPECT_EQ(panel_->Control("CardChoice"), nullptr);
  for (std::string_view fault : {"ReadFails", "SlowMs", "NoAnswer"}) {
    EXPECT_EQ(panel_->Control(fault), nullptr) << fault;
  }
  EXPECT_NE(
      TextOf(PanelControl("LibraryLabel")).find("厂家动态库[Maker's library]"),
      std::string::npos);
  Click("Button3");
  EXPECT_NE(
      panel_->TraceText().find("    cardHexStr -> \"0000010001A3F2\" "
                               "[30 30 30 30 30 31 30 30 30 31 41 33 46 32]"),
      std::string::npos)
      << panel_->TraceText();
}

}  // namespace
