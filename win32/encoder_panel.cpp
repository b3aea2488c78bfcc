#include "win32/encoder_panel.h"

#include <commctrl.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "panel/call_trace.h"
#include "panel/deck_entry.h"
#include "panel/panel_texts.h"
#include "panel/trace_file.h"
#include "platform/wide_text.h"
#include "win32/text_transfer.h"
#include "win32/wide.h"
#include "win32/window_class.h"

namespace win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"LockcardEncoderPanel";
// Clear of IDOK and IDCANCEL, which the dialog keys send.
constexpr int kFirstControlId = 100;
constexpr int kNoCard = -1;
// Between the trace's frame and the start of its lines, in pixels.
constexpr int kTraceTextIndent = 2;
constexpr UINT_PTR kShowCallsTimer = 1;
constexpr UINT_PTR kTraceSubclass = 1;

int TextWidth(HWND window, HFONT font, std::string_view utf8) {
  const std::wstring text = Widen(utf8);
  HDC dc = GetDC(window);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  return size.cx;
}

void Move(HWND control, const panel::Rect& place) {
  if (control == nullptr) return;
  MoveWindow(control, place.left, place.top, place.width, place.height, FALSE);
}

// The number in a field of digits, no more than the "slow" fault takes; a
// pasted character other than a digit ends it.
int TypedMilliseconds(const std::wstring& typed) {
  long long value = 0;
  for (const wchar_t c : typed) {
    if (c < L'0' || c > L'9') break;
    value = std::min<long long>(value * 10 + (c - L'0'), panel::kSlowMaximumMs);
  }
  return static_cast<int>(value);
}

panel::Rect ToRect(const RECT& rect) {
  return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

panel::Rect WorkAreaOf(HMONITOR monitor) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (GetMonitorInfoW(monitor, &info) != 0) return ToRect(info.rcWork);
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  return ToRect(work);
}

panel::Rect WorkAreaOf(HWND window) {
  return WorkAreaOf(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST));
}

// The card list opens at the box's left edge, and as wide as its widest
// entry: at the screen's right edge, where F12 may put the panel, it would
// reach past the screen. Keeps it on the work area.
LRESULT CALLBACK KeepOnWorkArea(HWND window, UINT message, WPARAM wparam,
                                LPARAM lparam, UINT_PTR /*id*/,
                                DWORD_PTR /*data*/) {
  if (message == WM_WINDOWPOSCHANGING) {
    auto* place = reinterpret_cast<WINDOWPOS*>(lparam);
    if ((place->flags & SWP_NOMOVE) == 0) {
      RECT now{};
      GetWindowRect(window, &now);
      const int width =
          (place->flags & SWP_NOSIZE) != 0 ? now.right - now.left : place->cx;
      const panel::Rect work = WorkAreaOf(MonitorFromPoint(
          POINT{place->x, place->y}, MONITOR_DEFAULTTONEAREST));
      place->x = std::max(work.left, std::min(place->x, work.Right() - width));
    }
  }
  if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(window, &KeepOnWorkArea, 1);
  }
  return DefSubclassProc(window, message, wparam, lparam);
}

panel::Rect FrameOf(HWND window) {
  RECT frame{};
  GetWindowRect(window, &frame);
  return ToRect(frame);
}

// The window class and styles of each kind of control the panel's
// description names.
struct ControlClass {
  const wchar_t* window_class = L"STATIC";
  DWORD style = 0;
  DWORD ex_style = 0;
};

