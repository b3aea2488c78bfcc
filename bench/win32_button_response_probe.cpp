// The Windows program's click-to-report times: each library button of the
// real TForm1 on the simulated Quabel.DLL beside this program, with the
// encoder panel attached, clicked many times. Times the click to the
// report box's activation (its showing) and to the end of the last paint
// of the box and its controls, or to the click's return for buttons that show
// no box.
//
//   win32_button_response_probe [CLICKS]
#include <windows.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "bench/response_table.h"
#include "cardlib/card_calls.h"
#include "cardlib/library_loader.h"
#include "platform/local_clock.h"
#include "platform/wide_text.h"
#include "win32/encoder_panel.h"
#include "win32/main_window.h"
#include "win32/wide.h"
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
    std::replace(seen.text.begin(), seen.text.end(), '\n', ' ');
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

class Win32Bench : public bench::ButtonClicker {
 public:
  bool Start() override {
    if (!bench::LoadSimulatorAtStart(cardlib::DefaultLibraryName(), loaded_)) {
      return false;
    }
    library_ = std::make_unique<cardlib::CardLibrary>(loaded_.library->table());
    window_ = std::make_unique<TForm1>(*library_, clock_, nullptr);
    window_->Show();
    win32::PaintPendingWindows();
    panel_ = win32::AttachEncoderPanel(*library_, *loaded_.library, clock_);
    panel_->ShowOnRequest(window_->Handle());
    SetForegroundWindow(window_->Handle());
    const DWORD thread = GetCurrentThreadId();
    cbt_hook_ = SetWindowsHookExW(WH_CBT, OnCbt, nullptr, thread);
    message_hook_ =
        SetWindowsHookExW(WH_GETMESSAGE, OnMessage, nullptr, thread);
    return cbt_hook_ != nullptr && message_hook_ != nullptr;
  }

  void Finish() override {
    UnhookWindowsHookEx(cbt_hook_);
    UnhookWindowsHookEx(message_hook_);
    panel_.reset();
    window_.reset();
    library_.reset();
    loaded_.library.reset();
  }

  void Click(const char* name, bench::Timings* timings,
             bool keep_outcome) override {
    HWND button = window_->Control(name);
    if (button == nullptr) {
      std::fprintf(stderr, "no button %s\n", name);
      std::exit(1);
    }
    seen = BoxSeen{};
    const Clock::time_point clicked = Clock::now();
    // Returns once the box, if any, has been answered.
    SendMessageW(button, BM_CLICK, 0, 0);
    const Clock::time_point returned = Clock::now();
    bench::AddClickTimes(clicked, returned, seen.shown, seen.painted, timings);
    if (keep_outcome) timings->outcome = seen.shown ? seen.text : "(no box)";
  }

  void Settle() override {
    // What the closed box and the click left: repaints, the panel's trace.
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }

 private:
  platform::LocalClock clock_;
  cardlib::LoadResult loaded_;
  std::unique_ptr<cardlib::CardLibrary> library_;
  std::unique_ptr<TForm1> window_;
  std::unique_ptr<win32::EncoderPanel> panel_;
  HHOOK cbt_hook_ = nullptr;
  HHOOK message_hook_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  Win32Bench probe;
  return bench::RunButtonProbe(probe, argc, argv, 30);
}
