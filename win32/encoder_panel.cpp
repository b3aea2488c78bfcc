#include "win32/encoder_panel.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <utility>

#include "cardlib/call_trace.h"
#include "panel/deck_entry.h"
#include "panel/panel_texts.h"
#include "panel/trace_file.h"
#include "platform/wide_text.h"
#include "win32/wide.h"
#include "win32/window_class.h"

namespace win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"LockcardEncoderPanel";
// Clear of IDOK and IDCANCEL, which the dialog keys send.
constexpr int kFirstControlId = 100;
constexpr int kNoCard = -1;
// Beyond this the oldest lines go, so a long session cannot grow forever.
constexpr int kTraceLineLimit = 20000;
constexpr int kMargin = 8;
constexpr int kGap = 6;
// The trace keeps at least this many lines, and this width, in view.
constexpr int kTraceMinimumLines = 4;
constexpr int kTraceMinimumWidth = 200;
// The card list shows about this much of an entry when closed.
constexpr int kChoiceMinimumWidth = 160;
constexpr int kLibraryColumnMinimumWidth = 240;

// The EDIT control breaks lines only at "\r\n".
std::wstring WithCrLf(std::string_view utf8) {
  std::wstring text;
  for (wchar_t c : Widen(utf8)) {
    if (c == L'\n') text += L'\r';
    text += c;
  }
  return text;
}

std::string WithoutCr(const std::wstring& text) {
  std::wstring plain;
  plain.reserve(text.size());
  for (wchar_t c : text) {
    if (c != L'\r') plain += c;
  }
  return platform::Utf8FromWide(plain);
}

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

void Move(HWND control, int left, int top, int width, int height) {
  if (control == nullptr) return;
  MoveWindow(control, left, top, std::max(width, 0), std::max(height, 0),
             FALSE);
}

panel::Rect ToRect(const RECT& rect) {
  return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

panel::Rect WorkAreaOf(HWND window) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST),
                      &info) != 0) {
    return ToRect(info.rcWork);
  }
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  return ToRect(work);
}

panel::Rect FrameOf(HWND window) {
  RECT frame{};
  GetWindowRect(window, &frame);
  return ToRect(frame);
}

// The system's save dialog, proposing the trace's usual file name.
std::wstring AskSavePath(HWND owner) {
  std::wstring file(32768, L'\0');
  const std::wstring proposed = Widen(panel::kSaveFileName);
  std::copy(proposed.begin(), proposed.end(), file.begin());
  std::wstring filter = Widen(panel::kTextFilesName) + L" (*.txt)";
  filter += L'\0';
  filter += L"*.txt";
  filter += L'\0';
  filter += Widen(panel::kAllFilesName) + L" (*)";
  filter += L'\0';
  filter += L"*";
  filter += L'\0';
  const std::wstring title = Widen(panel::kSaveDialogTitle);
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filter.c_str();
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrTitle = title.c_str();
  dialog.lpstrDefExt = L"txt";
  dialog.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST |
                 OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
  if (GetSaveFileNameW(&dialog) == 0) return {};
  return file.c_str();
}

LRESULT CALLBACK EraseWithFace(HWND window, UINT message, WPARAM wparam,
                               LPARAM lparam, UINT_PTR /*id*/,
                               DWORD_PTR /*data*/) {
  if (message == WM_ERASEBKGND) {
    return win32::PaintFace(window, reinterpret_cast<HDC>(wparam));
  }
  if (message == WM_NCDESTROY) RemoveWindowSubclass(window, &EraseWithFace, 1);
  return DefSubclassProc(window, message, wparam, lparam);
}

}  // namespace

