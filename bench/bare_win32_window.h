// The floor the Windows program is measured against: TForm1's frame and
// its 35 controls, of the same classes, places, texts and fonts, made with
// plain Win32 calls from the window's description (data) and none of the
// program's own window code, so whatever that code costs shows above it.
// No library, no owner-drawn buttons, no colours but the title's blue
// (which the start bench watches for), no second window.
#ifndef BENCH_BARE_WIN32_WINDOW_H_
#define BENCH_BARE_WIN32_WINDOW_H_

#include <windows.h>

#include <array>
#include <string_view>

#include "form/tform1.h"

namespace bench {

class BareWin32Window {
 public:
  // Made hidden; `on_click(name)`, when set, runs for each button clicked.
  using ClickHandler = void (*)(std::string_view name, HWND window);
  explicit BareWin32Window(ClickHandler on_click = nullptr);

  HWND Handle() const { return window_; }
  // The control of that name in the window's description, or nullptr.
  HWND Control(std::string_view name) const;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam,
                                     LPARAM lparam);

  HWND window_ = nullptr;
  std::array<HWND, form::kTForm1Controls.size()> controls_{};
  ClickHandler on_click_;
};

}  // namespace bench

#endif  // BENCH_BARE_WIN32_WINDOW_H_
