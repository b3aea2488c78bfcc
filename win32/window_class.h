// What both of the program's windows need from the system alike: a window
// class on the button face, group boxes that paint their background, and
// a first paint before anything else.
#ifndef WIN32_WINDOW_CLASS_H_
#define WIN32_WINDOW_CLASS_H_

#include <windows.h>

#include <functional>

namespace win32 {

// Registers `name` once per process: arrow cursor, button-face background,
// `procedure` as its window procedure; the common controls (date pickers
// included) are made ready on the way.
void RegisterFaceWindowClass(const wchar_t* name, WNDPROC procedure);

// The window procedure of a window made by an object of class `Owner`,
// which passes itself as CreateWindowExW's last argument: hands each
// message to `Owner::*handle` once the object holds its window, to
// DefWindowProcW before then and after the object let go of it (set
// GWLP_USERDATA to 0).
template <typename Owner, LRESULT (Owner::*handle)(UINT, WPARAM, LPARAM)>
LRESULT CALLBACK ObjectWindowProc(HWND window, UINT message, WPARAM wparam,
                                  LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* owner =
      reinterpret_cast<Owner*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (owner == nullptr || owner->Handle() != window) {
    return DefWindowProcW(window, message, wparam, lparam);
  }
  return (owner->*handle)(message, wparam, lparam);
}

// The button class paints no background of its own, so a group box would
// show whatever lay there before: fills its client area with the button
// face. For a group box's WM_ERASEBKGND.
LRESULT PaintFace(HWND window, HDC dc);
// Makes `group_box` erase its background with PaintFace, for as long as it
// lives.
void EraseWithFace(HWND group_box);

// The dialogs' size in the window's Chinese face, which has the labels'
// characters wherever the dialogs' own face lacks them; the caller deletes
// it.
HFONT CreateMessageFont();
// A fixed face for traces, which keeps hexadecimal bytes in columns (the
// Chinese system face has half-width Latin letters); the caller deletes it.
HFONT CreateTraceFont();

// How `font` measures as `window` draws it.
TEXTMETRICW FontMetrics(HWND window, HFONT font);

// Paints every window of this thread that waits to be painted, and answers
// what other threads send meanwhile; clicks, keys and posted messages stay
// in the queue for the message loop.
void PaintPendingWindows();

// Takes this thread's messages until WM_QUIT: 0 then, or 1 where taking a
// message fails. `intercept` sees each message first and keeps from
// dispatch those it handled (a key the window acts on itself, F12).
int RunMessageLoop(const std::function<bool(const MSG&)>& intercept);

}  // namespace win32

#endif  // WIN32_WINDOW_CLASS_H_
