// The floor for the Windows program's start-up time and memory: a plain
// Win32 window with TForm1's frame and its 35 controls, of the same classes,
// places, texts and fonts, made from the window's description, and nothing
// else: no library, no owner-drawn buttons, no colours but the title's blue
// (which the bench watches for), no second window. Runs until it is ended.
#include <windows.h>

#include <vector>

#include "form/tform1.h"
#include "win32/form_controls.h"
#include "win32/window_class.h"

namespace {

constexpr wchar_t kWindowClass[] = L"BareTForm1";

HWND title = nullptr;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam,
                            LPARAM lparam) {
  if (message == WM_CTLCOLORSTATIC && reinterpret_cast<HWND>(lparam) == title) {
    auto* dc = reinterpret_cast<HDC>(wparam);
    SetTextColor(dc, RGB(0, 0, 0xFF));
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
  }
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/,
                   LPSTR /*command_line*/, int /*show*/) {
  win32::RegisterFaceWindowClass(kWindowClass, WindowProc);
  HWND window = win32::CreateFormWindow(kWindowClass, nullptr);
  HFONT window_font = win32::CreateFormFont(form::kTForm1.font);
  SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(window_font),
               FALSE);
  std::vector<HWND> made;
  int id = 1000;
  for (const form::Control& row : form::kTForm1Controls) {
    win32::NativeKind native = win32::NativeKindOf(row);
    // A plain push button where the program draws its own.
    if ((native.style & BS_TYPEMASK) == BS_OWNERDRAW) {
      native.style &= ~static_cast<DWORD>(BS_TYPEMASK);
    }
    HWND parent = window;
    for (std::size_t i = 0; i < made.size(); ++i) {
      if (form::kTForm1Controls[i].name == row.parent) parent = made[i];
    }
    HWND control = win32::CreateFormControl(row, native, parent, id++);
    SendMessageW(
        control, WM_SETFONT,
        reinterpret_cast<WPARAM>(win32::CreateFormFont(form::FontOf(row))),
        FALSE);
    if (made.empty()) title = control;
    made.push_back(control);
  }
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
