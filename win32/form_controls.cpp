#include "win32/form_controls.h"

#include <commctrl.h>

#include <string>

#include "win32/wide.h"

namespace win32 {

NativeKind NativeKindOf(const form::Control& row) {
  using form::ControlKind;
  switch (row.kind) {
    case ControlKind::kLabel: {
      DWORD style = SS_NOPREFIX;
      switch (row.horizontal) {
        case form::HorizontalAlignment::kLeft:
          style |= row.word_wrap ? SS_LEFT : SS_LEFTNOWORDWRAP;
          break;
        case form::HorizontalAlignment::kCentre:
          style |= SS_CENTER;
          break;
        case form::HorizontalAlignment::kRight:
          style |= SS_RIGHT;
          break;
      }
      // Vertical centring holds one line only, which is what such labels
      // carry.
      if (row.vertical == form::VerticalAlignment::kCentre) {
        style |= SS_CENTERIMAGE;
      }
      return {L"STATIC", style, 0};
    }
    case ControlKind::kGroupBox:
      return {L"BUTTON", BS_GROUPBOX, WS_EX_CONTROLPARENT};
    case ControlKind::kButton:
    case ControlKind::kBitmapButton:
      // Drawn by the window: a push button cannot otherwise take the text
      // colour of its row.
      return {L"BUTTON", BS_OWNERDRAW | WS_TABSTOP, 0};
    case ControlKind::kEdit:
      if (row.border == form::Border::kFlat) {
        return {L"EDIT", ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER, 0};
      }
      return {L"EDIT", ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE};
    case ControlKind::kDatePicker:
      return {DATETIMEPICK_CLASSW, DTS_SHORTDATEFORMAT | WS_TABSTOP, 0};
    case ControlKind::kTimePicker:
      return {DATETIMEPICK_CLASSW, DTS_TIMEFORMAT | WS_TABSTOP, 0};
  }
  return {L"STATIC", 0, 0};
}

HFONT CreateFormFont(const form::Font& font) {
  const std::wstring face = Widen(font.face);
  // A negative height asks for the character height, not the cell's.
  return CreateFontW(-font.pixel_height, 0, 0, 0,
                     font.bold ? FW_BOLD : FW_NORMAL, FALSE,
                     font.underline ? TRUE : FALSE, FALSE, GB2312_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_DONTCARE, face.c_str());
}

HWND CreateFormWindow(const wchar_t* window_class, HWND owner) {
  // A dialog frame: caption and close box, no minimise or maximise box,
  // fixed size.
  constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
  RECT frame{0, 0, form::kTForm1.client_width, form::kTForm1.client_height};
  AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  // The frame as a whole is centred in the screen's work area.
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int left = work.left + ((work.right - work.left) - width) / 2;
  const int top = work.top + ((work.bottom - work.top) - height) / 2;
  const std::wstring caption = Widen(form::kTForm1.caption);
  return CreateWindowExW(kExStyle, window_class, caption.c_str(), kStyle, left,
                         top, width, height, owner, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

HWND CreateFormControl(const form::Control& row, const NativeKind& native,
                       HWND parent, int id) {
  const std::wstring text = Widen(row.text);
  HWND control =
      CreateWindowExW(native.ex_style, native.window_class, text.c_str(),
                      WS_CHILD | WS_VISIBLE | native.style, row.place.left,
                      row.place.top, row.place.width, row.place.height, parent,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                      GetModuleHandleW(nullptr), nullptr);
  // A later control lies above an earlier one where they overlap.
  SetWindowPos(control, HWND_TOP, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return control;
}

}  // namespace win32
