// The Win32 window on a slow and on a silent simulated encoder (Quabel.DLL
// beside the test), with library calls off the window's thread as the
// program makes them: the window stays drawn and answers the system while
// a call runs, holds the operator's clicks and keys, says which call has
// not answered after two seconds, goes on exactly as without the fault
// once the call answers, and ends the program at once when closed during
// a call that hangs.
#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cardlib/card_calls.h"
#include "cardlib/library_loader.h"
#include "cardlib/simulator_controls.h"
#include "platform/local_clock.h"
#include "platform/wide_text.h"
#include "tests/fixtures/build_paths.h"
#include "tests/fixtures/recording_observer.h"
#include "tests/fixtures/recording_ui.h"
#include "tests/win32/quabel_dll_test.h"
#include "tests/win32/screen_capture.h"
#include "win32/call_runner.h"
#include "win32/encoder_panel.h"
#include "win32/main_window.h"
#include "win32/wide.h"

namespace {

using namespace std::chrono_literals;
using Handler = form::Handler;
using tests::KeepScreenshot;
using tests::OnScreen;

// Handles this thread's messages until `done` or `patience` runs out.
bool PumpUntil(const std::function<bool()>& done,
               std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
}

constexpr std::uint32_t kMagentaPixel = 0x00FF00FF;

// A plain magenta window over `area`, on top of everything.
HWND Cover(const RECT& area) {
  static const ATOM kClass = [] {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.hbrBackground = CreateSolidBrush(RGB(255, 0, 255));
    window_class.lpszClassName = L"SlowEncoderTestCover";
    return RegisterClassW(&window_class);
  }();
  return CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE,
                         MAKEINTATOM(kClass), L"", WS_POPUP | WS_VISIBLE,
                         area.left, area.top, area.right - area.left,
                         area.bottom - area.top, nullptr, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

BOOL CALLBACK FindNote(HWND child, LPARAM found) {
  if (win32::WindowText(child).find(L"未应答") != std::wstring::npos) {
    *reinterpret_cast<HWND*>(found) = child;
    return FALSE;
  }
  return TRUE;
}

// The one thing a thread timer's callback runs, inside the runner's loop.
std::function<void()>* g_during = nullptr;

void CALLBACK RunDuring(HWND /*window*/, UINT /*message*/, UINT_PTR id,
                        DWORD /*time*/) {
  KillTimer(nullptr, id);
  if (g_during != nullptr) (*g_during)();
}

// What runs once the messages posted before it have been taken: a thread's
// timer comes only when no posted message waits.
std::function<void()> g_after_posted;

void CALLBACK RunAfterPosted(HWND /*window*/, UINT /*message*/, UINT_PTR id,
                             DWORD /*time*/) {
  KillTimer(nullptr, id);
  if (g_after_posted) std::exchange(g_after_posted, nullptr)();
}

void AfterPostedMessages(std::function<void()> then) {
  g_after_posted = std::move(then);
  SetTimer(nullptr, 0, 10, RunAfterPosted);
}

// A slow encoder's answer time that no check waits as long for.
constexpr int kSlowerThanTheChecks = 10 * 60 * 1000;

// The seconds the note says the call has waited; none when the note is not
// the one for GetDLLVersion.
std::optional<int> NotedSeconds(const std::wstring& note) {
  const std::wstring::size_type at = note.find(L"已等 ");
  if (at == std::wstring::npos) return std::nullopt;
  const int seconds = _wtoi(note.c_str() + at + 3);
  const std::string count = std::to_string(seconds);
  if (note != win32::Widen("GetDLLVersion 未应答，已等 " + count +
                           " 秒[No answer for " + count + " s]")) {
    return std::nullopt;
  }
  return seconds;
}

class Win32SlowEncoderTest : public tests::QuabelDllTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ResetSimulator(controls_));
    const cardlib::LoadedLibrary& bound = *loaded_->library;
    library_ = std::make_unique<cardlib::CardLibrary>(bound.table());
    window_ = std::make_unique<TForm1>(*library_, clock_, reports_, nullptr);
    runner_ = std::make_unique<win32::Win32CallRunner>(window_->Handle());
    library_->SetRunner(runner_.get());
    library_->SetObserver(&calls_);
    window_->Show();
    SetForegroundWindow(window_->Handle());
    ASSERT_TRUE(
        PumpUntil([&] { return IsWindowVisible(window_->Handle()); }, 5s));
    // The boxes without a fault.
    window_->OnClick(Handler::kButton1Click);
    window_->OnClick(Handler::kBitBtn3Click);
    window_->OnClick(Handler::kBitBtn6Click);
    ASSERT_EQ(log_.reports.size(), 3u);
    read_report_ = log_.reports[1];
    version_report_ = log_.reports[2];
    log_.reports.clear();
  }

  void TearDown() override {
    library_->SetObserver(nullptr);
    library_->SetRunner(nullptr);
    runner_.reset();
    window_.reset();
    PumpUntil([] { return true; }, 0ms);
  }

  // Runs `handler` with `during` run while its library call is under way.
  void ClickWhile(Handler handler, std::function<void()> during) {
    g_during = &during;
    SetTimer(nullptr, 0, 10, RunDuring);
    window_->OnClick(handler);
    g_during = nullptr;
  }

  std::wstring Note() const {
    HWND note = nullptr;
    EnumChildWindows(window_->Handle(), FindNote,
                     reinterpret_cast<LPARAM>(&note));
    return note != nullptr ? win32::WindowText(note) : std::wstring();
  }

  int CallsOf(const char* function) const {
    int count = 0;
    for (const cardlib::CallRecord& record : calls_.records) {
      count += record.function == function ? 1 : 0;
    }
    return count;
  }

  std::optional<cardlib::SimulatorControls> controls_;
  platform::LocalClock clock_;
  fakes::EventLog log_;
  fakes::RecordingReportBox reports_{log_};
  std::unique_ptr<cardlib::CardLibrary> library_;
  std::unique_ptr<TForm1> window_;
  std::unique_ptr<win32::Win32CallRunner> runner_;
  fakes::RecordingObserver calls_;
  fakes::Report read_report_;
  fakes::Report version_report_;
};

