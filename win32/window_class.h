// What both of the program's windows need from the system alike: a window
// class on the button face, and group boxes that paint their background.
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

}  // namespace win32

#endif  // WIN32_WINDOW_CLASS_H_
