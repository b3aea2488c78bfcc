#include "win32/window_class.h"

#include <commctrl.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "panel/panel_layout.h"
#include "win32/wide.h"

namespace win32 {
namespace {

LRESULT CALLBACK ErasingWithFace(HWND window, UINT message, WPARAM wparam,
                                 LPARAM lparam, UINT_PTR /*id*/,
                                 DWORD_PTR /*data*/) {
  if (message == WM_ERASEBKGND) {
    return PaintFace(window, reinterpret_cast<HDC>(wparam));
  }
  if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(window, &ErasingWithFace, 1);
  }
  return DefSubclassProc(window, message, wparam, lparam);
}

// The window's Chinese face, "宋体", with its character set.
void SetChineseFace(LOGFONTW& font) {
  font.lfCharSet = GB2312_CHARSET;
  std::ranges::fill(font.lfFaceName, L'\0');
  Widen("宋体").copy(font.lfFaceName, LF_FACESIZE - 1);
}

}  // namespace

void RegisterFaceWindowClass(const wchar_t* name, WNDPROC procedure) {
  static const bool kCommonControls = [] {
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                  ICC_DATE_CLASSES | ICC_STANDARD_CLASSES |
                                      ICC_LISTVIEW_CLASSES | ICC_UPDOWN_CLASS};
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

void EraseWithFace(HWND group_box) {
  SetWindowSubclass(group_box, &ErasingWithFace, 1, 0);
}

HFONT CreateMessageFont() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  // The dialogs' size in the main window's Chinese face: the dialogs' own
  // face has no Chinese on an English system or in a fresh Wine prefix
  // (Tahoma there), and asked for by name and character set the system
  // finds the face, or one with those characters, wherever it draws them.
  LOGFONTW font = metrics.lfMessageFont;
  SetChineseFace(font);
  return CreateFontIndirectW(&font);
}

TEXTMETRICW FontMetrics(HWND window, HFONT font) {
  HDC dc = GetDC(window);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  return metrics;
}

HFONT CreateTraceFont() {
  LOGFONTW fixed{};
  fixed.lfHeight = -panel::kTraceFontHeight;  // character height
  fixed.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
  SetChineseFace(fixed);
  return CreateFontIndirectW(&fixed);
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

int RunMessageLoop(const std::function<bool(const MSG&)>& intercept) {
  MSG message{};
  BOOL got = FALSE;
  while ((got = GetMessageW(&message, nullptr, 0, 0)) != 0) {
    if (got == -1) return 1;
    if (intercept(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}

}  // namespace win32
