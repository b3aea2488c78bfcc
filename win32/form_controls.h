// TForm1's frame and controls as Win32 makes them from the window's
// description: the window class and style of each kind of control, its
// fonts, and the centred dialog frame. The program's main window and the
// start-up bench's bare window are both built from these.
#ifndef WIN32_FORM_CONTROLS_H_
#define WIN32_FORM_CONTROLS_H_

#include <windows.h>

#include "form/tform1.h"

namespace win32 {

// The window class and style of a control.
struct NativeKind {
  const wchar_t* window_class;
  DWORD style;
  DWORD ex_style;
};

// As the toolkit the window was designed with created a control like `row`.
NativeKind NativeKindOf(const form::Control& row);

// `font` as GDI draws it, in the GB2312 character set; the caller deletes
// it.
HFONT CreateFormFont(const form::Font& font);

// TForm1's window of class `window_class`, hidden: a dialog frame with
// caption and close box around the described client size, centred in the
// work area.
HWND CreateFormWindow(const wchar_t* window_class, HWND owner);

// The control of `row`, visible, in `parent` with `id`, above the controls
// made before it.
HWND CreateFormControl(const form::Control& row, const NativeKind& native,
                       HWND parent, int id);

}  // namespace win32

#endif  // WIN32_FORM_CONTROLS_H_
