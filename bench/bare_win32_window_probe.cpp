// The floor for the Windows program's start-up time and memory: the bare
// Win32 window, shown, until it is ended.
#include <windows.h>

#include "bench/bare_win32_window.h"

int WINAPI WinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/,
                   LPSTR /*command_line*/, int /*show*/) {
  const bench::BareWin32Window window;
  ShowWindow(window.Handle(), SW_SHOW);
  UpdateWindow(window.Handle());
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
