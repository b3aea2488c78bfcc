/*
 * Builds the main window from the static table of controls, then routes what its controls send
 * back into the inherited wiring. The constructor makes the frame, attaches this object to it, and
 * creates one entry in controls_ per table row; later messages find their entry by window handle,
 * while the wiring's calls find it by name. Clicks leave through OnClick, and the wiring reads and
 * writes boxes and pickers through the overrides at the end. Show comes after construction, and
 * HandleTabKey has to see a key message before it is dispatched. Fonts and brushes live until the
 * windows using them are gone.
 */
#include "win32/main_window.h"

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <utility>

#include "platform/gb2312.h"
#include "platform/system_time.h"
#include "platform/wide_text.h"
#include "win32/form_controls.h"
#include "win32/wide.h"
#include "win32/window_class.h"

namespace {

using win32::Widen;

constexpr wchar_t kWindowClass[] = L"TForm1";
// Ids count up from here in table order. They only tell siblings apart: the message handlers
// identify a control by its handle.
constexpr int kFirstControlId = 1000;

// The description holds red in the high byte, while a COLORREF holds it in the low one: 0xFF8000
// becomes RGB(255, 128, 0), which is 0x000080FF.
COLORREF ToColorRef(std::uint32_t rgb) {
  return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// The pickers are created without DTS_SHOWNONE, so they have no "no date" state and the message's
// result needs no check.
SYSTEMTIME PickerTime(HWND picker) {
  SYSTEMTIME time{};
  SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&time));
  return time;
}

void SetPickerTime(HWND picker, const SYSTEMTIME& time) {
  SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID,
               reinterpret_cast<LPARAM>(&time));
}

// Compared without regard to case, because the system reports the edit class as "Edit" while the
// callers write "EDIT". A null window leaves the buffer empty and so matches no real class name.
bool IsWindowOfClass(HWND window, const wchar_t* name) {
  std::array<wchar_t, 64> buffer{};
  GetClassNameW(window, buffer.data(), static_cast<int>(buffer.size()));
  return lstrcmpiW(buffer.data(), name) == 0;
}

}  // namespace

// The base class is constructed before own_reports_ and cursor_, so during its construction it can
// hold references to them but must not use them.
TForm1::TForm1(cardlib::CardLibrary& library, const platform::Clock& clock,
               HWND owner)
    : TForm1(library, clock, own_reports_, owner) {}

