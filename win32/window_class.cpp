#include "win32/window_class.h"

#include <commctrl.h>

namespace win32 {

void RegisterFaceWindowClass(const wchar_t* name, WNDPROC procedure) {
  static const bool kCommonControls = [] {
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                  ICC_DATE_CLASSES | ICC_STANDARD_CLASSES};
    return InitCommonControlsEx(&controls) != FALSE;
  }();
  (void)kCommonControls;
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  // Already registered: nothing to do.
  if (GetClassInfoExW(GetModuleHandleW(nullptr), name, &window_class) != 0) {
    return;
  }
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  window_class.lpszClassName = name;
  RegisterClassExW(&window_class);
}

LRESULT PaintFace(HWND window, HDC dc) {
  RECT rect{};
  GetClientRect(window, &rect);
  FillRect(dc, &rect, GetSysColorBrush(COLOR_BTNFACE));
  return TRUE;
}

void PaintPendingWindows() {
  // WM_PAINT stays queued until the window validates itself; every window
  // here does, but a bound keeps a faulty one from holding the start.
  constexpr int kMostMessages = 10000;
  MSG message{};
  for (int handled = 0;
       handled < kMostMessages &&
       PeekMessageW(&message, nullptr, 0, 0,
                    PM_REMOVE | PM_QS_PAINT | PM_QS_SENDMESSAGE) != FALSE;
       ++handled) {
    DispatchMessageW(&message);
  }
}

}  // namespace win32
