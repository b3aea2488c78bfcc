// The encoder monitor's Win32 window, fed calls as a host reports them and
// setting faults on the real simulated encoder (Quabel.DLL of this build, a
// private one): the table's rows, the process filter, the summary, the
// selected call's lines, Save, Copy and Clear, and each encoder control
// read back through the simulator's own control functions.
#include "win32/monitor_window.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "abi/quabel_sim.h"
#include "cardlib/card_calls.h"
#include "cardlib/library_loader.h"
#include "cardlib/simulator_controls.h"
#include "monitor/call_export.h"
#include "monitor/call_history.h"
#include "monitor/call_summary.h"
#include "monitor/monitor_feed.h"
#include "monitor/monitor_texts.h"
#include "platform/local_clock.h"
#include "platform/wide_text.h"
#include "tests/fixtures/build_paths.h"
#include "tests/win32/quabel_dll_test.h"
#include "tests/win32/screen_capture.h"
#include "win32/encoder_panel.h"
#include "win32/wide.h"

namespace {

using std::chrono::milliseconds;

// Longer than anything here takes under Wine on a busy machine.
constexpr milliseconds kPatience{10000};

// Runs the window's messages on this thread until the condition holds, and gives false once
// kPatience has passed. Calls from the feed reach the table only while messages are being
// dispatched, so tests wait with this and not with a sleep.
bool PumpUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  for (;;) {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != 0) {
      // A quit message left by an earlier window must not end the waiting.
      if (message.message == WM_QUIT) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    // Asked after the queue has been emptied and before the deadline is looked at, so a condition
    // met on the last round still counts.
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    // Wakes on new input or after 20 milliseconds, whichever comes first. The time limit matters
    // for conditions that change without a message reaching this thread.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
}

std::string TextOf(HWND window) {
  return platform::Utf8FromWide(win32::WindowText(window));
}

int RowCount(HWND table) {
  return static_cast<int>(SendMessageW(table, LVM_GETITEMCOUNT, 0, 0));
}

using tests::CellText;

std::vector<std::string> ChoiceTexts(HWND choice) {
  std::vector<std::string> texts;
  const LRESULT count = SendMessageW(choice, CB_GETCOUNT, 0, 0);
  for (LRESULT row = 0; row < count; ++row) {
    // CB_GETLBTEXT is not told the size of the buffer, so it must be large enough for the longest
    // entry with its terminating zero.
    std::array<wchar_t, 256> text{};
    SendMessageW(choice, CB_GETLBTEXT, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(text.data()));
    texts.push_back(platform::Utf8FromWide(text.data()));
  }
  return texts;
}

// Reads the bytes as they are, so line ends are compared exactly. A file that could not be opened
// gives an empty string, which the callers' comparisons then reject.
std::string FileText(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The few fields in which the tests' calls differ; Served fills in the rest. With plain pointers
// to literals it can be constexpr, and the texts need no owner.
struct Call {
  std::int32_t pid;
  const char* program;
  const char* function;
  std::int32_t status;
};

desk::ServedCall Served(const Call& call) {
  desk::ServedCall served;
  served.pid = call.pid;
  served.program = call.program;
  served.function = call.function;
  served.status = call.status;
  // 09:15:42.250 UTC; the table shows local time, whose offset is whole
  // minutes.
  served.started = std::chrono::system_clock::time_point(
      std::chrono::seconds(1766740542) + milliseconds(250));
  served.duration = std::chrono::microseconds(1500);
  served.arguments = {desk::Value::Number(1)};
  return served;
}

// Puts a monitor window over the simulator that the base class loads. Calls go in through feed_,
// the window takes them in as its messages are pumped, and faults set in the window are read back
// through controls_.
class Win32MonitorWindowTest : public tests::QuabelDllTest {
 protected:
  static void SetUpTestSuite() {
    // The test's own encoder: never a desk's host that happens to run.
    _putenv_s("QUABEL_ENCODER", "private");
    // Set in the C runtime's environment and in the process's own, so that a reader through getenv
    // and one through the Windows call find the same value. Both come before the base class's
    // set-up, which needs the choice made.
    SetEnvironmentVariableW(L"QUABEL_ENCODER", L"private");
    QuabelDllTest::SetUpTestSuite();
  }

  void SetUp() override {
    // A failed ASSERT inside a helper returns from the helper alone. The wrapper ends this set-up
    // too, before controls_ is dereferenced below.
    ASSERT_NO_FATAL_FAILURE(ResetSimulator(controls_));
    window_ = std::make_unique<win32::MonitorWindow>(feed_, *controls_, "desk",
                                                     "\\\\.\\pipe\\test-place");
    window_->SetOnCalls([this] { ++on_calls_; });
    // Shown without being activated, so the tests do not take the focus from whatever the user of
    // the machine is working in.
    ShowWindow(window_->Handle(), SW_SHOWNOACTIVATE);
  }

  void TearDown() override {
    // The window was given feed_ and the controls, so it goes before the simulator is reset.
    window_.reset();
    // GoogleTest runs the tear-down even after a fatal failure in the set-up, when controls_ may
    // still be empty.
    if (controls_) controls_->Reset();
    std::error_code ignored;
    // folder_ stays empty in a test that never asked for a folder. The error_code form reports a
    // failure there instead of throwing out of the tear-down.
    std::filesystem::remove_all(folder_, ignored);
  }

  // As the host reports them, taken in when the window is woken.
  void Feed(std::initializer_list<Call> calls) {
    // The size beforehand makes the wait exact when a test feeds more than once: with 3 calls in
    // the history and 1 fed, it waits for 4.
    const std::size_t before = window_->history().size();
    for (const Call& call : calls) feed_.Served(Served(call));
    // Waits on the history and not on the table's rows, because a call that the process filter
    // hides enters the history without ever becoming a row.
    ASSERT_TRUE(PumpUntil(
        [&] { return window_->history().size() == before + calls.size(); }));
  }

  HWND Control(std::string_view name) const {
    return tests::NamedControl(*window_, name);
  }
  void Click(std::string_view name) { tests::Press(Control(name)); }

  // CB_SETCURSEL changes the choice without telling the parent; a combo box sends CBN_SELCHANGE
  // only when the user chooses. The notification is therefore sent by hand, or the window would
  // not act on the new choice.
  void Choose(std::string_view name, int row) {
    HWND choice = Control(name);
    SendMessageW(choice, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
    SendMessageW(window_->Handle(), WM_COMMAND,
                 MAKEWPARAM(GetDlgCtrlID(choice), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(choice));
  }

  // Only replaces the text. A box whose value is taken when it is left, such as SlowMs, still
  // needs its EN_KILLFOCUS.
  void Type(std::string_view name, std::string_view text) {
    SetWindowTextW(Control(name), win32::Widen(text).c_str());
  }

  // A negative row clears the selection. The list view takes the index -1 as all its items, and a
  // state of zero under the same mask removes both the selection and the focus from them.
  void SelectRow(int row) {
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = row < 0 ? 0 : LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(Control("Calls"), LVM_SETITEMSTATE,
                 static_cast<WPARAM>(row < 0 ? -1 : row),
                 reinterpret_cast<LPARAM>(&state));
  }

  // A folder of this test's own, gone after it.
  std::filesystem::path Folder() {
    // The name holds only the process id, so repeated calls give the same folder, which TearDown
    // removes.
    folder_ =
        std::filesystem::temp_directory_path() /
        ("win32_monitor_window_test-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(folder_);
    return folder_;
  }

  std::vector<std::string> PidColumn() {
    std::vector<std::string> pids;
    for (int row = 0; row < RowCount(Control("Calls")); ++row) {
      pids.push_back(CellText(Control("Calls"), row, 1));
    }
    return pids;
  }

  // Declared before window_, which is given the feed and the controls: members are destroyed in
  // reverse order, so the window never outlives them.
  monitor::MonitorFeed feed_;
  std::optional<cardlib::SimulatorControls> controls_;
  std::unique_ptr<win32::MonitorWindow> window_;
  int on_calls_ = 0;
  std::filesystem::path folder_;
};

// Two processes, one call that succeeds and one that fails: enough to tell the filter's entries,
// the failure counts and the status texts apart.
constexpr Call kDesk{4242, "my_desk", "GuestCard", 0};
constexpr Call kQuabelFails{4343, "quabel", "ReadCard",
                            QUABEL_SIM_PORT_NOT_OPEN};

TEST_F(Win32MonitorWindowTest, EachCallIsARowWithItsColumns) {
  // Served by hand and not through Feed, since Call has no field for through_spy.
  desk::ServedCall spied = Served({4242, "my_desk", "ReadCard", 0});
  spied.through_spy = true;
  Feed({kDesk, kQuabelFails});
  feed_.Served(spied);
  ASSERT_TRUE(PumpUntil([&] { return RowCount(Control("Calls")) == 3; }));
  // Three calls but two batches. Feed hands over both of its calls before it pumps, so the window
  // takes them in together, and the spied call follows on its own.
  EXPECT_EQ(on_calls_, 2) << "once per batch taken in";

  HWND table = Control("Calls");
  for (int row = 0; row < 3; ++row) {
    const std::string time = CellText(table, row, 0);
    ASSERT_EQ(time.size(), 12U) << time;
    // The first five characters are the local hour and minute, which depend on the time zone, so
    // the comparison starts at the colon before the seconds.
    EXPECT_EQ(time.substr(5), ":42.250") << "to the millisecond";
    EXPECT_EQ(CellText(table, row, 5), "1.500") << "milliseconds";
  }
  const struct {
    int row;
    std::string pid, program, function;
  } rows[] = {
      {0, "4242", "my_desk", "GuestCard"},
      {1, "4343", "quabel", "ReadCard"},
      {2, "4242", "my_desk  " + std::string(monitor::kThroughSpyShortText),
       "ReadCard"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(CellText(table, row.row, 1), row.pid);
    EXPECT_EQ(CellText(table, row.row, 2), row.program);
    EXPECT_EQ(CellText(table, row.row, 3), row.function);
  }
  // The status with the simulator's meaning of it.
  const std::optional<std::string> meaning =
      controls_->StatusMeaning("ReadCard", QUABEL_SIM_PORT_NOT_OPEN);
  // The meaning is optional and is dereferenced just below, so its absence has to end the test
  // here.
  ASSERT_TRUE(meaning.has_value());
  EXPECT_EQ(CellText(table, 1, 4),
            std::to_string(QUABEL_SIM_PORT_NOT_OPEN) + "  (" + *meaning + ")");
  // Only the number's first digit is compared for the success.
  EXPECT_EQ(CellText(table, 0, 4).substr(0, 1), "0");
}

// What the table asks the window for as the mouse rests on a row.
std::string InfoTip(HWND window, HWND table, int row) {
  // The buffer starts as zeros, so a window that writes nothing into it gives an empty tip, which
  // is what a call that did not go through the spy must have.
  std::array<wchar_t, 256> text{};
  NMLVGETINFOTIPW tip{};
  // A list view asks its parent with WM_NOTIFY, and the parent tells the sender by this header. It
  // is filled in as the table would do it, so no mouse has to rest on a row.
  tip.hdr.hwndFrom = table;
  tip.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(table));
  tip.hdr.code = LVN_GETINFOTIPW;
  tip.pszText = text.data();
  tip.cchTextMax = static_cast<int>(text.size());
  tip.iItem = row;
  SendMessageW(window, WM_NOTIFY, tip.hdr.idFrom,
               reinterpret_cast<LPARAM>(&tip));
  return platform::Utf8FromWide(text.data());
}

TEST_F(Win32MonitorWindowTest, ARowOfTheSpysTellsWhereTheCallWent) {
  desk::ServedCall spied = Served({4242, "my_desk", "ReadCard", 0});
  spied.through_spy = true;
  Feed({kDesk});
  feed_.Served(spied);
  ASSERT_TRUE(PumpUntil([&] { return RowCount(Control("Calls")) == 2; }));
  EXPECT_EQ(InfoTip(window_->Handle(), Control("Calls"), 0), "");
  EXPECT_EQ(InfoTip(window_->Handle(), Control("Calls"), 1),
            monitor::kThroughSpyText);
}

TEST_F(Win32MonitorWindowTest, TheProcessFilterShowsOneProgramsCalls) {
  Feed({kDesk, kQuabelFails, kDesk});
  // Process 4242 made two of the three calls but has one entry. The entries' rows are what Choose
  // takes: 0 for all processes, 1 for 4242 and 2 for 4343.
  EXPECT_EQ(ChoiceTexts(Control("ProcessFilter")),
            (std::vector<std::string>{std::string(monitor::kAllProcessesText),
                                      "4242  my_desk", "4343  quabel"}));
  EXPECT_EQ(PidColumn(), (std::vector<std::string>{"4242", "4343", "4242"}));

  Choose("ProcessFilter", 2);
  EXPECT_EQ(PidColumn(), std::vector<std::string>{"4343"});
  // The summary must follow the filter as the table does, so it is compared with one worked out
  // for 4343 alone from the whole history.
  EXPECT_EQ(window_->SummaryText(), monitor::SummaryText(monitor::Summarise(
                                        window_->history().Calls(), {4343})));
  // A call of another process comes in while the filter holds.
  Feed({kDesk});
  EXPECT_EQ(PidColumn(), std::vector<std::string>{"4343"});

  // Lifting the filter brings back the call that arrived while it was hidden: the history keeps
  // the calls, the filter only chooses among them.
  Choose("ProcessFilter", 0);
  EXPECT_EQ(PidColumn(),
            (std::vector<std::string>{"4242", "4343", "4242", "4242"}));
}

TEST_F(Win32MonitorWindowTest, TheSummaryCountsEveryShownCall) {
  EXPECT_EQ(window_->SummaryText(), monitor::SummaryText({}))
      << "the header alone before any call";
  Feed({kDesk, kQuabelFails, kQuabelFails});
  const std::vector<monitor::FunctionSummary> rows =
      monitor::Summarise(window_->history().Calls(), {});
  // In the library's order of its functions.
  ASSERT_EQ(rows.size(), 2U);
  // Three calls make two rows. ReadCard stands first although GuestCard was fed first, so the rows
  // do not follow the order of arrival.
  EXPECT_EQ(rows[0].function, "ReadCard");
  EXPECT_EQ(rows[0].calls, 2U);
  EXPECT_EQ(rows[0].failures, 2U);
  EXPECT_EQ(rows[1].function, "GuestCard");
  EXPECT_EQ(rows[1].failures, 0U);
  EXPECT_EQ(window_->SummaryText(), monitor::SummaryText(rows));
}

TEST_F(Win32MonitorWindowTest, TheSelectedCallsLinesShowBeneath) {
  Feed({kDesk, kQuabelFails});
  // The first row is 0, so this is the failing call of process 4343, which At(1) gives as long as
  // no filter is set.
  SelectRow(1);
  const std::string details = window_->DetailsText();
  EXPECT_EQ(details, monitor::CallAsText(window_->history().At(1)));
  // rfind from position 0 can match only at the very start, so this tests for a beginning without
  // searching the rest.
  EXPECT_EQ(details.rfind("pid 4343  quabel\n", 0), 0U) << details;
  SelectRow(-1);
  EXPECT_EQ(window_->DetailsText(), "");
}

TEST_F(Win32MonitorWindowTest, SaveWritesTextOrJsonLinesOfTheShownCalls) {
  Feed({kDesk, kQuabelFails});
  const std::filesystem::path folder = Folder();
  const struct {
    const char* name;
    monitor::ExportFormat format;
    const char* first;
  } cases[] = {
      {"calls.txt", monitor::ExportFormat::kText, "pid 4242"},
      {"calls.jsonl", monitor::ExportFormat::kJsonLines, "{\"seq\":1,"},
  };
  for (const auto& each : cases) {
    const std::filesystem::path path = folder / each.name;
    // Stands in for the file dialog, which would wait for a person. The lambda refers to this
    // round's path, so each round and each later save sets its own chooser before it clicks.
    window_->SetSavePathChooser([&] { return path.wstring(); });
    Click("SaveCalls");
    const std::string saved = FileText(path);
    EXPECT_EQ(saved,
              monitor::ExportCalls(window_->history().Calls(), {}, each.format))
        << each.name;
    // The first line's number 1 shows that the sequence starts at one and not at zero.
    EXPECT_EQ(saved.rfind(each.first, 0), 0U) << saved;
  }
  // Only what the filter shows; a cancelled dialog writes nothing.
  Choose("ProcessFilter", 2);
  const std::filesystem::path one = folder / "one.jsonl";
  window_->SetSavePathChooser([&] { return one.wstring(); });
  Click("SaveCalls");
  EXPECT_EQ(FileText(one),
            monitor::ExportCalls(window_->history().Calls(), {4343},
                                 monitor::ExportFormat::kJsonLines));
  // An empty path is how the chooser says that the dialog was cancelled.
  window_->SetSavePathChooser([] { return std::wstring(); });
  Click("SaveCalls");
  // The three are calls.txt, calls.jsonl and one.jsonl; a fourth entry would mean that the
  // cancelled save wrote something.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                          std::filesystem::directory_iterator()),
            3);
}

TEST_F(Win32MonitorWindowTest, CopyPutsTheCallsAsTextOnTheClipboard) {
  Feed({kDesk, kQuabelFails});
  Click("CopyCalls");
  ASSERT_NE(OpenClipboard(nullptr), 0);
  HANDLE data = GetClipboardData(CF_UNICODETEXT);
  ASSERT_NE(data, nullptr);
  // The memory belongs to the clipboard and may be used only while the clipboard is open, so the
  // text is copied into a string before it is unlocked and closed.
  const std::wstring copied(static_cast<const wchar_t*>(GlobalLock(data)));
  GlobalUnlock(data);
  CloseClipboard();
  // Compared in its CR LF form, the line ends that Windows programs expect in clipboard text.
  EXPECT_EQ(copied,
            win32::WithCrLf(monitor::ExportCalls(
                window_->history().Calls(), {}, monitor::ExportFormat::kText)));
}

TEST_F(Win32MonitorWindowTest, ClearEmptiesTheTableTheLinesAndTheSummary) {
  Feed({kDesk, kQuabelFails});
  SelectRow(0);
  // Makes sure that there are lines to lose; without it the check after the clear could pass on a
  // box that was empty all along.
  ASSERT_NE(window_->DetailsText(), "");
  Click("ClearCalls");
  EXPECT_EQ(RowCount(Control("Calls")), 0);
  EXPECT_TRUE(window_->history().empty());
  EXPECT_EQ(window_->DetailsText(), "");
  EXPECT_EQ(window_->SummaryText(), monitor::SummaryText({}));
  // The calls after it are numbered on.
  Feed({kDesk});
  EXPECT_EQ(RowCount(Control("Calls")), 1);
  // The two calls before the clear had the numbers 1 and 2, so the next is 3. A number thus names
  // one call for the window's whole life.
  EXPECT_EQ(window_->history().At(0).sequence, 3U);
}

TEST_F(Win32MonitorWindowTest, CallsReportedOnAnotherThreadWakeTheWindow) {
  std::thread host([this] {
    // Here the feed is filled from a thread that has no window, while this thread pumps. The
    // window may take the 50 calls in over several batches, so only the final count of rows is
    // awaited.
    for (int i = 0; i < 50; ++i) feed_.Served(Served(kDesk));
  });
  const bool all_in =
      PumpUntil([&] { return RowCount(Control("Calls")) == 50; });
  // Joined before the expectation and whatever the wait gave: a std::thread destroyed while still
  // joinable ends the whole program.
  host.join();
  EXPECT_TRUE(all_in) << RowCount(Control("Calls")) << " rows";
}

TEST_F(Win32MonitorWindowTest, TheNextCallOfAFunctionFailsAsSet) {
  // The calls go straight to the library's table and not through the window, so the fault is seen
  // where a program using the library would meet it.
  const cardlib::CardLibraryTable& table = loaded_->library->table();
  const struct {
    int function_row;  // in the library's order
    int status;
    std::function<int()> call;
  } cases[] = {
      {0, -7, [&] { return table.initializeUSB(1); }},
      {1, -21, [&] { return table.Buzzer(1, 10); }},
  };
  for (const auto& each : cases) {
    // For this box the row is the function's place in the library's order, so 0 is initializeUSB
    // and 1 is Buzzer.
    Choose("FailFunction", each.function_row);
    Type("FailStatus", std::to_string(each.status));
    Click("SetFailNext");
    EXPECT_EQ(TextOf(Control("FaultResult")), "QuabelSim_FailNext = 0");
    // The first call gives the set status and uses the fault up; the second, with the same
    // arguments, must give something else.
    EXPECT_EQ(each.call(), each.status);
    EXPECT_NE(each.call(), each.status) << "the next call only";
  }
}

TEST_F(Win32MonitorWindowTest, SlowAndNoAnswerReachTheEncoderAndComeBack) {
  // Setting the text by program does not move the focus, so the notification of leaving the box is
  // sent separately below.
  Type("SlowMs", "2500");
  // Leaving the box sets it.
  SendMessageW(window_->Handle(), WM_COMMAND,
               MAKEWPARAM(GetDlgCtrlID(Control("SlowMs")), EN_KILLFOCUS),
               reinterpret_cast<LPARAM>(Control("SlowMs")));
  EXPECT_EQ(controls_->Slow(), 2500);
  // The same click switches the fault on and then off again, so both directions are read back from
  // the simulator.
  Click("NoAnswer");
  EXPECT_TRUE(controls_->NoAnswer());
  Click("NoAnswer");
  EXPECT_FALSE(controls_->NoAnswer());

  // Another program sets them: the window shows it with its next calls.
  controls_->SetSlow(0);
  controls_->SetNoAnswer(true);
  // The changes above went past the window. Taking in a call is what makes it read the simulator's
  // settings again.
  Feed({kDesk});
  EXPECT_EQ(TextOf(Control("SlowMs")), "0");
  EXPECT_EQ(SendMessageW(Control("NoAnswer"), BM_GETCHECK, 0, 0), BST_CHECKED);
  controls_->SetNoAnswer(false);
}

TEST_F(Win32MonitorWindowTest, LayingACardByItsDataPutsItInTheField) {
  // The last card of the deck: indexes start at 0, so it is the deck's size less one.
  const std::string data = controls_->CardData(controls_->DeckSize() - 1);
  ASSERT_FALSE(data.empty());
  // The field is emptied first, so a card found there afterwards can only have come from the
  // click.
  controls_->PutCard(-1);
  // The blanks on both sides check that pasted data is trimmed before it reaches the simulator.
  Type("PutCardData", "  " + data + " ");
  Click("LayCard");
  EXPECT_EQ(TextOf(Control("FaultResult")), "QuabelSim_PutData = 0");
  // -1 means that the field is empty, and the next line uses the value as an index into the deck.
  ASSERT_NE(controls_->CardInField(), -1);
  EXPECT_EQ(controls_->CardData(controls_->CardInField()), data);
  // No call was fed in this test, so the count comes from laying the card alone, through the same
  // callback that a batch of calls uses.
  EXPECT_EQ(on_calls_, 1) << "the panel beside is refreshed";

  // Data that is no card leaves the field as it was and says why.
  Type("PutCardData", "not a card");
  Click("LayCard");
  EXPECT_EQ(TextOf(Control("FaultResult")),
            "QuabelSim_PutData = " + std::to_string(QUABEL_SIM_BAD_CARD_DATA) +
                "  (" +
                *controls_->StatusMeaning("QuabelSim_PutData",
                                          QUABEL_SIM_BAD_CARD_DATA) +
                ")");
  // The first card is still there: a refused card does not clear the field.
  EXPECT_EQ(controls_->CardData(controls_->CardInField()), data);
}

TEST_F(Win32MonitorWindowTest, TheTitleAndTheHostsPlaceNameTheDesk) {
  EXPECT_EQ(TextOf(window_->Handle()),
            std::string(monitor::kMonitorTitle) + " — desk");
  const std::string place = TextOf(Control("HostPlace"));
  // The box has two lines, the desk's name and beneath it the place where the host listens, parted
  // by the CR LF that a Win32 text box needs.
  EXPECT_EQ(place, std::string(monitor::kHostText) +
                       "desk\r\n\\\\.\\pipe\\test-place");
}

// A monitor that watches another's host says whose, from the watch's
// thread, and that none serves once it is gone.
TEST_F(Win32MonitorWindowTest, APlacePostedFromAnotherThreadIsShown) {
  for (const std::string& place : {std::string(monitor::kWatchingText) + "4242",
                                   std::string(monitor::kNoHostText)}) {
    // The thread is joined at once, while this one dispatches nothing. PostPlace must therefore
    // return without waiting for the window, or the test would hang here.
    std::thread([&] { window_->PostPlace(place); }).join();
    // Only the second line changes with the posted place; the desk's name above it stays.
    const std::string shown =
        std::string(monitor::kHostText) + "desk\r\n" + place;
    EXPECT_TRUE(PumpUntil([&] {
      return TextOf(Control("HostPlace")) == shown;
    })) << TextOf(Control("HostPlace"));
  }
}

// The Chinese of every label is drawn from the control's own face, not
// from a fallback a prefix or a system may lack: a face without the
// characters shows boxes.
TEST_F(Win32MonitorWindowTest, EveryControlsFaceHasItsChineseCharacters) {
  HDC dc = GetDC(window_->Handle());
  for (const char* name : {"ProcessFilter", "NoAnswer", "SetFailNext",
                           "LayCard", "SaveCalls", "HostPlace"}) {
    const std::wstring text = win32::WindowText(Control(name));
    std::wstring chinese;
    for (const wchar_t c : text) {
      // The main block of Chinese characters. It lies below U+10000, so each character is one
      // wchar_t and can be judged by itself. Latin letters and punctuation are left out.
      if (c >= 0x4E00 && c <= 0x9FFF) chinese += c;
    }
    // A label without such characters would pass the glyph check without testing anything.
    ASSERT_FALSE(chinese.empty()) << name;
    auto* font =
        reinterpret_cast<HFONT>(SendMessageW(Control(name), WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr) << name;
    // GetGlyphIndicesW asks the font selected into the device context, so the control's own font
    // goes in. The old one is put back before the context is released.
    HGDIOBJ old = SelectObject(dc, font);
    std::vector<WORD> glyphs(chinese.size());
    // With this flag a character that the face lacks is marked 0xFFFF. Without it, it would get
    // the face's default glyph and look present.
    ASSERT_EQ(
        GetGlyphIndicesW(dc, chinese.c_str(), static_cast<int>(chinese.size()),
                         glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS),
        chinese.size())
        << name;
    SelectObject(dc, old);
    for (const WORD glyph : glyphs) EXPECT_NE(glyph, 0xFFFF) << name;
  }
  ReleaseDC(window_->Handle(), dc);
}

// Beside the encoder panel, as the program shows them, on whatever screen
// the test runs on: on a screen of 1024 pixels or wider the panel finds
// room, every control lies whole within the window, the encoder's column
// right of the trace's. The screen is kept for a person to look at.
TEST_F(Win32MonitorWindowTest, EveryControlLiesWithinTheWindow) {
  cardlib::CardLibrary library(loaded_->library->table());
  platform::LocalClock clock;
  const std::unique_ptr<win32::EncoderPanel> panel = win32::AttachEncoderPanel(
      library, *loaded_->library, clock, window_->Handle());
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  // False means that the screen has no room for the panel. A narrow screen may give that, so the
  // panel's place is checked only when it is shown.
  const bool shown = window_->ShowPanelBeside(*panel);
  if (width >= 1024) EXPECT_TRUE(shown);
  if (shown) {
    RECT monitor{};
    RECT beside{};
    RECT both{};
    GetWindowRect(window_->Handle(), &monitor);
    GetWindowRect(panel->Handle(), &beside);
    // IntersectRect gives 0 when the two share no area. Right and bottom edges lie outside a
    // rectangle, so windows that merely touch pass.
    EXPECT_EQ(IntersectRect(&both, &monitor, &beside), 0);
  }
  Feed({kDesk, kQuabelFails, kDesk});
  SelectRow(1);
  // An empty queue, paint requests included, means that the new rows and the details have been
  // drawn before the picture is taken.
  ASSERT_TRUE(PumpUntil([&] { return GetQueueStatus(QS_ALLINPUT) == 0; }));

  RECT client{};
  GetClientRect(window_->Handle(), &client);
  // The controls' rectangles below are in screen coordinates, so the client area is brought into
  // the same ones.
  MapWindowPoints(window_->Handle(), HWND_DESKTOP,
                  reinterpret_cast<POINT*>(&client), 2);
  for (const char* name :
       {"ProcessFilter", "Calls", "CallDetails", "Summary", "SaveCalls",
        "CopyCalls", "ClearCalls", "FailFunction", "FailStatus", "SetFailNext",
        "SlowMs", "NoAnswer", "PutCardData", "LayCard", "FaultResult",
        "HostPlace"}) {
    RECT place{};
    GetWindowRect(Control(name), &place);
    RECT inside{};
    IntersectRect(&inside, &place, &client);
    // The part inside the client area equals the whole control only when nothing sticks out. The
    // sizes are checked too, since a control of no width or height would show nothing.
    EXPECT_TRUE(EqualRect(&inside, &place) != 0 && place.right > place.left &&
                place.bottom > place.top)
        << name;
  }
  RECT trace{};
  RECT faults{};
  GetWindowRect(Control("Calls"), &trace);
  GetWindowRect(Control("FailFunction"), &faults);
  // The table belongs to the trace's column and the function box to the encoder's, so one
  // comparison settles the order of the two.
  EXPECT_LT(trace.right, faults.left);

  // The screen's size is part of the name, so runs on different screens keep their pictures side
  // by side.
  tests::KeepScreenshot({0, 0, width, height},
                        std::filesystem::path(build_paths::kArtifacts) /
                            ("win32_monitor_" + std::to_string(width) + "x" +
                             std::to_string(height) + ".bmp"));
}

}  // namespace
