/*
 * Builds a fixed-layout native window and its child controls from a constant description, and
 * reports clicked buttons by name. The constructor does all the building. A row's index ties the
 * parts together: it is the slot in the handle array and, offset, the control's id, which the
 * window procedure turns back into a name. That procedure finds its object through a pointer
 * stored in the window, so the object must stay at one address while the window lives.
 */
#include "bench/bare_win32_window.h"

#include <commctrl.h>

#include <iterator>

namespace bench {
namespace {

constexpr wchar_t kWindowClass[] = L"BareTForm1";
constexpr int kFirstControlId = 1000;

// UTF-8 to UTF-16 into a fixed buffer: every text of the window fits.
struct Wide {
  explicit Wide(std::string_view utf8) {
    // One element is held back for the terminator, which the call doesn't write when given an
    // explicit length. Empty text, or text over 255 units, gives length 0 and so an empty string.
    const int length = MultiByteToWideChar(
        CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text,
        static_cast<int>(std::size(text)) - 1);
    text[length] = L'\0';
  }
  wchar_t text[256];
};

HFONT MakeFont(const form::Font& font) {
  const Wide face(font.face);
  // A negative height asks for character height rather than cell height, so 16 pixels is passed as
  // -16.
  return CreateFontW(-font.pixel_height, 0, 0, 0,
                     font.bold ? FW_BOLD : FW_NORMAL, FALSE,
                     font.underline ? TRUE : FALSE, FALSE, GB2312_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_DONTCARE, face.text);
}

struct ControlClass {
  const wchar_t* name;
  DWORD style;
  DWORD ex_style;
};

ControlClass ClassOf(const form::Control& row) {
  using form::ControlKind;
  switch (row.kind) {
    case ControlKind::kLabel: {
      DWORD style = SS_NOPREFIX;
      if (row.horizontal == form::HorizontalAlignment::kCentre) {
        style |= SS_CENTER;
      } else if (row.horizontal == form::HorizontalAlignment::kRight) {
        style |= SS_RIGHT;
      } else {
        // Only left-aligned labels look at word_wrap; the centred and right-aligned styles wrap by
        // themselves.
        style |= row.word_wrap ? SS_LEFT : SS_LEFTNOWORDWRAP;
      }
      if (row.vertical == form::VerticalAlignment::kCentre) {
        style |= SS_CENTERIMAGE;
      }
      return {L"STATIC", style, 0};
    }
    case ControlKind::kGroupBox:
      return {L"BUTTON", BS_GROUPBOX, WS_EX_CONTROLPARENT};
    case ControlKind::kButton:
    case ControlKind::kBitmapButton:
      return {L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0};
    case ControlKind::kEdit:
      return row.border == form::Border::kFlat
                 ? ControlClass{L"EDIT",
                                ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER, 0}
                 : ControlClass{L"EDIT", ES_AUTOHSCROLL | WS_TABSTOP,
                                WS_EX_CLIENTEDGE};
    case ControlKind::kDatePicker:
      return {DATETIMEPICK_CLASSW, DTS_SHORTDATEFORMAT | WS_TABSTOP, 0};
    case ControlKind::kTimePicker:
      return {DATETIMEPICK_CLASSW, DTS_TIMEFORMAT | WS_TABSTOP, 0};
  }
  return {L"STATIC", 0, 0};
}

// One variable serves every group box, because they all start with the same BUTTON class
// procedure.
WNDPROC group_box_procedure = nullptr;

// A group box is the parent of its buttons: their clicks go on to the
// window.
LRESULT CALLBACK ForwardingClicks(HWND group_box, UINT message, WPARAM wparam,
                                  LPARAM lparam) {
  // wparam still carries the button's id, so the window can treat the click as its own child's.
  if (message == WM_COMMAND) {
    return SendMessageW(GetParent(group_box), message, wparam, lparam);
  }
  return CallWindowProcW(group_box_procedure, group_box, message, wparam,
                         lparam);
}

}  // namespace

BareWin32Window::BareWin32Window(ClickHandler on_click) : on_click_(on_click) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  // Registers the date and time picker class, without which creating those controls would fail.
  INITCOMMONCONTROLSEX common{sizeof common, ICC_DATE_CLASSES};
  InitCommonControlsEx(&common);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = WindowProc;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  window_class.lpszClassName = kWindowClass;
  RegisterClassExW(&window_class);

  constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
  RECT frame{0, 0, form::kTForm1.client_width, form::kTForm1.client_height};
  // Grows the client area to the outer frame, moving left and top below zero: with 3-pixel sides,
  // 0..600 would become -3..603, so the width is right minus left, 606.
  AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  const Wide caption(form::kTForm1.caption);
  // The last argument reaches WindowProc in WM_NCCREATE, before this call returns and window_ is
  // set.
  window_ = CreateWindowExW(kExStyle, kWindowClass, caption.text, kStyle,
                            work.left + (work.right - work.left - width) / 2,
                            work.top + (work.bottom - work.top - height) / 2,
                            width, height, nullptr, nullptr, instance, this);
  SendMessageW(window_, WM_SETFONT,
               reinterpret_cast<WPARAM>(MakeFont(form::kTForm1.font)), FALSE);

  for (std::size_t i = 0; i < controls_.size(); ++i) {
    const form::Control& row = form::kTForm1Controls[i];
    const ControlClass made = ClassOf(row);
    HWND parent = window_;
    // A parent must come earlier in the table, since later handles are still null. An unmatched
    // name leaves the window itself as parent.
    for (std::size_t j = 0; j < i; ++j) {
      if (form::kTForm1Controls[j].name == row.parent) parent = controls_[j];
    }
    const Wide text(row.text);
    controls_[i] = CreateWindowExW(
        made.ex_style, made.name, text.text, WS_CHILD | WS_VISIBLE | made.style,
        row.place.left, row.place.top, row.place.width, row.place.height,
        parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstControlId + i)),
        instance, nullptr);
    // Raises each control above its earlier siblings, so the later row shows where two overlap.
    SetWindowPos(controls_[i], HWND_TOP, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SendMessageW(controls_[i], WM_SETFONT,
                 reinterpret_cast<WPARAM>(MakeFont(form::FontOf(row))), FALSE);
    if (on_click_ != nullptr && row.kind == form::ControlKind::kGroupBox) {
      group_box_procedure = reinterpret_cast<WNDPROC>(
          SetWindowLongPtrW(controls_[i], GWLP_WNDPROC,
                            reinterpret_cast<LONG_PTR>(ForwardingClicks)));
    }
  }
}

HWND BareWin32Window::Control(std::string_view name) const {
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    if (form::kTForm1Controls[i].name == name) return controls_[i];
  }
  return nullptr;
}

LRESULT CALLBACK BareWin32Window::WindowProc(HWND window, UINT message,
                                             WPARAM wparam, LPARAM lparam) {
  // Messages sent before this one find a null pointer, hence the null checks below.
  if (message == WM_NCCREATE) {
    SetWindowLongPtrW(
        window, GWLP_USERDATA,
        reinterpret_cast<LONG_PTR>(
            reinterpret_cast<const CREATESTRUCTW*>(lparam)->lpCreateParams));
  }
  const auto* self = reinterpret_cast<const BareWin32Window*>(
      GetWindowLongPtrW(window, GWLP_USERDATA));
  // A label asks its direct parent for colours, so row 0 turns blue only while it sits on the
  // window itself, not in a group box. The system brush returned needs no deleting.
  if (self != nullptr && message == WM_CTLCOLORSTATIC &&
      reinterpret_cast<HWND>(lparam) == self->controls_[0]) {
    auto* dc = reinterpret_cast<HDC>(wparam);
    SetTextColor(dc, RGB(0, 0, 0xFF));
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
  }
  // A group box's buttons tell the group box, which tells this window.
  if (message == WM_COMMAND && HIWORD(wparam) == BN_CLICKED) {
    // Id 1007 gives row 7. An id below 1000 goes negative and wraps to a huge size_t, so the
    // single upper-bound test rejects it too.
    const auto id = static_cast<std::size_t>(LOWORD(wparam) - kFirstControlId);
    if (self != nullptr && self->on_click_ != nullptr &&
        id < form::kTForm1Controls.size()) {
      self->on_click_(form::kTForm1Controls[id].name, window);
      return 0;
    }
  }
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace bench
