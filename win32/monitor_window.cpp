#include "win32/monitor_window.h"

#include <commctrl.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <utility>

#include "abi/quabel_calls.h"
#include "monitor/call_export.h"
#include "monitor/call_summary.h"
#include "monitor/encoder_state_text.h"
#include "monitor/monitor_texts.h"
#include "monitor/trace_rows.h"
#include "panel/panel_texts.h"
#include "panel/placement.h"
#include "panel/trace_file.h"
#include "win32/text_transfer.h"
#include "win32/wide.h"
#include "win32/window_class.h"

namespace win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"LockcardEncoderMonitor";
// What the host's threads post when calls wait in an empty inbox.
constexpr UINT kTakeCallsMessage = WM_APP + 1;
constexpr UINT kShowPlaceMessage = WM_APP + 2;
// Clear of IDOK and IDCANCEL, which the dialog keys send.
constexpr int kFirstControlId = 100;
constexpr LRESULT kAllProcesses = 0;
// Read-only boxes of many lines, scrolled both ways.
constexpr DWORD kFixedTextStyle = ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL |
                                  ES_AUTOHSCROLL | WS_VSCROLL | WS_HSCROLL |
                                  WS_TABSTOP;

// Boxes the operator types in, where Return sets what they hold.
bool TypedIn(monitor::MonitorControlKind kind) {
  return kind == monitor::MonitorControlKind::kNumber ||
         kind == monitor::MonitorControlKind::kCardDataEntry;
}

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

int SpinPosition(HWND spin) {
  BOOL failed = FALSE;
  const auto position = static_cast<int>(
      SendMessageW(spin, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&failed)));
  // What the box shows again, as the position used.
  if (failed != FALSE) SendMessageW(spin, UDM_SETPOS32, 0, position);
  return position;
}

}  // namespace

