// What both of the program's windows need from the system alike: a window
// class on the button face, group boxes that paint their background, and
// a first paint before anything else.
#ifndef WIN32_WINDOW_CLASS_H_
#define WIN32_WINDOW_CLASS_H_

#include <windows.h>

namespace win32 {

// Registers `name` once per process: arrow cursor, button-face background,
// `procedure` as its window procedure; the common controls (date pickers
// included) are made ready on the way.
void RegisterFaceWindowClass(const wchar_t* name, WNDPROC procedure);

// The button class paints no background of its own, so a group box would
// show whatever lay there before: fills its client area with the button
// face. For a group box's WM_ERASEBKGND.
LRESULT PaintFace(HWND window, HDC dc);

// Paints every window of this thread that waits to be painted, and answers
// what other threads send meanwhile; clicks, keys and posted messages stay
// in the queue for the message loop.
void PaintPendingWindows();

}  // namespace win32

#endif  // WIN32_WINDOW_CLASS_H_