EncoderPanel::EncoderPanel(cardlib::CardLibrary& library,
                           const std::string& library_path,
                           std::optional<cardlib::SimulatorControls> controls,
                           const platform::Clock& clock,
                           platform::ReportBox* reports, HWND owner)
    : library_(library),
      library_path_(library_path),
      clock_(clock),
      controls_(controls),
      reports_(reports != nullptr ? *reports : own_reports_) {
  win32::RegisterFaceWindowClass(kWindowClass, &EncoderPanel::WindowProc);
  choose_save_path_ = [this] { return AskSavePath(handle_); };

  // The dialogs' own face, so the panel reads like the system's boxes.
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  font_ = CreateFontIndirectW(&metrics.lfMessageFont);
  // A fixed face keeps the hexadecimal bytes of the trace in columns; the
  // Chinese system face has half-width Latin letters.
  LOGFONTW fixed{};
  fixed.lfHeight = -12;
  fixed.lfCharSet = GB2312_CHARSET;
  fixed.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
  const std::wstring face = Widen("宋体");
  face.copy(fixed.lfFaceName, LF_FACESIZE - 1);
  trace_font_ = CreateFontIndirectW(&fixed);

  const std::wstring title = Widen(panel::kPanelTitle);
  // Closing hides it (WM_CLOSE below); the main window ends the program.
  constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  handle_ = CreateWindowExW(WS_EX_CONTROLPARENT, kWindowClass, title.c_str(),
                            kStyle, CW_USEDEFAULT, CW_USEDEFAULT, 640, 600,
                            owner, nullptr, GetModuleHandleW(nullptr), this);
  own_reports_.SetOwner(handle_);
  CreateControls();

  // Fonts larger than ours can make the controls need more than the usual
  // minimum; then the panel asks for the room they need.
  minimum_.column = LaidOutMinimum(panel::Arrangement::kColumn);
  minimum_.row = LaidOutMinimum(panel::Arrangement::kRow);
  track_minimum_ = minimum_.column;
  const panel::FrameMargins margins = Margins();
  SetWindowPos(handle_, nullptr, 0, 0,
               minimum_.column.width + 160 + margins.left + margins.right,
               minimum_.column.height + 210 + margins.top + margins.bottom,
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

HWND EncoderPanel::AddControl(std::string_view name,
                              const wchar_t* window_class,
                              std::string_view text, DWORD style,
                              DWORD ex_style) {
  const std::wstring wide = Widen(text);
  const int id = kFirstControlId + static_cast<int>(controls_by_name_.size());
  // Each new control goes below the earlier ones, so this order is the
  // order of Tab and of the marked letters.
  HWND control = CreateWindowExW(
      ex_style, window_class, wide.c_str(),
      // The group box lies under the controls it frames and must not
      // paint over them.
      WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, 0, 0, 0, 0, handle_,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
      GetModuleHandleW(nullptr), nullptr);
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  controls_by_name_.push_back({name, control});
  return control;
}

void EncoderPanel::CreateControls() {
  library_label_ =
      AddControl("LibraryLabel", L"STATIC",
                 panel::LoadedLibraryText(controls_.has_value(), library_path_),
                 SS_LEFT | SS_NOPREFIX);
  // Static text breaks lines at "\r\n", as Windows writes them.
  SetWindowTextW(
      library_label_,
      WithCrLf(panel::LoadedLibraryText(controls_.has_value(), library_path_))
          .c_str());
  if (controls_) {
    card_label_ = AddControl("", L"STATIC", panel::kCardInFieldText, SS_LEFT);
    card_choice_ = AddControl("CardChoice", WC_COMBOBOXW, "",
                              CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP);
    const std::wstring no_card = Widen(panel::kNoCardText);
    SendMessageW(card_choice_, CB_ADDSTRING, 0,
                 reinterpret_cast<LPARAM>(no_card.c_str()));
    SendMessageW(card_choice_, CB_SETITEMDATA, 0, kNoCard);
    for (int i = 0; i < controls_->DeckSize(); ++i) {
      // The deck's name stays; what the card is now is added after it.
      card_names_.push_back(controls_->CardName(i));
      SendMessageW(card_choice_, CB_ADDSTRING, 0,
                   reinterpret_cast<LPARAM>(L""));
      SendMessageW(card_choice_, CB_SETITEMDATA, static_cast<WPARAM>(i + 1), i);
    }
    read_fails_ = AddControl("ReadFails", L"BUTTON", panel::kReadFailsText,
                             BS_AUTOCHECKBOX | WS_TABSTOP);
    card_data_label_ =
        AddControl("", L"STATIC", panel::kCardDataText, SS_LEFT | SS_NOPREFIX);
    card_data_ =
        AddControl("FieldCardData", L"EDIT", "",
                   ES_AUTOHSCROLL | ES_READONLY | WS_TABSTOP, WS_EX_CLIENTEDGE);
  }
  trace_label_ = AddControl("", L"STATIC", panel::kTraceText, SS_LEFT);
  trace_ = AddControl("Trace", L"EDIT", "",
                      ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL |
                          ES_AUTOHSCROLL | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP,
                      WS_EX_CLIENTEDGE);
  SendMessageW(trace_, WM_SETFONT, reinterpret_cast<WPARAM>(trace_font_),
               FALSE);
  // The usual limit of an EDIT is some 30000 characters: a few dozen calls.
  SendMessageW(trace_, EM_SETLIMITTEXT, 0, 0);
  save_ = AddControl("SaveTrace", L"BUTTON", panel::kSaveText,
                     BS_PUSHBUTTON | WS_TABSTOP);
  copy_ = AddControl("CopyTrace", L"BUTTON", panel::kCopyText,
                     BS_PUSHBUTTON | WS_TABSTOP);
  clear_ = AddControl("ClearTrace", L"BUTTON", panel::kClearText,
                      BS_PUSHBUTTON | WS_TABSTOP);
  if (controls_) {
    // Last, so it lies under the controls it frames.
    simulator_group_ = AddControl("SimulatorGroup", L"BUTTON",
                                  panel::kSimulatorGroupText, BS_GROUPBOX);
    SetWindowSubclass(simulator_group_, &EraseWithFace, 1, 0);
    SetWindowPos(simulator_group_, HWND_BOTTOM, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }

  HDC dc = GetDC(handle_);
  HGDIOBJ old = SelectObject(dc, font_);
  TEXTMETRICW text{};
  GetTextMetricsW(dc, &text);
  SelectObject(dc, old);
  ReleaseDC(handle_, dc);
  line_height_ = text.tmHeight;
  if (controls_) RefreshSimulator();
}

EncoderPanel::Metrics EncoderPanel::Measure() const {
  Metrics m;
  const int line = line_height_;
  m.line = line;
  m.edit = line + 8;
  m.button = line + 10;
  m.check = line + 4;
  m.choice = m.edit;
  if (card_choice_ != nullptr) {
    RECT closed{};
    GetWindowRect(card_choice_, &closed);
    if (closed.bottom - closed.top > 0) m.choice = closed.bottom - closed.top;
  }
  for (HWND button : {save_, copy_, clear_}) {
    const std::string text = platform::Utf8FromWide(WindowText(button));
    m.button_width = std::max(
        m.button_width,
        std::max(75,
                 TextWidth(handle_, font_, panel::WithoutMnemonic(text)) + 24));
  }
  m.buttons = 3 * m.button_width + 2 * kGap;
  m.library_lines = 3;
  if (controls_) {
    m.field_label =
        std::max(TextWidth(handle_, font_,
                           panel::WithoutMnemonic(panel::kCardInFieldText)),
                 TextWidth(handle_, font_, panel::kCardDataText)) +
        4;
  }
  return m;
}

panel::Size EncoderPanel::LaidOutMinimum(panel::Arrangement arrangement) const {
  const Metrics m = Measure();
  const bool row = arrangement == panel::Arrangement::kRow;
  const panel::Size usual =
      row ? panel::kMinimumClientSizes.row : panel::kMinimumClientSizes.column;
  const int trace = m.line + 3 + kTraceMinimumLines * 13 + 8;
  panel::Size needed;
  if (row) {
    const int library_column = std::max(kLibraryColumnMinimumWidth, m.buttons);
    int width =
        kMargin + library_column + kMargin + kTraceMinimumWidth + kMargin;
    int height = std::max(2 * m.line + kGap + m.button, trace);
    if (controls_) {
      width +=
          m.field_label + kGap + kChoiceMinimumWidth + 2 * kMargin + kMargin;
      height = std::max(height, GroupHeight(m, true));
    }
    needed = {width, kMargin + height + kMargin};
  } else {
    int width = std::max(m.buttons, kTraceMinimumWidth);
    int height = m.library_lines * m.line + kGap + trace + kGap + m.button;
    if (controls_) {
      width = std::max(width, kChoiceMinimumWidth + 2 * kMargin);
      height += GroupHeight(m, false) + kGap;
    }
    needed = {kMargin + width + kMargin, kMargin + height + kMargin};
  }
  return {std::max(usual.width, needed.width),
          std::max(usual.height, needed.height)};
}

int EncoderPanel::GroupHeight(const Metrics& m, bool labels_beside) {
  // The caption's line, the rows, and a margin under the last.
  if (labels_beside) {
    return m.line + m.choice + kGap + m.check + kGap + m.edit + kMargin;
  }
  return m.line + m.line + 2 + m.choice + kGap + m.check + kGap + m.line + 2 +
         m.edit + kMargin;
}

void EncoderPanel::LayOut() {
  if (handle_ == nullptr) return;
  RECT client{};
  GetClientRect(handle_, &client);
  const int width = client.right;
  const int height = client.bottom;
  const Metrics m = Measure();
  const bool row = arrangement_ == panel::Arrangement::kRow;
  // The simulator's rows inside the group box at `left`, `top`, `inner`
  // wide: in a row, labels beside their fields; in a column, above them.
  auto lay_out_group = [&](int left, int top, int group_width) {
    const int inner_left = left + kMargin;
    const int inner = group_width - 2 * kMargin;
    int y = top + m.line;
    if (row) {
      const int field_left = inner_left + m.field_label + kGap;
      const int field = inner - m.field_label - kGap;
      Move(card_label_, inner_left, y + (m.choice - m.line) / 2, m.field_label,
           m.line);
      Move(card_choice_, field_left, y, field, m.choice + 300);
      y += m.choice + kGap;
      Move(read_fails_, inner_left, y, inner, m.check);
      y += m.check + kGap;
      Move(card_data_label_, inner_left, y + (m.edit - m.line) / 2,
           m.field_label, m.line);
      Move(card_data_, field_left, y, field, m.edit);
    } else {
      Move(card_label_, inner_left, y, inner, m.line);
      y += m.line + 2;
      Move(card_choice_, inner_left, y, inner, m.choice + 300);
      y += m.choice + kGap;
      Move(read_fails_, inner_left, y, inner, m.check);
      y += m.check + kGap;
      Move(card_data_label_, inner_left, y, inner, m.line);
      y += m.line + 2;
      Move(card_data_, inner_left, y, inner, m.edit);
    }
    Move(simulator_group_, left, top, group_width, GroupHeight(m, row));
  };
  auto lay_out_buttons = [&](int right, int top) {
    int x = right - m.buttons;
    for (HWND button : {save_, copy_, clear_}) {
      Move(button, x, top, m.button_width, m.button);
      x += m.button_width + kGap;
    }
  };
  const int bottom = height - kMargin;
  if (row) {
    // Three columns, so the panel fits a strip about 140 pixels high: the
    // library and the buttons, the simulator controls, the trace.
    const int library_width = std::max(kLibraryColumnMinimumWidth, m.buttons);
    Move(library_label_, kMargin, kMargin, library_width,
         bottom - m.button - kGap - kMargin);
    lay_out_buttons(kMargin + library_width, bottom - m.button);
    int x = kMargin + library_width + kMargin;
    if (controls_) {
      const int group_width = m.field_label + kGap +
                              std::max(kChoiceMinimumWidth, 220) + 2 * kMargin;
      lay_out_group(x, kMargin, group_width);
      x += group_width + kMargin;
    }
    Move(trace_label_, x, kMargin, width - kMargin - x, m.line);
    Move(trace_, x, kMargin + m.line + 3, width - kMargin - x,
         bottom - (kMargin + m.line + 3));
  } else {
    const int inner = width - 2 * kMargin;
    int y = kMargin;
    Move(library_label_, kMargin, y, inner, m.library_lines * m.line);
    y += m.library_lines * m.line + kGap;
    if (controls_) {
      lay_out_group(kMargin, y, inner);
      y += GroupHeight(m, false) + kGap;
    }
    Move(trace_label_, kMargin, y, inner, m.line);
    y += m.line + 3;
    lay_out_buttons(width - kMargin, bottom - m.button);
    Move(trace_, kMargin, y, inner, bottom - m.button - kGap - y);
  }
  InvalidateRect(handle_, nullptr, TRUE);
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
      (message.hwnd == main_window || IsChild(main_window, message.hwnd))) {
    ShowOnRequest(main_window);
    return true;
  }
  if (message.hwnd != handle_ && !IsChild(handle_, message.hwnd)) {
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

std::string EncoderPanel::TraceText() const {
  return WithoutCr(WindowText(trace_));
}

void EncoderPanel::SetSavePathChooser(std::function<std::wstring()> chooser) {
  choose_save_path_ = std::move(chooser);
}

HWND EncoderPanel::Control(std::string_view name) const {
  if (name.empty()) return nullptr;
  for (const Named& named : controls_by_name_) {
    if (named.name == name) return named.handle;
  }
  return nullptr;
}

void EncoderPanel::OnCall(const cardlib::CallRecord& record) {
  // On the simulated encoder every status has a meaning; with the maker's
  // library only the ones the program relies on.
  std::wstring text = WithCrLf(cardlib::FormatCallRecord(
      record, clock_.Now(),
      controls_ ? controls_->Meanings() : cardlib::MeaningSource()));
  if (GetWindowTextLengthW(trace_) > 0) text.insert(0, L"\r\n");
  const LRESULT end = GetWindowTextLengthW(trace_);
  SendMessageW(trace_, EM_SETSEL, end, end);
  SendMessageW(trace_, EM_REPLACESEL, FALSE,
               reinterpret_cast<LPARAM>(text.c_str()));
  const LRESULT lines = SendMessageW(trace_, EM_GETLINECOUNT, 0, 0);
  if (lines > kTraceLineLimit) {
    const LRESULT cut =
        SendMessageW(trace_, EM_LINEINDEX, lines - kTraceLineLimit, 0);
    SendMessageW(trace_, EM_SETSEL, 0, cut);
    SendMessageW(trace_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L""));
    const LRESULT now = GetWindowTextLengthW(trace_);
    SendMessageW(trace_, EM_SETSEL, now, now);
  }
  SendMessageW(trace_, EM_SCROLLCARET, 0, 0);
  // A write or an erase changes the card in the field.
  if (controls_) RefreshSimulator();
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
  const std::wstring text = WindowText(trace_);
  if (OpenClipboard(handle_) == 0) {
    MessageBeep(MB_ICONWARNING);
    return;
  }
  EmptyClipboard();
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
    std::memcpy(GlobalLock(memory), text.c_str(), bytes);
    GlobalUnlock(memory);
    // The clipboard owns it from here on, unless it refused it.
    if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) {
      GlobalFree(memory);
    }
  }
  CloseClipboard();
}

void EncoderPanel::ClearTrace() { SetWindowTextW(trace_, L""); }

void EncoderPanel::PutChosenCard() {
  const LRESULT row = SendMessageW(card_choice_, CB_GETCURSEL, 0, 0);
  if (row == CB_ERR) return;
  controls_->PutCard(static_cast<int>(
      SendMessageW(card_choice_, CB_GETITEMDATA, static_cast<WPARAM>(row), 0)));
  RefreshSimulator();
}

void EncoderPanel::SetReadFails(bool on) {
  controls_->SetReadFails(on);
  RefreshSimulator();
}

void EncoderPanel::RefreshSimulator() {
  // Each card under its deck name and as what it is now, so a card written
  // or erased in this run shows as such wherever it lies. A combo box item
  // changes its text only by being put in anew.
  int widest = 0;
  for (int index = 0; index < static_cast<int>(card_names_.size()); ++index) {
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
    if (shown != wide) {
      SendMessageW(card_choice_, CB_DELETESTRING, row, 0);
      SendMessageW(card_choice_, CB_INSERTSTRING, row,
                   reinterpret_cast<LPARAM>(wide.c_str()));
      SendMessageW(card_choice_, CB_SETITEMDATA, row, index);
    }
    widest = std::max(widest, TextWidth(handle_, font_, entry));
  }
  // The open list shows every entry whole, however narrow the box.
  SendMessageW(
      card_choice_, CB_SETDROPPEDWIDTH,
      static_cast<WPARAM>(widest + GetSystemMetrics(SM_CXVSCROLL) + 12), 0);
  const int in_field = controls_->CardInField();
  SendMessageW(card_choice_, CB_SETCURSEL,
               static_cast<WPARAM>(in_field == kNoCard ? 0 : in_field + 1), 0);
  SendMessageW(read_fails_, BM_SETCHECK,
               controls_->ReadFails() ? BST_CHECKED : BST_UNCHECKED, 0);
  const std::wstring data = in_field == kNoCard
                                ? std::wstring()
                                : Widen(controls_->CardData(in_field));
  SetWindowTextW(card_data_, data.c_str());
}

void EncoderPanel::OnCommand(HWND control, WORD code) {
  if (control == card_choice_ && code == CBN_SELCHANGE) {
    PutChosenCard();
  } else if (control == read_fails_ && code == BN_CLICKED) {
    SetReadFails(SendMessageW(read_fails_, BM_GETCHECK, 0, 0) == BST_CHECKED);
  } else if (code == BN_CLICKED && control == save_) {
    SaveTrace();
  } else if (code == BN_CLICKED && control == copy_) {
    CopyTrace();
  } else if (code == BN_CLICKED && control == clear_) {
    ClearTrace();
  }
}

LRESULT CALLBACK EncoderPanel::WindowProc(HWND window, UINT message,
                                          WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self =
      reinterpret_cast<EncoderPanel*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr || self->handle_ != window) {
    return DefWindowProcW(window, message, wparam, lparam);
  }
  return self->HandleMessage(message, wparam, lparam);
}

LRESULT EncoderPanel::HandleMessage(UINT message, WPARAM wparam,
                                    LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      if (lparam == 0 && LOWORD(wparam) == IDCANCEL) {
        ShowWindow(handle_, SW_HIDE);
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
      const auto control = reinterpret_cast<HWND>(lparam);
      const int face = control == trace_ || control == card_data_
                           ? COLOR_WINDOW
                           : COLOR_BTNFACE;
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(dc, GetSysColor(face));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(face));
    }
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