MonitorWindow::MonitorWindow(monitor::MonitorFeed& feed,
                             std::optional<cardlib::SimulatorControls> controls,
                             const std::string& host_name,
                             const std::string& host_place, HWND owner)
    : feed_(feed), controls_(controls) {
  history_.WatchProcesses(&process_choices_);
  RegisterFaceWindowClass(
      kWindowClass,
      &ObjectWindowProc<MonitorWindow, &MonitorWindow::HandleMessage>);
  choose_save_path_ = [this] {
    return AskSavePath(handle_, monitor::kSaveDialogTitle,
                       monitor::kSaveFileName,
                       {{monitor::kJsonLinesFilesName, L"*.jsonl"},
                        {panel::kTextFilesName, L"*.txt"}},
                       L"jsonl");
  };
  font_ = CreateMessageFont();
  trace_font_ = CreateTraceFont();

  const std::wstring title =
      Widen(std::string(monitor::kMonitorTitle) + " — " + host_name);
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  handle_ = CreateWindowExW(
      WS_EX_CONTROLPARENT, kWindowClass, title.c_str(),
      WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
      std::min<int>(monitor::kMonitorStartSize.width, work.right - work.left),
      std::min<int>(monitor::kMonitorStartSize.height, work.bottom - work.top),
      owner, nullptr, GetModuleHandleW(nullptr), this);

  const TEXTMETRICW metrics = FontMetrics(handle_, font_);
  line_height_ = metrics.tmHeight;
  char_width_ = metrics.tmAveCharWidth;

  host_text_ = std::string(monitor::kHostText) + host_name + "\n";
  for (std::size_t row = 0; row < made_.size(); ++row) {
    made_.at(row) = Create(row, host_text_ + host_place);
  }
  for (std::size_t row = 0; row < made_.size(); ++row) {
    if (monitor::kMonitorControls.at(row).kind !=
        monitor::MonitorControlKind::kGroupBox) {
      continue;
    }
    EraseWithFace(made_.at(row).control);
    // Under every control, those it frames included.
    SetWindowPos(made_.at(row).control, HWND_BOTTOM, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  UpdateSummary();
  ShowFaults();
  LayOut();
  feed_.SetWake(
      [window = handle_] { PostMessageW(window, kTakeCallsMessage, 0, 0); });
}

void MonitorWindow::PostPlace(std::string host_place) {
  {
    std::lock_guard lock(place_mutex_);
    posted_place_ = std::move(host_place);
  }
  PostMessageW(handle_, kShowPlaceMessage, 0, 0);
}

MonitorWindow::~MonitorWindow() {
  if (handle_ != nullptr) {
    SetWindowLongPtrW(handle_, GWLP_USERDATA, 0);
    DestroyWindow(handle_);
  }
  DeleteObject(font_);
  DeleteObject(trace_font_);
}

HWND MonitorWindow::Add(const wchar_t* window_class, std::string_view text,
                        DWORD style, DWORD ex_style) {
  const std::wstring wide = WithCrLf(text);
  // Each control goes below the earlier ones: the order they are made in
  // is the order of Tab and of the marked letters.
  const int id = kFirstControlId + controls_made_++;
  HWND control = CreateWindowExW(
      ex_style, window_class, wide.c_str(),
      WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, 0, 0, 0, 0, handle_,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
      GetModuleHandleW(nullptr), nullptr);
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  return control;
}

HWND MonitorWindow::Control(std::string_view name) const {
  const std::size_t row = monitor::MonitorRow(name);
  if (name.empty() || row == monitor::kNoMonitorRow) return nullptr;
  return made_.at(row).control;
}

std::size_t MonitorWindow::RowOf(HWND control) const {
  for (std::size_t row = 0; row < made_.size(); ++row) {
    const Made& made = made_.at(row);
    if (control == made.control || control == made.spin ||
        control == made.suffix) {
      return row;
    }
  }
  return monitor::kNoMonitorRow;
}

MonitorWindow::Made MonitorWindow::Create(std::size_t row,
                                          const std::string& host_text) {
  using enum monitor::MonitorControlKind;
  const monitor::MonitorControl& described = monitor::kMonitorControls.at(row);
  Made made;
  switch (described.kind) {
    case kLabel:
      made.control = Add(L"STATIC", described.text, SS_LEFT);
      break;
    case kProcessList: {
      made.control =
          Add(WC_COMBOBOXW, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP);
      const std::wstring all = Widen(monitor::kAllProcessesText);
      SendMessageW(made.control, CB_ADDSTRING, 0,
                   reinterpret_cast<LPARAM>(all.c_str()));
      SendMessageW(made.control, CB_SETITEMDATA, 0, kAllProcesses);
      SendMessageW(made.control, CB_SETCURSEL, 0, 0);
      break;
    }
    case kCallTable:
      // The rows are asked for as they are painted: a long day of calls
      // costs the table nothing.
      made.control = Add(WC_LISTVIEWW, "",
                         LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL |
                             LVS_SHOWSELALWAYS | WS_TABSTOP,
                         WS_EX_CLIENTEDGE);
      SendMessageW(made.control, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                   LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES |
                       LVS_EX_DOUBLEBUFFER | LVS_EX_INFOTIP);
      for (std::size_t column = 0; column < monitor::kCallColumns.size();
           ++column) {
        std::wstring header = Widen(monitor::kCallColumns.at(column));
        LVCOLUMNW added{};
        added.mask = LVCF_TEXT | LVCF_SUBITEM;
        added.pszText = header.data();
        added.iSubItem = static_cast<int>(column);
        SendMessageW(made.control, LVM_INSERTCOLUMNW, column,
                     reinterpret_cast<LPARAM>(&added));
        column_widths_.push_back(
            static_cast<int>(
                SendMessageW(made.control, LVM_GETSTRINGWIDTHW, 0,
                             reinterpret_cast<LPARAM>(header.c_str()))) +
            monitor::kCellPadding);
        set_widths_.push_back(-1);
      }
      break;
    case kFixedText:
      made.control = Add(L"EDIT", "", kFixedTextStyle, WS_EX_CLIENTEDGE);
      SendMessageW(made.control, WM_SETFONT,
                   reinterpret_cast<WPARAM>(trace_font_), FALSE);
      break;
    case kButton:
      made.control = Add(L"BUTTON", described.text, BS_PUSHBUTTON | WS_TABSTOP);
      break;
    case kHostText:
      made.control = Add(L"STATIC", host_text, SS_LEFT | SS_NOPREFIX);
      break;
    case kStateText:
    case kHeldCall:
      made.control = Add(L"STATIC", "", SS_LEFT | SS_NOPREFIX);
      break;
    case kGroupBox:
      made.control = Add(L"BUTTON", described.text, BS_GROUPBOX);
      break;
    case kFunctionList:
      made.control =
          Add(WC_COMBOBOXW, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP);
      for (const quabel::Function& function : quabel::kFunctions) {
        const std::wstring name = Widen(function.name);
        SendMessageW(made.control, CB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>(name.c_str()));
      }
      SendMessageW(made.control, CB_SETCURSEL, 0, 0);
      break;
    case kNumber: {
      const monitor::NumberField& number = described.number;
      made.control = Add(
          L"EDIT", "",
          ES_AUTOHSCROLL | WS_TABSTOP | (number.lowest >= 0 ? ES_NUMBER : 0),
          WS_EX_CLIENTEDGE);
      made.spin = Add(
          UPDOWN_CLASSW, "",
          UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS);
      SendMessageW(made.spin, UDM_SETBUDDY,
                   reinterpret_cast<WPARAM>(made.control), 0);
      SendMessageW(made.spin, UDM_SETRANGE32,
                   static_cast<WPARAM>(number.lowest), number.highest);
      SendMessageW(made.spin, UDM_SETPOS32, 0, number.start);
      UDACCEL step{0, static_cast<UINT>(number.step)};
      SendMessageW(made.spin, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&step));
      if (!number.suffix.empty()) {
        made.suffix = Add(L"STATIC", number.suffix, SS_LEFT);
      }
      break;
    }
    case kCheckBox:
      made.control = Add(L"BUTTON", described.text,
                         BS_AUTOCHECKBOX | BS_MULTILINE | WS_TABSTOP);
      break;
    case kCardDataEntry:
      made.control =
          Add(L"EDIT", "", ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE);
      SendMessageW(made.control, EM_SETLIMITTEXT,
                   static_cast<WPARAM>(described.text_limit), 0);
      break;
  }
  return made;
}

SIZE MonitorWindow::TextSize(HWND control, int width) const {
  const std::wstring text = WindowText(control);
  HDC dc = GetDC(handle_);
  HGDIOBJ old = SelectObject(dc, font_);
  RECT bounds{0, 0, width, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &bounds,
            DT_CALCRECT | (width > 0 ? DT_WORDBREAK : DT_SINGLELINE));
  SelectObject(dc, old);
  ReleaseDC(handle_, dc);
  return {bounds.right, std::max<LONG>(bounds.bottom, line_height_)};
}

monitor::MonitorMetrics MonitorWindow::Metrics() const {
  return {.line_height = line_height_,
          .char_width = char_width_,
          .text_size = [this](std::size_t row, int width) {
            const SIZE size = TextSize(made_.at(row).control, width);
            return panel::Size{size.cx, size.cy};
          }};
}

void MonitorWindow::LayOut() {
  if (handle_ == nullptr || made_.back().control == nullptr) return;
  RECT client{};
  GetClientRect(handle_, &client);
  const monitor::MonitorPlaces places =
      monitor::LayOutMonitor({client.right, client.bottom}, Metrics());
  for (std::size_t row = 0; row < made_.size(); ++row) {
    const Made& made = made_.at(row);
    panel::Rect place = places.at(row);
    if (made.suffix != nullptr) {
      // The suffix after the number, on the number's line.
      const int suffix_width = char_width_ * 4;
      place.width -= suffix_width;
      MoveWindow(made.suffix, place.Right() + 2, place.top + 4,
                 suffix_width - 2, line_height_ + 2, FALSE);
    }
    MoveWindow(made.control, place.left, place.top, place.width, place.height,
               FALSE);
    // The arrows follow their box only when told.
    if (made.spin != nullptr) {
      SendMessageW(made.spin, UDM_SETBUDDY,
                   reinterpret_cast<WPARAM>(made.control), 0);
    }
  }
  FitColumns();
  // The controls were moved without painting: all of them anew, at once.
  RedrawWindow(handle_, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

bool MonitorWindow::ShowPanelBeside(EncoderPanel& panel) {
  RECT frame{};
  GetWindowRect(handle_, &frame);
  RECT client{};
  GetClientRect(handle_, &client);
  const int frame_width = (frame.right - frame.left) - client.right;
  return panel.ShowAtStartBeside(
      handle_,
      monitor::MonitorMinimumClientSize(Metrics()).width + frame_width);
}

void MonitorWindow::FitColumns() {
  // Each column as wide as its widest text; the status and its meaning,
  // which can be long, take the rest.
  HWND calls = Control("Calls");
  RECT table{};
  GetClientRect(calls, &table);
  int others = 0;
  // Only the widths that changed: each change draws the header and the
  // rows again, and the widths settle after the first calls.
  const auto set_width = [this, calls](std::size_t column, int width) {
    if (set_widths_[column] == width) return;
    set_widths_[column] = width;
    SendMessageW(calls, LVM_SETCOLUMNWIDTH, column, width);
  };
  for (std::size_t column = 0; column < column_widths_.size(); ++column) {
    if (column == monitor::kStatusColumn) continue;
    set_width(column, column_widths_[column]);
    others += column_widths_[column];
  }
  set_width(monitor::kStatusColumn,
            std::max(column_widths_[monitor::kStatusColumn],
                     static_cast<int>(table.right) - others));
}

bool MonitorWindow::HandleKey(const MSG& message) {
  if (message.hwnd != handle_ && IsChild(handle_, message.hwnd) == FALSE) {
    return false;
  }
  // Return in a box sets what it holds, as leaving the box does.
  if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN) {
    const std::size_t row = RowOf(message.hwnd);
    if (row != monitor::kNoMonitorRow &&
        message.hwnd == made_.at(row).control &&
        TypedIn(monitor::kMonitorControls.at(row).kind) &&
        monitor::kMonitorControls.at(row).on_activate !=
            monitor::MonitorAction::kNone) {
      monitor::Perform(monitor::kMonitorControls.at(row).on_activate, *this);
      return true;
    }
  }
  MSG copy = message;
  return IsDialogMessageW(handle_, &copy) != 0;
}

std::string MonitorWindow::DetailsText() const {
  return WithoutCr(WindowText(Control("CallDetails")));
}

std::string MonitorWindow::SummaryText() const {
  return WithoutCr(WindowText(Control("Summary")));
}

void MonitorWindow::TakeCalls() { monitor::TakeCalls(feed_, *this); }

void MonitorWindow::AddCalls(std::vector<monitor::MonitoredCall> calls) {
  if (calls.empty()) return;
  history_.Fit(calls);
  made_row_ = -1;
  // The calls that go take their rows from the top: the selected row moves
  // up with its call, or goes with it.
  const std::size_t dropping = history_.DropsFor(calls.size());
  const auto gone =
      static_cast<LRESULT>(history_.ShownAmongOldest(filter_, dropping));
  history_.DropOldest(dropping);
  HWND table = Control("Calls");
  const LRESULT selected = SendMessageW(table, LVM_GETNEXTITEM,
                                        static_cast<WPARAM>(-1), LVNI_SELECTED);
  for (const monitor::MonitoredCall& call : calls) {
    history_.Append(call);
    if (filter_.Shows(call)) Measure(call);
  }
  if (gone > 0 && selected >= 0) {
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(table, LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                 reinterpret_cast<LPARAM>(&state));
    if (selected >= gone) {
      state.state = LVIS_SELECTED | LVIS_FOCUSED;
      SendMessageW(table, LVM_SETITEMSTATE,
                   static_cast<WPARAM>(selected - gone),
                   reinterpret_cast<LPARAM>(&state));
    }
  }
  ShowRowCount(/*rows_moved=*/dropping > 0);
  UpdateProcesses();
  UpdateSummary();
  ShowFaults();
  if (on_calls_) on_calls_();
}

void MonitorWindow::ShowCalls() {
  HWND calls = Control("Calls");
  filter_ = Filter();
  made_row_ = -1;
  SendMessageW(calls, LVM_SETITEMCOUNT, 0, 0);
  SetWindowTextW(Control("CallDetails"), L"");
  for (std::size_t column = 0; column < column_widths_.size(); ++column) {
    std::wstring header = Widen(monitor::kCallColumns.at(column));
    column_widths_[column] = static_cast<int>(SendMessageW(
                                 calls, LVM_GETSTRINGWIDTHW, 0,
                                 reinterpret_cast<LPARAM>(header.c_str()))) +
                             monitor::kCellPadding;
  }
  // Only when the filter changes or the calls are cleared: every row shown
  // measured again.
  history_.ForEachShown(
      filter_, [this](const monitor::MonitoredCall& call) { Measure(call); });
  ShowRowCount(/*rows_moved=*/true);
  UpdateSummary();
}

void MonitorWindow::ShowRowCount(bool rows_moved) {
  HWND calls = Control("Calls");
  const std::size_t rows = history_.ShownCount(filter_);
  SendMessageW(calls, LVM_SETITEMCOUNT, rows,
               LVSICF_NOSCROLL | LVSICF_NOINVALIDATEALL);
  // New rows at the end are drawn by the list itself; rows that show
  // other calls than before are drawn again here.
  if (rows_moved) InvalidateRect(calls, nullptr, FALSE);
  FitColumns();
  if (rows > 0) SendMessageW(calls, LVM_ENSUREVISIBLE, rows - 1, FALSE);
}

void MonitorWindow::Measure(const monitor::MonitoredCall& call) {
  const monitor::RowTexts cells = monitor::RowTextsOf(call);
  for (std::size_t column = 0; column < cells.size(); ++column) {
    const std::wstring text = Widen(cells.at(column));
    column_widths_[column] = std::max(
        column_widths_[column],
        static_cast<int>(SendMessageW(Control("Calls"), LVM_GETSTRINGWIDTHW, 0,
                                      reinterpret_cast<LPARAM>(text.c_str()))) +
            monitor::kCellPadding);
  }
}

const monitor::RowTexts* MonitorWindow::RowAt(int row) {
  if (row < 0 ||
      static_cast<std::size_t>(row) >= history_.ShownCount(filter_)) {
    return nullptr;
  }
  if (made_row_ != row) {
    const monitor::MonitoredCall call =
        history_.Shown(filter_, static_cast<std::size_t>(row));
    made_texts_ = monitor::RowTextsOf(call);
    made_through_spy_ = call.through_spy;
    made_row_ = row;
  }
  return &made_texts_;
}

void MonitorWindow::ShowSelected() {
  const LRESULT selected = SendMessageW(Control("Calls"), LVM_GETNEXTITEM,
                                        static_cast<WPARAM>(-1), LVNI_SELECTED);
  if (selected < 0 ||
      static_cast<std::size_t>(selected) >= history_.ShownCount(filter_)) {
    SetWindowTextW(Control("CallDetails"), L"");
    return;
  }
  const std::wstring text = WithCrLf(monitor::CallAsText(
      history_.Shown(filter_, static_cast<std::size_t>(selected))));
  SetWindowTextW(Control("CallDetails"), text.c_str());
}

void MonitorWindow::UpdateProcesses() {
  // Only the rows that changed since.
  HWND processes = Control("ProcessFilter");
  for (const monitor::ProcessChoices::Edit& edit :
       process_choices_.TakeEdits()) {
    if (edit.kind == monitor::ProcessChoices::Edit::Kind::kRemove) {
      SendMessageW(processes, CB_DELETESTRING, edit.row, 0);
      continue;
    }
    const std::wstring text = Widen(edit.text);
    const LRESULT row = SendMessageW(processes, CB_ADDSTRING, 0,
                                     reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageW(processes, CB_SETITEMDATA, static_cast<WPARAM>(row), edit.pid);
  }
  const auto chosen = static_cast<LRESULT>(process_choices_.chosen_row());
  if (SendMessageW(processes, CB_GETCURSEL, 0, 0) != chosen) {
    SendMessageW(processes, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
  }
}

monitor::CallFilter MonitorWindow::Filter() const {
  return process_choices_.filter();
}

void MonitorWindow::UpdateSummary() {
  SetWindowTextIfChanged(
      Control("Summary"),
      WithCrLf(monitor::SummaryText(history_.Summary(filter_))));
}

void MonitorWindow::Save() {
  const std::wstring chosen = choose_save_path_();
  if (chosen.empty()) return;
  const std::filesystem::path path(chosen);
  const std::string text = monitor::ExportCalls(
      history_, filter_,
      monitor::ExportFormatFor(platform::Utf8FromWide(chosen)));
  if (const std::optional<std::string> failed = panel::SaveTrace(path, text)) {
    ShowResult(panel::SaveFailedText(path, *failed));
  }
}

void MonitorWindow::Copy() {
  // Windows' own line ends, as every other program pastes them.
  CopyToClipboard(handle_,
                  WithCrLf(monitor::ExportCalls(history_, filter_,
                                                monitor::ExportFormat::kText)));
}

void MonitorWindow::Clear() {
  history_.Clear();
  UpdateProcesses();
  ShowCalls();
}

void MonitorWindow::SetFailNext() {
  const LRESULT row = SendMessageW(Control("FailFunction"), CB_GETCURSEL, 0, 0);
  if (row == CB_ERR) return;
  const std::string function =
      std::string(quabel::kFunctions.at(static_cast<std::size_t>(row)).name);
  const int result =
      controls_->FailNext(function, SpinPosition(MadeOf("FailStatus").spin));
  ShowResult(
      monitor::ControlResultText(*controls_, "QuabelSim_FailNext", result));
}

void MonitorWindow::SetSlow() {
  controls_->SetSlow(SpinPosition(MadeOf("SlowMs").spin));
}

void MonitorWindow::SetNoAnswer() {
  controls_->SetNoAnswer(SendMessageW(Control("NoAnswer"), BM_GETCHECK, 0, 0) ==
                         BST_CHECKED);
}

void MonitorWindow::ShowFile(const std::string& name, const std::string& about,
                             std::vector<monitor::MonitoredCall> calls) {
  SetWindowTextW(handle_, Widen(std::string(monitor::kMonitorTitle) + " — " +
                                std::string(monitor::kFileTitleText) + name)
                              .c_str());
  host_text_ = std::string(monitor::kFileText) + name + "\n";
  SetWindowTextW(Control("HostPlace"), WithCrLf(host_text_ + about).c_str());
  // No encoder stands behind a saved trace: nothing to set faults on.
  for (std::size_t row = 0; row < made_.size(); ++row) {
    if (!monitor::SetsTheEncoder(row)) continue;
    for (HWND each :
         {made_.at(row).control, made_.at(row).spin, made_.at(row).suffix}) {
      if (each != nullptr) EnableWindow(each, FALSE);
    }
  }
  AddCalls(std::move(calls));
  LayOut();
}

void MonitorWindow::ShowFaults() {
  if (controls_) ShowFaultSettings(controls_->Slow(), controls_->NoAnswer());
}

void MonitorWindow::ShowFaultSettings(int slow_ms, bool no_answer) {
  // Only what changed: the monitor shows the faults after every batch.
  const WPARAM check = no_answer ? BST_CHECKED : BST_UNCHECKED;
  if (std::cmp_not_equal(SendMessageW(Control("NoAnswer"), BM_GETCHECK, 0, 0),
                         check)) {
    SendMessageW(Control("NoAnswer"), BM_SETCHECK, check, 0);
  }
  // Not under the operator's hands while they type.
  HWND spin = MadeOf("SlowMs").spin;
  if (GetFocus() != Control("SlowMs") &&
      SendMessageW(spin, UDM_GETPOS32, 0, 0) != slow_ms) {
    SendMessageW(spin, UDM_SETPOS32, 0, slow_ms);
  }
}

void MonitorWindow::ShowState(const desk::EncoderState& state) {
  ShowFaultSettings(state.slow_ms, state.no_answer);
  SetWindowTextIfChanged(Control("FaultsNow"),
                         Widen(monitor::FaultsText(state)));
  SetWindowTextIfChanged(
      Control("HeldCall"),
      Widen(state.held ? monitor::HeldCallText(*state.held) : ""));
  if (on_calls_) on_calls_();
}

void MonitorWindow::LayCard() {
  const std::string data =
      Trimmed(WithoutCr(WindowText(Control("PutCardData"))));
  const int result = controls_->PutData(data);
  ShowResult(
      monitor::ControlResultText(*controls_, "QuabelSim_PutData", result));
  if (on_calls_) on_calls_();
}

void MonitorWindow::ShowResult(std::string_view text) const {
  const std::wstring wide = WithCrLf(text);
  SetWindowTextW(Control("FaultResult"), wide.c_str());
}

void MonitorWindow::OnCommand(HWND control, WORD code) {
  using enum monitor::MonitorControlKind;
  const std::size_t row = RowOf(control);
  if (control == nullptr || row == monitor::kNoMonitorRow) return;
  const monitor::MonitorControl& described = monitor::kMonitorControls.at(row);
  const bool acted =
      (code == BN_CLICKED &&
       (described.kind == kButton || described.kind == kCheckBox)) ||
      (code == CBN_SELCHANGE && described.kind == kProcessList) ||
      // Leaving a number sets it, as Return does.
      (code == EN_KILLFOCUS && described.kind == kNumber);
  if (acted && control == made_.at(row).control) {
    if (described.kind == kProcessList) {
      const LRESULT chosen = SendMessageW(control, CB_GETCURSEL, 0, 0);
      process_choices_.Choose(
          chosen == CB_ERR ? 0 : static_cast<std::size_t>(chosen));
      UpdateProcesses();
    }
    monitor::Perform(described.on_activate, *this);
  }
}

void MonitorWindow::OnNotify(const NMHDR& header, LPARAM lparam) {
  if (header.hwndFrom != Control("Calls")) return;
  if (header.code == LVN_GETDISPINFOW) {
    auto* asked = reinterpret_cast<NMLVDISPINFOW*>(lparam);
    LVITEMW& item = asked->item;
    const monitor::RowTexts* texts = RowAt(item.iItem);
    if ((item.mask & LVIF_TEXT) == 0 || texts == nullptr || item.iSubItem < 0 ||
        static_cast<std::size_t>(item.iSubItem) >= texts->size()) {
      return;
    }
    const std::wstring text =
        Widen(texts->at(static_cast<std::size_t>(item.iSubItem)));
    lstrcpynW(item.pszText, text.c_str(), item.cchTextMax);
  }
  if (header.code == LVN_GETINFOTIPW) {
    // Beside a row of the spy's, what the narrow program column shortens.
    auto* tip = reinterpret_cast<NMLVGETINFOTIPW*>(lparam);
    if (RowAt(tip->iItem) != nullptr && made_through_spy_ &&
        tip->pszText != nullptr && tip->cchTextMax > 0) {
      lstrcpynW(tip->pszText, Widen(monitor::kThroughSpyText).c_str(),
                tip->cchTextMax);
    }
  }
  if (header.code == LVN_ITEMCHANGED) {
    const auto* changed = reinterpret_cast<const NMLISTVIEW*>(lparam);
    if (((changed->uNewState ^ changed->uOldState) & LVIS_SELECTED) != 0) {
      ShowSelected();
    }
  }
}

LRESULT MonitorWindow::HandleMessage(UINT message, WPARAM wparam,
                                     LPARAM lparam) {
  HWND window = handle_;
  switch (message) {
    case kTakeCallsMessage:
      TakeCalls();
      return 0;
    case kShowPlaceMessage: {
      std::string place;
      {
        std::lock_guard lock(place_mutex_);
        place = posted_place_;
      }
      SetWindowTextW(Control("HostPlace"),
                     WithCrLf(host_text_ + place).c_str());
      LayOut();
      return 0;
    }
    case WM_COMMAND:
      OnCommand(reinterpret_cast<HWND>(lparam), HIWORD(wparam));
      return 0;
    case WM_NOTIFY:
      OnNotify(*reinterpret_cast<const NMHDR*>(lparam), lparam);
      return 0;
    case WM_VSCROLL: {
      // The arrows beside a number changed it.
      auto* const spin = reinterpret_cast<HWND>(lparam);
      const std::size_t row = RowOf(spin);
      if (row != monitor::kNoMonitorRow && spin == made_.at(row).spin &&
          LOWORD(wparam) == SB_THUMBPOSITION) {
        monitor::Perform(monitor::kMonitorControls.at(row).on_activate, *this);
      }
      return 0;
    }
    case WM_SIZE:
      LayOut();
      return 0;
    case WM_GETMINMAXINFO: {
      if (char_width_ == 0) break;  // not measured yet
      const panel::Size minimum = monitor::MonitorMinimumClientSize(Metrics());
      RECT frame{0, 0, minimum.width, minimum.height};
      AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE,
                         WS_EX_CONTROLPARENT);
      auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
      limits->ptMinTrackSize.x = frame.right - frame.left;
      limits->ptMinTrackSize.y = frame.bottom - frame.top;
      return 0;
    }
    case WM_CTLCOLORSTATIC: {
      // The read-only boxes keep a white field, as text to read and copy.
      auto* const control = reinterpret_cast<HWND>(lparam);
      const std::size_t row = RowOf(control);
      if (row == monitor::kNoMonitorRow ||
          monitor::kMonitorControls.at(row).kind !=
              monitor::MonitorControlKind::kFixedText) {
        break;
      }
      auto* dc = reinterpret_cast<HDC>(wparam);
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(dc, GetSysColor(COLOR_WINDOW));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    }
    case WM_DESTROY:
      if (on_closed_) on_closed_();
      break;
    case WM_NCDESTROY:
      handle_ = nullptr;
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace win32