ControlClass ClassOf(panel::PanelControlKind kind) {
  using enum panel::PanelControlKind;
  switch (kind) {
    case kLibraryText:
      return {L"STATIC", SS_LEFT | SS_NOPREFIX};
    case kGroupBox:
      return {L"BUTTON", BS_GROUPBOX};
    case kLabel:
      return {L"STATIC", SS_LEFT};
    case kCardList:
      return {WC_COMBOBOXW, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP};
    case kCheckBox:
      return {L"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP};
    case kMilliseconds:
      return {L"EDIT", ES_NUMBER | ES_AUTOHSCROLL | WS_TABSTOP,
              WS_EX_CLIENTEDGE};
    case kCardData:
      return {L"EDIT", ES_AUTOHSCROLL | ES_READONLY | WS_TABSTOP,
              WS_EX_CLIENTEDGE};
    case kTrace:
      // A list that holds no text and draws each line in view from the
      // panel's own store: an edit control moves all its text to add or
      // drop a line, and a list view cuts lines at 259 characters, where
      // the hexadecimal of a card's buffer runs to some 800.
      return {L"LISTBOX",
              LBS_OWNERDRAWFIXED | LBS_NODATA | LBS_EXTENDEDSEL |
                  LBS_NOINTEGRALHEIGHT | LBS_WANTKEYBOARDINPUT | WS_VSCROLL |
                  WS_HSCROLL | WS_TABSTOP,
              WS_EX_CLIENTEDGE};
    case kButton:
      return {L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP};
  }
  return {};
}

}  // namespace

