// The Windows program's click-to-report times: each library button of the
// real TForm1 on the simulated Quabel.DLL beside this program, its calls
// off the window's thread and the encoder panel attached, as the program
// has them, clicked many times. Times the click to the report box's
// activation (its showing) and to the end of the last paint of the box and
// its controls, or to the click's return for buttons that show no box.
// After each click the bare Win32 window's button of the same name is
// clicked: it writes the texts the program's click just wrote into the
// same fields, shows a MessageBoxW with the text, caption and icon the
// program's box just had, and calls no library. Then where a click's time
// goes, step by step.
//
//   win32_button_response_probe [CLICKS]
#include <windows.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/bare_win32_window.h"
#include "bench/response_table.h"
#include "bench/statistics.h"
#include "cardlib/card_calls.h"
#include "cardlib/library_loader.h"
#include "form/tform1.h"
#include "platform/local_clock.h"
#include "platform/ui.h"
#include "platform/wide_text.h"
#include "win32/call_runner.h"
#include "win32/encoder_panel.h"
#include "win32/main_window.h"
#include "win32/wide.h"
#include "win32/win32_platform.h"
#include "win32/window_class.h"

namespace {

using Clock = std::chrono::steady_clock;

// What the hooks saw of the last click's box.
struct BoxSeen {
  HWND box = nullptr;
  std::optional<Clock::time_point> shown;
  std::optional<Clock::time_point> painted;
  std::string text;
};

BoxSeen seen;

bool IsMessageBox(HWND window) {
  std::array<wchar_t, 16> name{};
  GetClassNameW(window, name.data(), static_cast<int>(name.size()));
  return lstrcmpW(name.data(), L"#32770") == 0;
}

// Posted to the box after each of its paints: by the time it arrives, that
// paint is done.
constexpr UINT kCheckPainted = WM_APP + 1;
constexpr UINT kPatienceMs = 2000;

void AnswerBox() { PostMessageW(seen.box, WM_COMMAND, IDOK, 0); }

// Should the box never be seen painted, it is still answered.
void CALLBACK AnswerLateBox(HWND /*window*/, UINT /*message*/, UINT_PTR timer,
                            DWORD /*time*/) {
  KillTimer(nullptr, timer);
  if (seen.box != nullptr && !seen.painted) AnswerBox();
}

BOOL CALLBACK FindUnpainted(HWND child, LPARAM found) {
  if (GetUpdateRect(child, nullptr, FALSE) != FALSE) {
    *reinterpret_cast<bool*>(found) = true;
  }
  return TRUE;
}

bool WholeBoxPainted(HWND box) {
  bool unpainted = GetUpdateRect(box, nullptr, FALSE) != FALSE;
  EnumChildWindows(box, FindUnpainted, reinterpret_cast<LPARAM>(&unpainted));
  return !unpainted;
}

// A message box is activated once it is built and shown.
LRESULT CALLBACK OnCbt(int code, WPARAM wparam, LPARAM lparam) {
  auto* window = reinterpret_cast<HWND>(wparam);
  if (code == HCBT_ACTIVATE && !seen.shown && IsMessageBox(window)) {
    seen.shown = Clock::now();
    seen.box = window;
    seen.text =
        platform::Utf8FromWide(win32::WindowText(GetDlgItem(window, 0xFFFF)));
    std::ranges::replace(seen.text, '\n', ' ');
    SetTimer(nullptr, 0, kPatienceMs, AnswerLateBox);
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

// Every paint of the box or its controls is followed by a check; the first
// check that finds nothing left to paint marks the box painted and answers
// it with OK.
LRESULT CALLBACK OnMessage(int code, WPARAM wparam, LPARAM lparam) {
  const auto* message = reinterpret_cast<const MSG*>(lparam);
  HWND box = seen.box;
  if (code == HC_ACTION && wparam == PM_REMOVE && box != nullptr &&
      !seen.painted) {
    if (message->message == WM_PAINT &&
        (message->hwnd == box || IsChild(box, message->hwnd) != FALSE)) {
      PostMessageW(box, kCheckPainted, 0, 0);
    } else if (message->message == kCheckPainted && message->hwnd == box &&
               WholeBoxPainted(box)) {
      seen.painted = Clock::now();
      AnswerBox();
    }
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

// What the program's last click wrote into its own fields (SetWindowText,
// by control name, in order), for the bare window to write the same: for a
// button without a box, that is all the report there is.
std::map<HWND, std::string> program_field_names;
std::vector<std::pair<std::string, std::wstring>> fields_written;
std::map<std::string, std::vector<std::pair<std::string, std::wstring>>,
         std::less<>>
    fields_by_button;

LRESULT CALLBACK OnSent(int code, WPARAM wparam, LPARAM lparam) {
  const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lparam);
  if (code == HC_ACTION && sent->message == WM_SETTEXT && sent->lParam != 0) {
    const auto named = program_field_names.find(sent->hwnd);
    if (named != program_field_names.end()) {
      fields_written.emplace_back(
          named->second, reinterpret_cast<const wchar_t*>(sent->lParam));
    }
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

// What the program's last box said, for the bare window to say the same.
struct Report {
  std::wstring text;
  std::wstring caption;
  UINT icon = 0;
};
std::map<std::string, Report, std::less<>> reports_by_button;
std::string clicked_button;

// The program's own message box, noted for the button being clicked.
class NotedReportBox : public platform::ReportBox {
 public:
  void SetOwner(HWND owner) { box_.SetOwner(owner); }
  void Show(std::string_view text, std::string_view caption,
            platform::ReportIcon icon) override {
    reports_by_button[clicked_button] = {
        win32::Widen(text), win32::Widen(caption), win32::IconStyle(icon)};
    box_.Show(text, caption, icon);
  }

 private:
  win32::MessageReportBox box_;
};

void TakeWaitingMessages() {
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// Clicks the button `name` of `window`, brought to the front first (the
// program's and the bare window lie over each other), and adds the click's
// times to `timings`.
void ClickAndTime(HWND window, HWND button, const char* name,
                  bench::Timings* timings, bool keep_outcome) {
  if (button == nullptr) {
    std::fprintf(stderr, "no button %s\n", name);
    std::exit(1);
  }
  SetForegroundWindow(window);
  TakeWaitingMessages();
  seen = BoxSeen{};
  const Clock::time_point clicked = Clock::now();
  // Returns once the box, if any, has been answered.
  SendMessageW(button, BM_CLICK, 0, 0);
  const Clock::time_point returned = Clock::now();
  bench::AddClickTimes(clicked, returned, seen.shown, seen.painted, timings);
  if (keep_outcome) timings->outcome = seen.shown ? seen.text : "(no box)";
}

struct KeptRecord : cardlib::CallObserver {
  void OnCall(const cardlib::CallRecord& call) override { record = call; }
  cardlib::CallRecord record;
};

class Win32Bench : public bench::ButtonClicker {
 public:
  bool Start() override {
    if (!bench::LoadSimulatorAtStart(cardlib::DefaultLibraryName(), loaded_)) {
      return false;
    }
    library_ = std::make_unique<cardlib::CardLibrary>(loaded_.library->table());
    window_ = std::make_unique<TForm1>(*library_, clock_, reports_, nullptr);
    reports_.SetOwner(window_->Handle());
    runner_ = std::make_unique<win32::Win32CallRunner>(window_->Handle());
    library_->SetRunner(runner_.get());
    window_->Show();
    win32::PaintPendingWindows();
    panel_ = win32::AttachEncoderPanel(*library_, *loaded_.library, clock_);
    panel_->ShowOnRequest(window_->Handle());
    SetForegroundWindow(window_->Handle());
    const DWORD thread = GetCurrentThreadId();
    cbt_hook_ = SetWindowsHookExW(WH_CBT, OnCbt, nullptr, thread);
    message_hook_ =
        SetWindowsHookExW(WH_GETMESSAGE, OnMessage, nullptr, thread);
    sent_hook_ = SetWindowsHookExW(WH_CALLWNDPROC, OnSent, nullptr, thread);
    for (const form::Control& row : form::kTForm1Controls) {
      if (HWND control = window_->Control(row.name)) {
        program_field_names[control] = std::string(row.name);
      }
    }
    return cbt_hook_ != nullptr && message_hook_ != nullptr &&
           sent_hook_ != nullptr;
  }

  void Finish() override {
    UnhookWindowsHookEx(cbt_hook_);
    UnhookWindowsHookEx(message_hook_);
    UnhookWindowsHookEx(sent_hook_);
    panel_.reset();
    library_->SetRunner(nullptr);
    window_.reset();
    runner_.reset();
    library_.reset();
    loaded_.library.reset();
  }

  void Click(const char* name, bench::Timings* timings,
             bool keep_outcome) override {
    clicked_button = name;
    reports_by_button.erase(clicked_button);
    fields_written.clear();
    ClickAndTime(window_->Handle(), window_->Control(name), name, timings,
                 keep_outcome);
    fields_by_button[clicked_button] = fields_written;
  }

  // What the closed box and the click left: repaints, the panel's trace.
  void Settle() override { TakeWaitingMessages(); }

  // Where a click's time goes, step by step, each step `times` times: the
  // buzzer's call made right here, the same through the call runner (off
  // the window's thread and back), the panel noting a call, the panel
  // showing it (its trace's list and its refresh of the simulated encoder,
  // which wait until the window's thread is idle), the refresh alone, the
  // call through the runner with the panel watching, and the wait cursor
  // each click shows. Medians in milliseconds.
  void PrintSteps(int times) {
    const auto median_ms = [times](const std::function<void()>& step) {
      std::vector<double> taken;
      for (int time = 0; time < times; ++time) {
        const Clock::time_point start = Clock::now();
        step();
        taken.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - start)
                .count());
        TakeWaitingMessages();
      }
      return bench::Median(taken);
    };
    KeptRecord kept;
    library_->SetObserver(&kept);
    library_->SetRunner(nullptr);
    const double here = median_ms([this] { library_->Buzzer(1, 0); });
    library_->SetRunner(runner_.get());
    const double through_runner = median_ms([this] { library_->Buzzer(1, 0); });
    const double noted =
        median_ms([this, &kept] { panel_->OnCall(kept.record); });
    const double shown = median_ms([this, &kept] {
      panel_->OnCall(kept.record);
      panel_->ShowCallsNow();
    });
    const double refresh = median_ms([this] { panel_->RefreshSimulator(); });
    const double cursor = median_ms([] {
      SetCursor(LoadCursorW(nullptr, IDC_WAIT));
      SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    });
    library_->SetObserver(panel_.get());
    const double watched = median_ms([this] { library_->Buzzer(1, 0); });
    std::printf(
        "\nwhere a click goes (median of %d, ms): the buzzer's call %.2f, "
        "through the call runner %.2f; the panel notes a call in %.2f and "
        "shows it in %.2f when idle, of which its refresh %.2f; the call "
        "through the runner with the panel noting it %.2f; the wait cursor "
        "set and taken back %.2f\n",
        times, here, through_runner, noted, shown, refresh, watched, cursor);
  }

 private:
  platform::LocalClock clock_;
  cardlib::LoadResult loaded_;
  NotedReportBox reports_;
  std::unique_ptr<cardlib::CardLibrary> library_;
  std::unique_ptr<TForm1> window_;
  std::unique_ptr<win32::Win32CallRunner> runner_;
  std::unique_ptr<win32::EncoderPanel> panel_;
  HHOOK cbt_hook_ = nullptr;
  HHOOK message_hook_ = nullptr;
  HHOOK sent_hook_ = nullptr;
};

const bench::BareWin32Window* bare_window = nullptr;

// The bare window's buttons: the fields the program's same button wrote
// last, written alike, and the box it showed.
void ShowNotedReport(std::string_view name, HWND window) {
  if (const auto written = fields_by_button.find(name);
      written != fields_by_button.end() && bare_window != nullptr) {
    for (const auto& [field, text] : written->second) {
      if (HWND control = bare_window->Control(field)) {
        SetWindowTextW(control, text.c_str());
      }
    }
  }
  const auto noted = reports_by_button.find(name);
  if (noted == reports_by_button.end()) return;
  MessageBoxW(window, noted->second.text.c_str(), noted->second.caption.c_str(),
              MB_OK | noted->second.icon);
}

class BareBench : public bench::ButtonClicker {
 public:
  bool Start() override {
    window_.emplace(ShowNotedReport);
    bare_window = &*window_;
    ShowWindow(window_->Handle(), SW_SHOW);
    UpdateWindow(window_->Handle());
    return true;
  }
  void Finish() override { DestroyWindow(window_->Handle()); }
  void Click(const char* name, bench::Timings* timings,
             bool keep_outcome) override {
    ClickAndTime(window_->Handle(), window_->Control(name), name, timings,
                 keep_outcome);
  }
  void Settle() override { TakeWaitingMessages(); }

 private:
  std::optional<bench::BareWin32Window> window_;
};

}  // namespace

int main(int argc, char** argv) {
  const int clicks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
  Win32Bench program;
  BareBench bare;
  if (!program.Start() || !bare.Start()) return 1;
  std::map<std::string, bench::Timings> bare_results;
  const std::map<std::string, bench::Timings> results =
      bench::MeasureEveryButton(program, clicks, &bare, &bare_results);
  bare.Finish();
  bench::PrintResponseTable(results, clicks);
  std::printf("\n");
  bench::PrintBareComparison(results, bare_results, "bare Win32", clicks, 1.5);
  program.PrintSteps(clicks);
  program.Finish();
  return 0;
}