TForm1::TForm1(cardlib::CardLibrary& library, const platform::Clock& clock,
               platform::ReportBox& reports, HWND owner)
    : cards::TForm1Wiring(library, reports, cursor_, clock),
      clock_(clock),
      face_brush_(GetSysColorBrush(COLOR_BTNFACE)) {
  // The class starts with DefWindowProcW, which handles the messages sent during creation, when no
  // object is attached yet.
  win32::RegisterFaceWindowClass(kWindowClass, DefWindowProcW);
  handle_ = win32::CreateFormWindow(kWindowClass, owner);
  // The object pointer goes in before the procedure is swapped, so WindowProc finds it from its
  // first message on.
  SetWindowLongPtrW(handle_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(handle_, GWLP_WNDPROC,
                    reinterpret_cast<LONG_PTR>(&TForm1::WindowProc));
  own_reports_.SetOwner(handle_);
  SendMessageW(handle_, WM_SETFONT,
               reinterpret_cast<WPARAM>(FontFor(form::kTForm1.font)), FALSE);
  CreateControls();
}

// After a normal close handle_ is already null and only the GDI objects remain to be freed.
// Otherwise the user data is cleared first, so that WM_DESTROY goes to DefWindowProcW and does not
// post a quit message. Fonts and brushes are deleted after the windows that use them; face_brush_
// is a system brush and is not ours to delete.
TForm1::~TForm1() {
  if (handle_ != nullptr) {
    SetWindowLongPtrW(handle_, GWLP_USERDATA, 0);
    DestroyWindow(handle_);
  }
  for (const Built& built : controls_) {
    if (built.background != nullptr) DeleteObject(built.background);
  }
  for (const auto& [key, font] : fonts_) DeleteObject(font);
}

// Makes the controls in table order. A group box must stand before its children in the table: Find
// sees only what has been built so far, and a parent not found puts the child directly on the main
// window.
void TForm1::CreateControls() {
  controls_.reserve(form::kTForm1Controls.size());
  int id = kFirstControlId;
  for (const form::Control& row : form::kTForm1Controls) {
    const win32::NativeKind native = win32::NativeKindOf(row);
    const Built* parent = row.parent.empty() ? nullptr : Find(row.parent);
    HWND parent_handle = parent == nullptr ? handle_ : parent->handle;
    HWND control = win32::CreateFormControl(row, native, parent_handle, id++);
    Built built;
    // Points into the static table, so it stays valid for the window's life.
    built.row = &row;
    built.handle = control;
    built.font = FontFor(form::FontOf(row));
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(built.font),
                 FALSE);
    if (row.background.source == form::ColourSource::kRgb) {
      built.background = CreateSolidBrush(ToColorRef(row.background.rgb));
    }
    // A group box is the parent of its controls, as in the window's
    // design; what they tell their parent is meant for this window.
    if (row.kind == form::ControlKind::kGroupBox) {
      SetWindowSubclass(control, &TForm1::ForwardingProc, 1,
                        reinterpret_cast<DWORD_PTR>(this));
    }
    if (row.kind == form::ControlKind::kEdit) {
      // The text the box is created with counts as accepted, so a refused first change has
      // something to go back to.
      built.accepted_text = Widen(row.text);
    }
    if (row.kind == form::ControlKind::kDatePicker) {
      // GDTR_MAX makes the control read only the second element, so the first stays zero and there
      // is no lower limit. The limit is set to the last second of the day so that the whole latest
      // date can be chosen.
      std::array<SYSTEMTIME, 2> range{};
      range[1].wYear = static_cast<WORD>(row.latest_date.year);
      range[1].wMonth = static_cast<WORD>(row.latest_date.month);
      range[1].wDay = static_cast<WORD>(row.latest_date.day);
      range[1].wHour = 23;
      range[1].wMinute = 59;
      range[1].wSecond = 59;
      SendMessageW(control, DTM_SETRANGE, GDTR_MAX,
                   reinterpret_cast<LPARAM>(range.data()));
      SetPickerTime(control, platform::ToSystemTime(clock_.Now()));
    }
    if (row.kind == form::ControlKind::kTimePicker) {
      const std::wstring format = Widen(row.format);
      SendMessageW(control, DTM_SETFORMATW, 0,
                   reinterpret_cast<LPARAM>(format.c_str()));
      // A time picker still carries a full date. Today's is used with the row's time, so a row of
      // 08:30:00 starts as today at 08:30:00.000.
      platform::LocalDateTime start = clock_.Now();
      start.hour = row.time_of_day.hour;
      start.minute = row.time_of_day.minute;
      start.second = row.time_of_day.second;
      start.millisecond = 0;
      SetPickerTime(control, platform::ToSystemTime(start));
    }
    // Until this point Find does not know the control, so a notification sent while it is being
    // set up falls through to the default handling.
    controls_.push_back(std::move(built));
  }
}

// Controls with the same face, height, weight and underline share one font, so the destructor
// deletes each just once. A bold, underlined face of height 16 has the key "face/16bu". The cache
// keeps ownership; callers must not delete the result.
HFONT TForm1::FontFor(const form::Font& font) {
  std::wstring key = Widen(font.face);
  key += L'/' + std::to_wstring(font.pixel_height) + (font.bold ? L"b" : L"") +
         (font.underline ? L"u" : L"");
  auto found = fonts_.find(key);
  if (found != fonts_.end()) return found->second;
  HFONT created = win32::CreateFormFont(font);
  fonts_.emplace(std::move(key), created);
  return created;
}