TEST_F(Win32SlowEncoderTest, SlowCallKeepsTheWindowDrawnAndTakesNoInput) {
  // Slower than every check below may wait, however loaded the machine:
  // the test ends the slow call itself once it has looked.
  controls_->SetSlow(kSlowerThanTheChecks);
  // The two group boxes' rows down to the note's strip. Above them the
  // port button shows the focus, which leaves with the activation that the
  // cover may take.
  POINT origin{0, 0};
  ClientToScreen(window_->Handle(), &origin);
  const RECT area{origin.x, origin.y + 128,
                  origin.x + form::kTForm1.client_width, origin.y + 370};
  const std::vector<std::uint32_t> drawn = OnScreen(area);
  const std::wstring co_id = win32::WindowText(window_->Control("edt_coID"));
  bool covered = false;
  bool redrawn = false;
  ClickWhile(Handler::kBitBtn3Click, [&] {
    HWND cover = Cover(area);
    covered = PumpUntil(
        [&] {
          const std::vector<std::uint32_t> now = OnScreen(area);
          return (now[now.size() / 2] & 0xFFFFFF) == kMagentaPixel;
        },
        30s);
    DestroyWindow(cover);
    redrawn = PumpUntil([&] { return OnScreen(area) == drawn; }, 30s);
    if (!redrawn) {
      const std::vector<std::uint32_t> now = OnScreen(area);
      int differing = 0;
      for (std::size_t i = 0; i < now.size(); ++i) {
        differing += now[i] != drawn[i] ? 1 : 0;
      }
      ADD_FAILURE() << differing << " pixels of " << now.size()
                    << " differ from the window before the call";
    }
    redrawn = redrawn && log_.reports.empty();
    // The operator's click on another button and keys into an edit box,
    // as the system queues them.
    HWND buzzer = window_->Control("BitBtn1");
    PostMessageW(buzzer, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    PostMessageW(buzzer, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    HWND edit = window_->Control("edt_coID");
    PostMessageW(edit, WM_KEYDOWN, '9', 0);
    PostMessageW(edit, WM_CHAR, L'9', 0);
    PostMessageW(edit, WM_KEYUP, '9', 0);
    // The call answers once the runner's loop has taken that input.
    AfterPostedMessages([this] { controls_->SetSlow(0); });
  });
  EXPECT_TRUE(covered);
  EXPECT_TRUE(redrawn);
  ASSERT_EQ(log_.reports.size(), 1u);
  EXPECT_EQ(log_.reports[0], read_report_);
  EXPECT_EQ(win32::WindowText(window_->Control("edt_coID")), co_id);
  // Whatever was held back is gone with the call, not handled after it.
  PumpUntil([] { return false; }, 200ms);
  EXPECT_EQ(win32::WindowText(window_->Control("edt_coID")), co_id);
  EXPECT_EQ(log_.reports.size(), 1u);
  EXPECT_EQ(CallsOf("ReadCard"), 2);
  EXPECT_EQ(CallsOf("Buzzer"), 0);
}

TEST_F(Win32SlowEncoderTest, UnansweredCallIsNotedAndTheWindowKeepsAnswering) {
  controls_->SetNoAnswer(true);
  HWND main = window_->Handle();
  std::wstring first_note;
  std::wstring later_note;
  std::atomic<bool> watching{true};
  std::atomic<bool> watched{false};
  std::atomic<int> answered_pings{0};
  std::atomic<int> unanswered_pings{0};
  std::atomic<bool> not_responding{false};
  // Another thread asks as the system does whether the window still takes
  // its messages, all through the call.
  std::thread watcher([&] {
    while (watching) {
      // A window that takes its messages answers at once; the limit only
      // ends the wait on one that never would, so a loaded machine's late
      // answer still counts as one.
      DWORD_PTR result = 0;
      if (SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 20000,
                              &result) == 0) {
        ++unanswered_pings;
      } else {
        ++answered_pings;
      }
      // Read without a message, which a hung window would never answer.
      std::array<wchar_t, 256> title{};
      InternalGetWindowText(main, title.data(), static_cast<int>(title.size()));
      if (IsHungAppWindow(main) ||
          std::wstring(title.data()).find(L"Not Responding") !=
              std::wstring::npos) {
        not_responding = true;
      }
      std::this_thread::sleep_for(100ms);
    }
    watched = true;
  });
  ClickWhile(Handler::kBitBtn6Click, [&] {
    PumpUntil([&] { return !Note().empty(); }, 60s);
    first_note = Note();
    // Past the five seconds after which Windows calls a window hung.
    PumpUntil([&] { return NotedSeconds(Note()).value_or(0) >= 10; }, 60s);
    later_note = Note();
    RECT shown{};
    GetWindowRect(main, &shown);
    KeepScreenshot(shown, std::filesystem::path(build_paths::kArtifacts) /
                              "win32_unanswered_call.bmp");
    // The watcher's last question is answered before the call is let go.
    watching = false;
    PumpUntil([&] { return watched.load(); }, 10s);
    controls_->SetNoAnswer(false);
  });
  watcher.join();
  // Whole seconds from two on, counting up; a loaded machine may skip one.
  const std::optional<int> first = NotedSeconds(first_note);
  const std::optional<int> later = NotedSeconds(later_note);
  ASSERT_TRUE(first.has_value()) << platform::Utf8FromWide(first_note);
  ASSERT_TRUE(later.has_value()) << platform::Utf8FromWide(later_note);
  EXPECT_GE(*first, 2);
  EXPECT_GE(*later, 10);
  EXPECT_GT(answered_pings, 0);
  EXPECT_EQ(unanswered_pings, 0);
  EXPECT_FALSE(not_responding);
  ASSERT_EQ(log_.reports.size(), 1u);
  EXPECT_EQ(log_.reports[0], version_report_);
  EXPECT_EQ(Note(), L"");
}

// The panel's trace shows the hung call as running, and the panel's own
// controls still work meanwhile: the operator clears "no answer" there, and
// the call answers.
TEST_F(Win32SlowEncoderTest,
       PanelShowsTheHungCallAndClearingNoAnswerThereEndsIt) {
  std::unique_ptr<win32::EncoderPanel> panel =
      win32::AttachEncoderPanel(*library_, *loaded_->library, clock_);
  panel->ShowOnRequest(window_->Handle());
  HWND no_answer = panel->Control("NoAnswer");
  ASSERT_NE(no_answer, nullptr);
  SendMessageW(no_answer, BM_CLICK, 0, 0);
  ASSERT_TRUE(controls_->NoAnswer());
  SetForegroundWindow(window_->Handle());

  std::string running_line;
  std::atomic<bool> answered{false};
  std::atomic<bool> let_go_by_the_test{false};
  // Were the click held, the call is let go after a while, so the test
  // ends with a failure rather than never.
  std::thread rescue([&] {
    for (int tenth = 0; tenth < 300 && !answered; ++tenth) {
      std::this_thread::sleep_for(100ms);
    }
    if (!answered) {
      let_go_by_the_test = true;
      controls_->SetNoAnswer(false);
    }
  });
  ClickWhile(Handler::kBitBtn6Click, [&] {
    PumpUntil(
        [&] { return panel->TraceText().find("running") != std::string::npos; },
        10s);
    const std::string trace = panel->TraceText();
    running_line = trace.substr(trace.rfind('\n') + 1);
    // The operator's click on the box, as the system queues it: the
    // runner's loop takes it from here.
    PostMessageW(no_answer, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    PostMessageW(no_answer, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  });
  answered = true;
  rescue.join();
  EXPECT_FALSE(let_go_by_the_test);
  EXPECT_NE(running_line.find("  GetDLLVersion  running: no answer for "),
            std::string::npos)
      << running_line;
  EXPECT_FALSE(controls_->NoAnswer());
  EXPECT_EQ(SendMessageW(no_answer, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  ASSERT_EQ(log_.reports.size(), 1u);
  EXPECT_EQ(log_.reports[0], version_report_);
  const std::string trace = panel->TraceText();
  EXPECT_EQ(trace.find("running"), std::string::npos) << trace;
  EXPECT_NE(trace.find("  GetDLLVersion = 0"), std::string::npos) << trace;
}

TEST_F(Win32SlowEncoderTest, ClosingDuringAHungCallEndsTheProgramAtOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        controls_->SetNoAnswer(true);
        ClickWhile(Handler::kBitBtn6Click, [&] {
          PumpUntil([&] { return !Note().empty(); }, 60s);
          PostMessageW(window_->Handle(), WM_CLOSE, 0, 0);
        });
        std::exit(1);  // closing did not end the program
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