EncoderPanel::EncoderPanel(cardlib::CardLibrary& library,
                           std::string library_path,
                           std::optional<cardlib::SimulatorControls> controls,
                           const platform::Clock& clock,
                           platform::ReportBox* reports, HWND owner)
    : library_(library),
      library_path_(std::move(library_path)),
      clock_(clock),
      controls_(controls),
      reports_(reports != nullptr ? *reports : own_reports_) {
  win32::RegisterFaceWindowClass(
      kWindowClass,
      &ObjectWindowProc<EncoderPanel, &EncoderPanel::HandleMessage>);
  choose_save_path_ = [this] {
    return AskSavePath(
        handle_, panel::kSaveDialogTitle, panel::kSaveFileName,
        {{panel::kTextFilesName, L"*.txt"}, {panel::kAllFilesName, L"*"}},
        L"txt");
  };

  font_ = CreateMessageFont();
  trace_font_ = CreateTraceFont();

  const std::wstring title = Widen(panel::kPanelTitle);
  // Closing hides it (WM_CLOSE below); the main window ends the program.
  constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  // Sized below, once its controls can be measured.
  handle_ = CreateWindowExW(WS_EX_CONTROLPARENT, kWindowClass, title.c_str(),
                            kStyle, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, owner, nullptr,
                            GetModuleHandleW(nullptr), this);
  own_reports_.SetOwner(handle_);
  CreateControls();

  // Fonts larger than ours can make the controls need more than the usual
  // minimum; then the panel asks for the room they need.
  const panel::TextMetrics measured = Measure();
  minimum_ = {panel::LaidOutMinimum(panel::Arrangement::kColumn, measured,
                                    controls_.has_value()),
              panel::LaidOutMinimum(panel::Arrangement::kRow, measured,
                                    controls_.has_value())};
  track_minimum_ = minimum_.column;
  const panel::FrameMargins margins = Margins();
  SetWindowPos(handle_, nullptr, 0, 0,
               minimum_.column.width + panel::kStartSizeBeyondMinimum.width +
                   margins.left + margins.right,
               minimum_.column.height + panel::kStartSizeBeyondMinimum.height +
                   margins.top + margins.bottom,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  LayOut();
  library_.SetObserver(this);
}

EncoderPanel::~EncoderPanel() {
  library_.SetObserver(nullptr);
  if (handle_ != nullptr) {
    SetWindowLongPtrW(handle_, GWLP_USERDATA, 0);
    DestroyWindow(handle_);
  }
  DeleteObject(font_);
  DeleteObject(trace_font_);
}

HWND EncoderPanel::AddControl(std::size_t row_index) {
  const panel::PanelControl& row = panel::kPanelControls.at(row_index);
  const ControlClass made = ClassOf(row.kind);
  // Static text breaks lines at "\r\n", as Windows writes them.
  const std::wstring text = row.kind == panel::PanelControlKind::kLibraryText
                                ? WithCrLf(panel::LoadedLibraryText(
                                      controls_.has_value(), library_path_))
                                : Widen(row.text);
  // Each new control goes below the earlier ones, so the description's
  // order is the order of Tab and of the marked letters.
  HWND control = CreateWindowExW(
      made.ex_style, made.window_class, text.c_str(),
      // The group box lies under the controls it frames and must not
      // paint over them.
      WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | made.style, 0, 0, 0, 0, handle_,
      reinterpret_cast<HMENU>(
          static_cast<INT_PTR>(kFirstControlId + row_index)),
      GetModuleHandleW(nullptr), nullptr);
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  return control;
}

void EncoderPanel::CreateControls() {
  using enum panel::PanelControlKind;
  for (std::size_t row = 0; row < panel::kPanelControls.size(); ++row) {
    if (panel::kPanelControls.at(row).part == panel::PanelPart::kSimulator &&
        !controls_) {
      continue;
    }
    handles_.at(row) = AddControl(row);
  }
  card_choice_ = handles_.at(panel::RowOf(kCardList));
  card_data_ = handles_.at(panel::RowOf(kCardData));
  trace_ = handles_.at(panel::RowOf(kTrace));
  if (HWND group = handles_.at(panel::RowOf(kGroupBox))) {
    EraseWithFace(group);
    // Under every control, those it frames included.
    SetWindowPos(group, HWND_BOTTOM, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  SendMessageW(trace_, WM_SETFONT, reinterpret_cast<WPARAM>(trace_font_),
               FALSE);
  trace_line_height_ = FontMetrics(handle_, trace_font_).tmHeight;
  SendMessageW(trace_, LB_SETITEMHEIGHT, 0, trace_line_height_);
  SetWindowSubclass(trace_, &EncoderPanel::TraceWindowProc, kTraceSubclass,
                    reinterpret_cast<DWORD_PTR>(this));
  if (card_choice_ != nullptr) {
    COMBOBOXINFO parts{};
    parts.cbSize = sizeof parts;
    if (GetComboBoxInfo(card_choice_, &parts) != 0) {
      SetWindowSubclass(parts.hwndList, &KeepOnWorkArea, 1, 0);
    }
    const std::wstring no_card = Widen(panel::kNoCardText);
    SendMessageW(card_choice_, CB_ADDSTRING, 0,
                 reinterpret_cast<LPARAM>(no_card.c_str()));
    SendMessageW(card_choice_, CB_SETITEMDATA, 0, kNoCard);
    for (int i = 0; i < controls_->DeckSize(); ++i) {
      // The deck's name stays; what the card is now is added after it.
      card_names_.push_back(controls_->CardName(i));
      card_widths_.push_back(-1);
      SendMessageW(card_choice_, CB_ADDSTRING, 0,
                   reinterpret_cast<LPARAM>(L""));
      SendMessageW(card_choice_, CB_SETITEMDATA, static_cast<WPARAM>(i + 1), i);
    }
  }

  line_height_ = FontMetrics(handle_, font_).tmHeight;
  if (controls_) RefreshSimulator();
}

panel::TextMetrics EncoderPanel::Measure() const {
  panel::TextMetrics metrics;
  metrics.line_height = line_height_;
  if (card_choice_ != nullptr) {
    RECT closed{};
    GetWindowRect(card_choice_, &closed);
    metrics.card_list_height = closed.bottom - closed.top;
  }
  metrics.text_width = [this](std::string_view utf8) {
    return TextWidth(handle_, font_, utf8);
  };
  return metrics;
}

void EncoderPanel::LayOut() {
  if (handle_ == nullptr) return;
  RECT client{};
  GetClientRect(handle_, &client);
  const panel::PanelPlaces places =
      panel::LayOutPanel(arrangement_, {client.right, client.bottom}, Measure(),
                         controls_.has_value());
  for (std::size_t row = 0; row < handles_.size(); ++row) {
    Move(handles_.at(row), places.at(row));
  }
  WidenOpenList();
  // The controls were moved without drawing: each draws itself anew where
  // it now is, and what they left behind goes.
  RedrawWindow(handle_, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void EncoderPanel::WidenOpenList() {
  // The open list shows every entry whole, however narrow the box. A width
  // asked for while the box is wider than that is dropped, and the list
  // would shrink with the box: so again after every move of the box.
  if (card_choice_ == nullptr) return;
  SendMessageW(card_choice_, CB_SETDROPPEDWIDTH,
               static_cast<WPARAM>(open_list_width_), 0);
}

panel::FrameMargins EncoderPanel::Margins() const {
  RECT frame{};
  GetWindowRect(handle_, &frame);
  RECT client{};
  GetClientRect(handle_, &client);
  MapWindowPoints(handle_, HWND_DESKTOP, reinterpret_cast<POINT*>(&client), 2);
  return {client.left - frame.left, client.top - frame.top,
          frame.right - client.right, frame.bottom - client.bottom};
}

void EncoderPanel::Place(const panel::Placement& placement,
                         const panel::FrameMargins& margins) {
  arrangement_ = placement.arrangement;
  const panel::Rect client = panel::ClientRect(placement.frame, margins);
  const panel::Size minimum =
      arrangement_ == panel::Arrangement::kRow ? minimum_.row : minimum_.column;
  // Only a screen smaller than the panel's minimum makes it smaller.
  track_minimum_ = {std::min(minimum.width, client.width),
                    std::min(minimum.height, client.height)};
  SetWindowPos(handle_, nullptr, placement.frame.left, placement.frame.top,
               placement.frame.width, placement.frame.height,
               SWP_NOZORDER | SWP_NOACTIVATE);
  LayOut();
  // A trace made smaller keeps its first line; the newest is what matters.
  ShowCallsNow();
}

bool EncoderPanel::ShowAtStart(HWND main_window) {
  const panel::FrameMargins margins = Margins();
  const std::optional<panel::Placement> placement = panel::PlaceAtStart(
      WorkAreaOf(main_window), FrameOf(main_window), margins, minimum_);
  if (!placement) return false;
  Place(*placement, margins);
  // Beside the main window, which keeps the focus.
  ShowWindow(handle_, SW_SHOWNOACTIVATE);
  return true;
}

bool EncoderPanel::ShowAtStartBeside(HWND main_window,
                                     int narrowest_main_width) {
  const panel::FrameMargins margins = Margins();
  const panel::Rect frame = FrameOf(main_window);
  const panel::SideBySide placed = panel::PlaceBesideNarrowable(
      WorkAreaOf(main_window), frame, narrowest_main_width, margins, minimum_);
  if (placed.main_frame != frame) {
    SetWindowPos(main_window, nullptr, placed.main_frame.left,
                 placed.main_frame.top, placed.main_frame.width,
                 placed.main_frame.height, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (!placed.panel) return false;
  Place(*placed.panel, margins);
  ShowWindow(handle_, SW_SHOWNOACTIVATE);
  return true;
}

void EncoderPanel::ShowOnRequest(HWND main_window) {
  const panel::FrameMargins margins = Margins();
  Place(panel::PlaceOnRequest(WorkAreaOf(main_window), FrameOf(main_window),
                              margins, minimum_),
        margins);
  ShowWindow(handle_, SW_SHOW);
  SetForegroundWindow(handle_);
}

bool EncoderPanel::HandleKey(const MSG& message, HWND main_window) {
  if (message.message == WM_KEYDOWN && message.wParam == VK_F12 &&
      main_window != nullptr &&
      (message.hwnd == main_window ||
       IsChild(main_window, message.hwnd) != FALSE)) {
    ShowOnRequest(main_window);
    return true;
  }
  if (message.hwnd != handle_ && IsChild(handle_, message.hwnd) == FALSE) {
    return false;
  }
  // Escape in an open card list closes the list only.
  const bool list_open =
      card_choice_ != nullptr &&
      SendMessageW(card_choice_, CB_GETDROPPEDSTATE, 0, 0) != 0;
  if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE &&
      !list_open) {
    ShowWindow(handle_, SW_HIDE);
    return true;
  }
  MSG copy = message;
  return IsDialogMessageW(handle_, &copy) != 0;
}

std::string EncoderPanel::TraceText() const { return trace_lines_.Text(); }

void EncoderPanel::SetSavePathChooser(std::function<std::wstring()> chooser) {
  choose_save_path_ = std::move(chooser);
}

HWND EncoderPanel::Control(std::string_view name) const {
  if (name.empty()) return nullptr;
  for (std::size_t row = 0; row < handles_.size(); ++row) {
    if (panel::kPanelControls.at(row).name == name) return handles_.at(row);
  }
  return nullptr;
}

void EncoderPanel::OnCall(const cardlib::CallRecord& record) {
  DropRunningLine();
  // On the simulated encoder every status has a meaning; with the maker's
  // library only the ones the program relies on.
  const std::size_t before = trace_lines_.size();
  const std::size_t dropped = trace_lines_.Append(panel::FormatCallRecord(
      record, clock_.Now(),
      controls_ ? controls_->Meanings() : cardlib::MeaningSource()));
  // A write or an erase changes the card in the field: the simulator is
  // read again when the call is shown.
  NoteTraceChange(dropped, trace_lines_.size() + dropped - before);
}

void EncoderPanel::OnUnanswered(std::string_view function, int seconds) {
  DropRunningLine();
  const std::size_t dropped = trace_lines_.AppendRunning(
      panel::FormatRunningCall(function, seconds, clock_.Now()));
  NoteTraceChange(dropped, 1);
}

void EncoderPanel::DropRunningLine() {
  // Its row goes with the next showing, as another line comes at once.
  trace_lines_.DropRunning();
}

void EncoderPanel::NoteTraceChange(std::size_t dropped, std::size_t added) {
  unshown_dropped_ += dropped;
  unshown_added_ += added;
  if (calls_unshown_) return;
  calls_unshown_ = true;
  // A timer's message comes only once nothing else waits, paints included:
  // so a click's report box is up and drawn first, and the several calls
  // of one click are shown together.
  SetTimer(handle_, kShowCallsTimer, USER_TIMER_MINIMUM, nullptr);
}

void EncoderPanel::ShowCallsNow() {
  if (calls_unshown_) KillTimer(handle_, kShowCallsTimer);
  const bool refresh = calls_unshown_;
  calls_unshown_ = false;
  ShowTraceLines(std::exchange(unshown_dropped_, 0),
                 std::exchange(unshown_added_, 0));
  if (refresh && controls_) RefreshSimulator();
}

void EncoderPanel::ShowTraceLines(std::size_t dropped, std::size_t added) {
  const auto count = static_cast<WPARAM>(trace_lines_.size());
  // The rows chosen moved with the lines dropped: no choice is better
  // than the wrong one.
  if (dropped > 0) SendMessageW(trace_, LB_SETSEL, FALSE, -1);
  if (added > 0) {
    HDC dc = GetDC(trace_);
    HGDIOBJ old = SelectObject(dc, trace_font_);
    int widest = trace_width_;
    for (std::size_t line = count - std::min<std::size_t>(added, count);
         line < count; ++line) {
      const std::wstring text = Widen(trace_lines_.Line(line));
      SIZE size{};
      GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()),
                            &size);
      widest = std::max<int>(widest, size.cx);
    }
    SelectObject(dc, old);
    ReleaseDC(trace_, dc);
    if (widest > trace_width_) {
      trace_width_ = widest;
      SendMessageW(trace_, LB_SETHORIZONTALEXTENT,
                   static_cast<WPARAM>(trace_width_ + 2 * kTraceTextIndent), 0);
    }
  }
  if (std::cmp_not_equal(SendMessageW(trace_, LB_GETCOUNT, 0, 0), count)) {
    SendMessageW(trace_, LB_SETCOUNT, count, 0);
  }
  // The newest lines in view from their start, where the time, the
  // function and the status are, however long the line that ends them.
  RECT area{};
  GetClientRect(trace_, &area);
  const int in_view = std::max(1, static_cast<int>(area.bottom - area.top) /
                                      std::max(1, trace_line_height_));
  SendMessageW(
      trace_, LB_SETTOPINDEX,
      static_cast<WPARAM>(std::max(0, static_cast<int>(count) - in_view)), 0);
  if (GetScrollPos(trace_, SB_HORZ) != 0) {
    SendMessageW(trace_, WM_HSCROLL, MAKEWPARAM(SB_LEFT, 0), 0);
  }
  // Rows that kept their place may show other lines now: after a drop all
  // of them, else from the first new one (a running call's line gives its
  // row to the call's record).
  RECT changed = area;
  if (dropped == 0 && added > 0 && added <= count) {
    RECT first{};
    if (SendMessageW(trace_, LB_GETITEMRECT, count - added,
                     reinterpret_cast<LPARAM>(&first)) != LB_ERR) {
      changed.top = std::clamp(first.top, area.top, area.bottom);
    }
  }
  if (dropped > 0 || added > 0) InvalidateRect(trace_, &changed, FALSE);
}

LRESULT CALLBACK EncoderPanel::TraceWindowProc(HWND window, UINT message,
                                               WPARAM wparam, LPARAM lparam,
                                               UINT_PTR /*id*/,
                                               DWORD_PTR data) {
  // The list holds no text of its own: the trace's text is its window's
  // text, for the tools that read windows from outside.
  if (message == WM_GETTEXTLENGTH || message == WM_GETTEXT) {
    const auto* self = reinterpret_cast<const EncoderPanel*>(data);
    const std::wstring text = WithCrLf(self->TraceText());
    if (message == WM_GETTEXTLENGTH) return static_cast<LRESULT>(text.size());
    if (wparam == 0 || lparam == 0) return 0;
    const std::size_t copied = std::min<std::size_t>(text.size(), wparam - 1);
    auto* buffer = reinterpret_cast<wchar_t*>(lparam);
    std::copy_n(text.data(), copied, buffer);
    buffer[copied] = L'\0';
    return static_cast<LRESULT>(copied);
  }
  if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(window, &EncoderPanel::TraceWindowProc,
                         kTraceSubclass);
  }
  return DefSubclassProc(window, message, wparam, lparam);
}

void EncoderPanel::DrawTraceLine(const DRAWITEMSTRUCT& item) const {
  const bool chosen = (item.itemState & ODS_SELECTED) != 0;
  const int face = chosen ? COLOR_HIGHLIGHT : COLOR_WINDOW;
  HDC dc = item.hDC;
  SetBkColor(dc, GetSysColor(face));
  SetTextColor(dc,
               GetSysColor(chosen ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  HGDIOBJ old = SelectObject(dc, trace_font_);
  std::wstring text;
  if (item.itemID < trace_lines_.size()) {
    text = Widen(trace_lines_.Line(item.itemID));
  }
  ExtTextOutW(dc, item.rcItem.left + kTraceTextIndent, item.rcItem.top,
              ETO_OPAQUE | ETO_CLIPPED, &item.rcItem, text.c_str(),
              static_cast<UINT>(text.size()), nullptr);
  SelectObject(dc, old);
  if ((item.itemState & ODS_FOCUS) != 0) DrawFocusRect(dc, &item.rcItem);
}

LRESULT EncoderPanel::OnTraceKey(WORD key) {
  if (GetKeyState(VK_CONTROL) >= 0) return -1;
  if (key == 'A') {
    SendMessageW(trace_, LB_SETSEL, TRUE, -1);
    return -2;
  }
  if (key != 'C') return -1;
  // The chosen lines, in order, as the panel's copy button gives them.
  const LRESULT chosen = SendMessageW(trace_, LB_GETSELCOUNT, 0, 0);
  if (chosen <= 0) return -2;
  std::vector<int> rows(static_cast<std::size_t>(chosen));
  SendMessageW(trace_, LB_GETSELITEMS, static_cast<WPARAM>(chosen),
               reinterpret_cast<LPARAM>(rows.data()));
  std::string text;
  for (const int row : rows) {
    if (row < 0 || static_cast<std::size_t>(row) >= trace_lines_.size()) {
      continue;
    }
    if (!text.empty()) text += '\n';
    text += trace_lines_.Line(static_cast<std::size_t>(row));
  }
  CopyToClipboard(handle_, WithCrLf(text));
  return -2;
}

void EncoderPanel::SaveTrace() {
  const std::wstring chosen = choose_save_path_();
  if (chosen.empty()) return;
  const std::filesystem::path path(chosen);
  if (const std::optional<std::string> failed =
          panel::SaveTrace(path, TraceText())) {
    reports_.Show(panel::SaveFailedText(path, *failed),
                  platform::kDefaultReportCaption,
                  platform::ReportIcon::kError);
  }
}

void EncoderPanel::CopyTrace() {
  // Windows' own line ends, as every other program pastes them.
  CopyToClipboard(handle_, WithCrLf(TraceText()));
}

void EncoderPanel::ClearTrace() {
  trace_lines_.Clear();
  unshown_dropped_ = 0;
  unshown_added_ = 0;
  trace_width_ = 0;
  SendMessageW(trace_, LB_SETHORIZONTALEXTENT, 0, 0);
  SendMessageW(trace_, LB_SETCOUNT, 0, 0);
}

void EncoderPanel::PutChosenCard() {
  const LRESULT row = SendMessageW(card_choice_, CB_GETCURSEL, 0, 0);
  if (row == CB_ERR) return;
  controls_->PutCard(static_cast<int>(
      SendMessageW(card_choice_, CB_GETITEMDATA, static_cast<WPARAM>(row), 0)));
  RefreshSimulator();
}

void EncoderPanel::SetFault(panel::PanelAction action) {
  for (std::size_t row = 0; row < panel::kPanelControls.size(); ++row) {
    const panel::PanelControl& described = panel::kPanelControls.at(row);
    if (described.on_activate != action) continue;
    HWND control = handles_.at(row);
    const int setting =
        described.kind == panel::PanelControlKind::kMilliseconds
            ? TypedMilliseconds(WindowText(control))
            : static_cast<int>(SendMessageW(control, BM_GETCHECK, 0, 0) ==
                               BST_CHECKED);
    panel::ChangeFault(action, setting, *controls_);
  }
  RefreshSimulator();
}

void EncoderPanel::ShowFaults() {
  for (std::size_t row = 0; row < panel::kPanelControls.size(); ++row) {
    const panel::PanelControl& described = panel::kPanelControls.at(row);
    HWND control = handles_.at(row);
    const int setting = panel::FaultSetting(described.on_activate, *controls_);
    // Only what changed: each change draws the control again, and the
    // panel refreshes after every call.
    if (described.kind == panel::PanelControlKind::kCheckBox) {
      const WPARAM check = setting != 0 ? BST_CHECKED : BST_UNCHECKED;
      if (std::cmp_not_equal(SendMessageW(control, BM_GETCHECK, 0, 0), check)) {
        SendMessageW(control, BM_SETCHECK, check, 0);
      }
    } else if (described.kind == panel::PanelControlKind::kMilliseconds &&
               GetFocus() != control) {
      SetWindowTextIfChanged(control, std::to_wstring(setting));
    }
  }
}

void EncoderPanel::RefreshSimulator() {
  if (!controls_) return;
  // Each card under its deck name and as what it is now, so a card written
  // or erased in this run shows as such wherever it lies. A combo box item
  // changes its text only by being put in anew.
  int widest = 0;
  for (int index = 0; std::cmp_less(index, card_names_.size()); ++index) {
    const std::string entry =
        panel::DeckEntryText(card_names_[static_cast<std::size_t>(index)],
                             controls_->CardData(index));
    const std::wstring wide = Widen(entry);
    const auto row = static_cast<WPARAM>(index + 1);
    const LRESULT length = SendMessageW(card_choice_, CB_GETLBTEXTLEN, row, 0);
    std::wstring shown(
        static_cast<std::size_t>(std::max<LRESULT>(length, 0)) + 1, L'\0');
    SendMessageW(card_choice_, CB_GETLBTEXT, row,
                 reinterpret_cast<LPARAM>(shown.data()));
    shown.resize(static_cast<std::size_t>(std::max<LRESULT>(length, 0)));
    auto& width = card_widths_[static_cast<std::size_t>(index)];
    if (shown != wide || width < 0) {
      SendMessageW(card_choice_, CB_DELETESTRING, row, 0);
      SendMessageW(card_choice_, CB_INSERTSTRING, row,
                   reinterpret_cast<LPARAM>(wide.c_str()));
      SendMessageW(card_choice_, CB_SETITEMDATA, row, index);
      width = TextWidth(handle_, font_, entry);
    }
    widest = std::max(widest, width);
  }
  open_list_width_ =
      widest + GetSystemMetrics(SM_CXVSCROLL) + panel::kOpenListExtraWidth;
  WidenOpenList();
  const int in_field = controls_->CardInField();
  const LRESULT chosen = in_field == kNoCard ? 0 : in_field + 1;
  if (SendMessageW(card_choice_, CB_GETCURSEL, 0, 0) != chosen) {
    SendMessageW(card_choice_, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
  }
  ShowFaults();
  SetWindowTextIfChanged(
      card_data_, in_field == kNoCard ? std::wstring()
                                      : Widen(controls_->CardData(in_field)));
}

void EncoderPanel::OnCommand(HWND control, WORD code) {
  for (std::size_t row = 0; row < handles_.size(); ++row) {
    if (control == nullptr || handles_.at(row) != control) continue;
    const panel::PanelControl& described = panel::kPanelControls.at(row);
    // A list acts when its choice changes, a number once typed (the
    // operator leaves it; Enter, below), a box or button when clicked.
    WORD acting_code = BN_CLICKED;
    if (described.kind == panel::PanelControlKind::kCardList) {
      acting_code = CBN_SELCHANGE;
    } else if (described.kind == panel::PanelControlKind::kMilliseconds) {
      acting_code = EN_KILLFOCUS;
    }
    if (code == acting_code) panel::Perform(described.on_activate, *this);
    return;
  }
}

LRESULT EncoderPanel::HandleMessage(UINT message, WPARAM wparam,
                                    LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      if (lparam == 0 && LOWORD(wparam) == IDCANCEL) {
        ShowWindow(handle_, SW_HIDE);
        return 0;
      }
      // Enter sets the number being typed, as leaving the box does.
      if (lparam == 0 && LOWORD(wparam) == IDOK) {
        OnCommand(GetFocus(), EN_KILLFOCUS);
        return 0;
      }
      OnCommand(reinterpret_cast<HWND>(lparam), HIWORD(wparam));
      return 0;
    case WM_SIZE:
      LayOut();
      return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      // Read-only boxes keep a white field, as text to read and copy;
      // labels, the check box and the group box sit on the window's face.
      auto* dc = reinterpret_cast<HDC>(wparam);
      auto* const control = reinterpret_cast<HWND>(lparam);
      const int face = control == card_data_ ? COLOR_WINDOW : COLOR_BTNFACE;
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(dc, GetSysColor(face));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(face));
    }
    case WM_TIMER:
      if (wparam != kShowCallsTimer) break;
      ShowCallsNow();
      return 0;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      if (item->hwndItem != trace_) break;
      DrawTraceLine(*item);
      return TRUE;
    }
    case WM_VKEYTOITEM:
      if (reinterpret_cast<HWND>(lparam) != trace_) break;
      return OnTraceKey(LOWORD(wparam));
    case WM_GETMINMAXINFO: {
      auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
      const panel::FrameMargins margins = Margins();
      limits->ptMinTrackSize.x =
          track_minimum_.width + margins.left + margins.right;
      limits->ptMinTrackSize.y =
          track_minimum_.height + margins.top + margins.bottom;
      return 0;
    }
    case WM_CLOSE:
      // Only the main window ends the program; F12 brings the panel back.
      ShowWindow(handle_, SW_HIDE);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(handle_, message, wparam, lparam);
}

std::unique_ptr<EncoderPanel> AttachEncoderPanel(
    cardlib::CardLibrary& library, const std::string& library_path,
    const std::function<void*(const char*)>& find_symbol,
    const platform::Clock& clock, platform::ReportBox* reports, HWND owner) {
  return std::make_unique<EncoderPanel>(
      library, library_path, cardlib::SimulatorControls::Find(find_symbol),
      clock, reports, owner);
}

std::unique_ptr<EncoderPanel> AttachEncoderPanel(
    cardlib::CardLibrary& library, const cardlib::LoadedLibrary& bound,
    const platform::Clock& clock, HWND owner) {
  return AttachEncoderPanel(
      library, bound.path(),
      [&bound](const char* name) { return bound.FindSymbol(name); }, clock,
      nullptr, owner);
}

}  // namespace win32