HWND TForm1::Control(std::string_view name) const {
  const Built* built = Find(name);
  return built == nullptr ? nullptr : built->handle;
}

const TForm1::Built* TForm1::Find(std::string_view name) const {
  for (const Built& built : controls_) {
    if (built.row->name == name) return &built;
  }
  return nullptr;
}

TForm1::Built* TForm1::Find(HWND handle) {
  for (Built& built : controls_) {
    if (built.handle == handle) return &built;
  }
  return nullptr;
}

void TForm1::Show() {
  // As in the design's toolkit, FormShow runs before the window shows, so
  // the first paint already carries what it sets.
  if (!shown_before_) {
    shown_before_ = true;
    FormShow();
  }
  // Focused while still hidden, the first button wears its focus outline in
  // the first paint instead of being drawn once more on top of it.
  HWND first = Control(form::TabOrder().front());
  if (first != nullptr) SetFocus(first);
  ShowWindow(handle_, SW_SHOW);
  // Showing activates the window, which can move the focus to the frame. It is put back only if it
  // moved, to spare the button a second drawing.
  if (first != nullptr && GetFocus() != first) SetFocus(first);
  UpdateWindow(handle_);
}

// Moves the focus itself, in place of the dialog manager. Keys aimed at other windows, or arriving
// after this one has closed, are left to the caller.
bool TForm1::HandleTabKey(const MSG& message) {
  if (message.message != WM_KEYDOWN || message.wParam != VK_TAB ||
      handle_ == nullptr ||
      (message.hwnd != handle_ && IsChild(handle_, message.hwnd) == FALSE)) {
    return false;
  }
  static constexpr auto kOrder = form::TabOrder();
  const bool backwards = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  HWND focus = GetFocus();
  // The size of the order stands for "focus is on none of the stops". IsChild also counts focus
  // inside a control's own child window as being on that control.
  std::size_t current = kOrder.size();
  for (std::size_t i = 0; i < kOrder.size(); ++i) {
    HWND control = Control(kOrder[i]);
    if (control == focus || IsChild(control, focus) != FALSE) current = i;
  }
  std::size_t next = 0;
  // From outside the order, Tab enters at the first stop and Shift+Tab at the last.
  if (current == kOrder.size()) {
    next = backwards ? kOrder.size() - 1 : 0;
  } else {
    // Adding size - 1 steps back without going below zero: with five stops, Shift+Tab from index 0
    // gives (0 + 4) % 5 = 4, the last.
    next = (current + (backwards ? kOrder.size() - 1 : 1)) % kOrder.size();
  }
  HWND target = Control(kOrder[next]);
  SetFocus(target);
  // Selects the whole text on entry, as a dialog does, so that typing replaces it.
  if (IsWindowOfClass(target, L"EDIT")) SendMessageW(target, EM_SETSEL, 0, -1);
  return true;
}

LRESULT CALLBACK TForm1::WindowProc(HWND window, UINT message, WPARAM wparam,
                                    LPARAM lparam) {
  auto* self =
      reinterpret_cast<TForm1*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // No object is attached before the constructor sets it or once the destructor has cleared it.
  if (self == nullptr) return DefWindowProcW(window, message, wparam, lparam);
  return self->HandleMessage(message, wparam, lparam);
}

// Sits on each group box, since Windows sends a control's notifications and colour requests to its
// direct parent. Those go to HandleMessage as if the main window had received them, and its
// answer, such as a brush, is returned to the control.
LRESULT CALLBACK TForm1::ForwardingProc(HWND window, UINT message,
                                        WPARAM wparam, LPARAM lparam,
                                        UINT_PTR /*id*/, DWORD_PTR data) {
  switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_DRAWITEM:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
      return reinterpret_cast<TForm1*>(data)->HandleMessage(message, wparam,
                                                            lparam);
    case WM_ERASEBKGND:
      // The group box paints its own background here with the face colour.
      return win32::PaintFace(window, reinterpret_cast<HDC>(wparam));
    case WM_NCDESTROY:
      // The subclass has to come off before the window is gone; the message still travels on to
      // the original procedure.
      RemoveWindowSubclass(window, &TForm1::ForwardingProc, 1);
      break;
    default:
      break;
  }
  return DefSubclassProc(window, message, wparam, lparam);
}

// Serves both the main window and the group boxes. A case that breaks out ends in DefWindowProcW
// for the main window.
LRESULT TForm1::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND: {
      Built* control = Find(reinterpret_cast<HWND>(lparam));
      if (control == nullptr) break;
      if (HIWORD(wparam) == BN_CLICKED) OnClick(control->row->on_click);
      if (HIWORD(wparam) == EN_CHANGE) CheckEditText(*control);
      return 0;
    }
    case WM_DRAWITEM:
      DrawButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lparam));
      return TRUE;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
      return Colour(reinterpret_cast<HDC>(wparam),
                    reinterpret_cast<HWND>(lparam));
    case WM_SETCURSOR:
      // Returning TRUE stops further cursor handling; without it the default processing would put
      // the ordinary cursor back on the next mouse move.
      if (cursor_.IsBusy()) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        return TRUE;
      }
      break;
    case WM_CLOSE:
      // Sends WM_DESTROY before it returns, so handle_ is already null afterwards.
      DestroyWindow(handle_);
      return 0;
    case WM_DESTROY:
      // Keeps the destructor from destroying the window a second time and makes HandleTabKey
      // ignore later keys.
      handle_ = nullptr;
      // Closing the main window ends the program.
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(handle_, message, wparam, lparam);
}

// Sets the text colours in the control's device context and returns the brush for the rest of its
// area. The two backgrounds must match, or the text would stand in a differently coloured strip.
// The brush stays owned by this object or the system.
LRESULT TForm1::Colour(HDC dc, HWND control) {
  const Built* built = Find(control);
  if (built == nullptr) {
    return reinterpret_cast<LRESULT>(face_brush_);
  }
  const form::Control& row = *built->row;
  const form::Colour text = row.text_colour;
  SetTextColor(dc, text.source == form::ColourSource::kRgb
                       ? ToColorRef(text.rgb)
                       : GetSysColor(COLOR_WINDOWTEXT));
  if (built->background != nullptr) {
    SetBkColor(dc, ToColorRef(row.background.rgb));
    return reinterpret_cast<LRESULT>(built->background);
  }
  // Decided by the row's kind and not by the message, because a disabled or read-only edit box
  // asks with WM_CTLCOLORSTATIC.
  if (row.kind == form::ControlKind::kEdit) {
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
  }
  SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  return reinterpret_cast<LRESULT>(face_brush_);
}

void TForm1::DrawButton(const DRAWITEMSTRUCT& item) {
  const Built* built = Find(item.hwndItem);
  if (built == nullptr) return;
  RECT rect = item.rcItem;
  const bool pushed = (item.itemState & ODS_SELECTED) != 0;
  const bool focused = (item.itemState & ODS_FOCUS) != 0;
  // A focused button wears the dark outline of the window's default
  // button, as the design's toolkit drew it.
  if (focused) {
    FrameRect(item.hDC, &rect,
              static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // The button shrinks by one pixel on each side so its face does not cover the outline: 75 by
    // 25 becomes 73 by 23.
    InflateRect(&rect, -1, -1);
  }
  DrawFrameControl(item.hDC, &rect, DFC_BUTTON,
                   DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));
  const std::wstring text = win32::WindowText(item.hwndItem);
  RECT text_rect = rect;
  // The caption moves with the pressed face, one pixel right and down.
  if (pushed) OffsetRect(&text_rect, 1, 1);
  const form::Colour colour = built->row->text_colour;
  SetTextColor(item.hDC, colour.source == form::ColourSource::kRgb
                             ? ToColorRef(colour.rgb)
                             : GetSysColor(COLOR_BTNTEXT));
  SetBkMode(item.hDC, TRANSPARENT);
  HGDIOBJ old_font = SelectObject(item.hDC, built->font);
  // DT_VCENTER works only together with DT_SINGLELINE, and DT_NOPREFIX draws an ampersand as it
  // is.
  DrawTextW(item.hDC, text.c_str(), static_cast<int>(text.size()), &text_rect,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  // The device context is only lent for the drawing, so its own font goes back in.
  SelectObject(item.hDC, old_font);
  if (focused) {
    RECT focus_rect = rect;
    InflateRect(&focus_rect, -4, -4);
    // This draws by inverting, so it relies on the face having just been repainted beneath it.
    DrawFocusRect(item.hDC, &focus_rect);
  }
}

// Runs after each change. The text is checked as a whole, so one unsuitable character in a paste
// refuses the entire paste.
void TForm1::CheckEditText(Built& edit) {
  // SetWindowTextW raises EN_CHANGE before it returns; the flag keeps that from coming back in
  // here.
  if (setting_text_) return;
  std::wstring text = win32::WindowText(edit.handle);
  // An edit box takes only characters that the library's code page can
  // carry; anything else is refused as it is typed or pasted.
  if (platform::IsGb2312Encodable(platform::Utf8FromWide(text))) {
    edit.accepted_text = std::move(text);
    return;
  }
  DWORD start = 0;
  // Read before the text is put back, as setting the text resets the caret.
  SendMessageW(edit.handle, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
  setting_text_ = true;
  SetWindowTextW(edit.handle, edit.accepted_text.c_str());
  setting_text_ = false;
  // The caret may lie beyond the restored text: with "ab" accepted and a refused character typed
  // after it, start is 3 and is cut to 2.
  const DWORD caret =
      std::min<DWORD>(start, static_cast<DWORD>(edit.accepted_text.size()));
  SendMessageW(edit.handle, EM_SETSEL, static_cast<WPARAM>(caret),
               static_cast<LPARAM>(caret));
  MessageBeep(MB_OK);
}

std::string TForm1::EditText(const form::Control& edit) const {
  return platform::Utf8FromWide(win32::WindowText(Control(edit.name)));
}

void TForm1::SetEditText(const form::Control& edit, std::string_view text) {
  HWND handle = Control(edit.name);
  const std::wstring wide = Widen(text);
  // What the program itself puts in a box is shown as it is, even where the
  // library returned bytes that decode to replacement characters.
  setting_text_ = true;
  SetWindowTextW(handle, wide.c_str());
  setting_text_ = false;
  // The check was skipped for this change, so the accepted text is updated by hand. Otherwise a
  // later refusal would bring back what stood there before.
  if (Built* built = Find(handle)) built->accepted_text = wide;
}

// Moving the caret alone does not scroll the box; the second message brings the start of a long
// text into view.
void TForm1::ShowEditFromStart(const form::Control& edit) {
  HWND handle = Control(edit.name);
  SendMessageW(handle, EM_SETSEL, 0, 0);
  SendMessageW(handle, EM_SCROLLCARET, 0, 0);
}

platform::LocalDateTime TForm1::PickerMoment(
    const form::Control& picker) const {
  return platform::FromSystemTime(PickerTime(Control(picker.name)));
}

void TForm1::SetPickerMoment(const form::Control& picker,
                             const platform::LocalDateTime& moment) {
  SetPickerTime(Control(picker.name), platform::ToSystemTime(moment));
}

// Sent, not posted, so the window is already destroyed when this returns; the quit message then
// waits for the message loop.
void TForm1::CloseMainWindow() { SendMessageW(handle_, WM_CLOSE, 0, 0); }
