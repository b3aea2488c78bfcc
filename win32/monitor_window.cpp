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
// The window's start size, as the monitor opens on every system.
constexpr int kStartWidth = 1100;
constexpr int kStartHeight = 640;
// In characters of the window's face: the encoder's column is narrow, the
// trace takes what it leaves.
constexpr int kFaultColumnChars = 44;
constexpr int kMargin = 8;
constexpr int kGap = 6;
// A cell's text keeps this much room on either side in the table.
constexpr int kCellPadding = 14;
constexpr int kSlowestMs = 600000;
constexpr int kSlowStepMs = 500;
constexpr int kStatusLimit = 9999;
constexpr int kCardDataLimit = 256;
// How many entries an open list shows at once.
constexpr int kOpenListLines = 12;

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
  handle_ = CreateWindowExW(WS_EX_CONTROLPARENT, kWindowClass, title.c_str(),
                            WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                            CW_USEDEFAULT, CW_USEDEFAULT,
                            std::min<int>(kStartWidth, work.right - work.left),
                            std::min<int>(kStartHeight, work.bottom - work.top),
                            owner, nullptr, GetModuleHandleW(nullptr), this);

  HDC dc = GetDC(handle_);
  HGDIOBJ old = SelectObject(dc, font_);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(handle_, dc);
  line_height_ = metrics.tmHeight;
  char_width_ = metrics.tmAveCharWidth;

  CreateTrace();
  host_text_ = std::string(monitor::kHostText) + host_name + "\n";
  CreateFaults(host_text_ + host_place);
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
                        DWORD style, DWORD ex_style, std::string_view name) {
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
  if (!name.empty()) named_.emplace_back(name, control);
  return control;
}

HWND MonitorWindow::AddSpin(HWND buddy, int lowest, int highest, int value) {
  HWND spin =
      Add(UPDOWN_CLASSW, "",
          UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS);
  SendMessageW(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy), 0);
  SendMessageW(spin, UDM_SETRANGE32, static_cast<WPARAM>(lowest), highest);
  SendMessageW(spin, UDM_SETPOS32, 0, value);
  return spin;
}

HWND MonitorWindow::Control(std::string_view name) const {
  for (const auto& [each, control] : named_) {
    if (each == name) return control;
  }
  return nullptr;
}

void MonitorWindow::CreateTrace() {
  process_label_ = Add(L"STATIC", monitor::kProcessFilterText, SS_LEFT);
  processes_ = Add(WC_COMBOBOXW, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP,
                   0, "ProcessFilter");
  const std::wstring all = Widen(monitor::kAllProcessesText);
  SendMessageW(processes_, CB_ADDSTRING, 0,
               reinterpret_cast<LPARAM>(all.c_str()));
  SendMessageW(processes_, CB_SETITEMDATA, 0, kAllProcesses);
  SendMessageW(processes_, CB_SETCURSEL, 0, 0);

  calls_label_ = Add(L"STATIC", monitor::kCallsText, SS_LEFT);
  // The rows are asked for as they are painted: a long day of calls costs
  // the table nothing.
  calls_ = Add(WC_LISTVIEWW, "",
               LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
                   WS_TABSTOP,
               WS_EX_CLIENTEDGE, "Calls");
  SendMessageW(calls_, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
               LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_DOUBLEBUFFER |
                   LVS_EX_INFOTIP);
  for (std::size_t column = 0; column < monitor::kCallColumns.size();
       ++column) {
    std::wstring header = Widen(monitor::kCallColumns.at(column));
    LVCOLUMNW added{};
    added.mask = LVCF_TEXT | LVCF_SUBITEM;
    added.pszText = header.data();
    added.iSubItem = static_cast<int>(column);
    SendMessageW(calls_, LVM_INSERTCOLUMNW, column,
                 reinterpret_cast<LPARAM>(&added));
    column_widths_.push_back(static_cast<int>(SendMessageW(
                                 calls_, LVM_GETSTRINGWIDTHW, 0,
                                 reinterpret_cast<LPARAM>(header.c_str()))) +
                             kCellPadding);
  }

  details_label_ = Add(L"STATIC", monitor::kDetailsText, SS_LEFT);
  constexpr DWORD kFixedText = ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL |
                               ES_AUTOHSCROLL | WS_VSCROLL | WS_HSCROLL |
                               WS_TABSTOP;
  details_ = Add(L"EDIT", "", kFixedText, WS_EX_CLIENTEDGE, "CallDetails");
  SendMessageW(details_, WM_SETFONT, reinterpret_cast<WPARAM>(trace_font_),
               FALSE);
  const struct {
    std::string_view text;
    std::string_view name;
  } buttons[] = {{panel::kSaveText, "SaveCalls"},
                 {panel::kCopyText, "CopyCalls"},
                 {panel::kClearText, "ClearCalls"}};
  for (const auto& button : buttons) {
    buttons_.push_back(Add(L"BUTTON", button.text, BS_PUSHBUTTON | WS_TABSTOP,
                           0, button.name));
  }
  summary_label_ = Add(L"STATIC", monitor::kSummaryText, SS_LEFT);
  summary_ = Add(L"EDIT", "", kFixedText, WS_EX_CLIENTEDGE, "Summary");
  SendMessageW(summary_, WM_SETFONT, reinterpret_cast<WPARAM>(trace_font_),
               FALSE);
  UpdateSummary();
}

void MonitorWindow::CreateFaults(const std::string& host_text) {
  host_place_ =
      Add(L"STATIC", host_text, SS_LEFT | SS_NOPREFIX, 0, "HostPlace");
  // The faults set now, by this monitor or by any program, and the call
  // they hold.
  faults_now_ = Add(L"STATIC", "", SS_LEFT | SS_NOPREFIX, 0, "FaultsNow");
  held_call_ = Add(L"STATIC", "", SS_LEFT | SS_NOPREFIX, 0, "HeldCall");
  fault_group_ = Add(L"BUTTON", monitor::kFaultGroupText, BS_GROUPBOX);
  fault_labels_.push_back(Add(L"STATIC", monitor::kFailNextText, SS_LEFT));
  fail_function_ =
      Add(WC_COMBOBOXW, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0,
          "FailFunction");
  for (const quabel::Function& function : quabel::kFunctions) {
    const std::wstring name = Widen(function.name);
    SendMessageW(fail_function_, CB_ADDSTRING, 0,
                 reinterpret_cast<LPARAM>(name.c_str()));
  }
  SendMessageW(fail_function_, CB_SETCURSEL, 0, 0);
  fault_labels_.push_back(Add(L"STATIC", monitor::kFailStatusText, SS_LEFT));
  fail_status_ = Add(L"EDIT", "", ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE,
                     "FailStatus");
  fail_status_spin_ = AddSpin(fail_status_, -kStatusLimit, kStatusLimit, 1);
  set_fail_next_ = Add(L"BUTTON", monitor::kSetFailNextText,
                       BS_PUSHBUTTON | WS_TABSTOP, 0, "SetFailNext");
  // The faults that hold calls: slow answers, and none at all until the
  // box is cleared again.
  fault_labels_.push_back(Add(L"STATIC", monitor::kSlowText, SS_LEFT));
  slow_ms_ = Add(L"EDIT", "", ES_NUMBER | ES_AUTOHSCROLL | WS_TABSTOP,
                 WS_EX_CLIENTEDGE, "SlowMs");
  slow_spin_ = AddSpin(slow_ms_, 0, kSlowestMs, 0);
  UDACCEL step{0, kSlowStepMs};
  SendMessageW(slow_spin_, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&step));
  ms_suffix_ = Add(L"STATIC", monitor::kMillisecondsSuffix, SS_LEFT);
  no_answer_ = Add(L"BUTTON", monitor::kNoAnswerText,
                   BS_AUTOCHECKBOX | BS_MULTILINE | WS_TABSTOP, 0, "NoAnswer");

  put_group_ = Add(L"BUTTON", monitor::kPutDataGroupText, BS_GROUPBOX);
  card_data_label_ = Add(L"STATIC", monitor::kPutDataText, SS_LEFT);
  card_data_ = Add(L"EDIT", "", ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE,
                   "PutCardData");
  SendMessageW(card_data_, EM_SETLIMITTEXT, kCardDataLimit, 0);
  lay_card_ = Add(L"BUTTON", monitor::kLayCardText, BS_PUSHBUTTON | WS_TABSTOP,
                  0, "LayCard");
  fault_result_ = Add(L"STATIC", "", SS_LEFT | SS_NOPREFIX, 0, "FaultResult");

  for (HWND group : {fault_group_, put_group_}) {
    EraseWithFace(group);
    // Under every control, those it frames included.
    SetWindowPos(group, HWND_BOTTOM, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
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

void MonitorWindow::LayOut() {
  if (handle_ == nullptr || summary_ == nullptr) return;
  RECT client{};
  GetClientRect(handle_, &client);
  const int fault_width = char_width_ * kFaultColumnChars;
  const int trace_width =
      std::max<int>(char_width_ * 20, client.right - 3 * kMargin - fault_width);
  const int field = line_height_ + 8;
  const int button = line_height_ + 12;
  const int label = line_height_ + 2;
  const int left = kMargin;
  int top = kMargin;

  const int label_width = TextSize(process_label_, 0).cx;
  MoveWindow(process_label_, left, top + 4, label_width, label, FALSE);
  MoveWindow(processes_, left + label_width + kGap, top,
             trace_width - label_width - kGap, field * kOpenListLines, FALSE);
  top += field + kGap;
  MoveWindow(calls_label_, left, top, trace_width, label, FALSE);
  top += label;
  // The table, the selected call and the summary share what is left, as
  // 3 : 2 : 1.
  const int below = kGap + label + kGap + button + kGap + label + kMargin;
  const int shared =
      std::max<int>(6 * line_height_, client.bottom - top - below);
  const int calls_height = shared * 3 / 6;
  const int details_height = shared * 2 / 6;
  MoveWindow(calls_, left, top, trace_width, calls_height, FALSE);
  top += calls_height + kGap;
  MoveWindow(details_label_, left, top, trace_width, label, FALSE);
  top += label;
  MoveWindow(details_, left, top, trace_width, details_height, FALSE);
  top += details_height + kGap;
  int button_left = left;
  for (HWND each : buttons_) {
    const int width = std::max<int>(char_width_ * 12,
                                    TextSize(each, 0).cx + 2 * kCellPadding);
    MoveWindow(each, button_left, top, width, button, FALSE);
    button_left += width + kGap;
  }
  top += button + kGap;
  MoveWindow(summary_label_, left, top, trace_width, label, FALSE);
  top += label;
  MoveWindow(summary_, left, top, trace_width,
             shared - calls_height - details_height, FALSE);

  LayOutFaults(left + trace_width + kMargin, fault_width);
  FitColumns();
  // The controls were moved without painting: all of them anew, at once.
  RedrawWindow(handle_, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

int MonitorWindow::MinimumClientWidth() const {
  return 2 * char_width_ * kFaultColumnChars + 3 * kMargin;
}

bool MonitorWindow::ShowPanelBeside(EncoderPanel& panel) {
  RECT frame{};
  GetWindowRect(handle_, &frame);
  RECT client{};
  GetClientRect(handle_, &client);
  const int frame_width = (frame.right - frame.left) - client.right;
  return panel.ShowAtStartBeside(handle_, MinimumClientWidth() + frame_width);
}

int MonitorWindow::LayOutFaults(int left, int width) {
  const int field = line_height_ + 8;
  const int button = line_height_ + 12;
  const int label = line_height_ + 2;
  const int inner_left = left + kGap + 2;
  const int inner_width = width - 2 * (kGap + 2);
  int top = kMargin;
  const int place_height = TextSize(host_place_, width).cy;
  MoveWindow(host_place_, left, top, width, place_height, FALSE);
  top += place_height + kGap;
  for (HWND state : {faults_now_, held_call_}) {
    MoveWindow(state, left, top, width, 2 * line_height_, FALSE);
    top += 2 * line_height_ + kGap;
  }

  // A label above each field: the column is too narrow for both in a row.
  const auto stack = [&](HWND control, int height) {
    MoveWindow(control, inner_left, top, inner_width, height, FALSE);
    top += height;
  };
  const auto button_row = [&](HWND control) {
    MoveWindow(control, inner_left, top + kGap / 2,
               std::max<int>(char_width_ * 12, TextSize(control, 0).cx + 28),
               button, FALSE);
    top += button + kGap;
  };
  const auto group = [&](HWND box, int group_top) {
    MoveWindow(box, left, group_top, width, top - group_top, FALSE);
    top += kGap;
  };

  int group_top = top;
  top += label + kGap / 2;
  stack(fault_labels_.at(0), label);
  MoveWindow(fail_function_, inner_left, top, inner_width,
             field * kOpenListLines, FALSE);
  top += field + kGap / 2;
  stack(fault_labels_.at(1), label);
  stack(fail_status_, field);
  // The arrows follow their box only when told.
  SendMessageW(fail_status_spin_, UDM_SETBUDDY,
               reinterpret_cast<WPARAM>(fail_status_), 0);
  button_row(set_fail_next_);
  stack(fault_labels_.at(2), label);
  const int suffix_width = char_width_ * 4;
  MoveWindow(slow_ms_, inner_left, top, inner_width - suffix_width, field,
             FALSE);
  SendMessageW(slow_spin_, UDM_SETBUDDY, reinterpret_cast<WPARAM>(slow_ms_), 0);
  MoveWindow(ms_suffix_, inner_left + inner_width - suffix_width + 2, top + 4,
             suffix_width - 2, label, FALSE);
  top += field + kGap / 2;
  // The box's own square takes some room left of its text.
  stack(no_answer_,
        TextSize(no_answer_, inner_width - 2 * line_height_).cy + kGap);
  top += kGap;
  group(fault_group_, group_top);

  group_top = top;
  top += label + kGap / 2;
  stack(card_data_label_, label);
  stack(card_data_, field);
  button_row(lay_card_);
  group(put_group_, group_top);

  MoveWindow(fault_result_, left, top, width, 4 * line_height_, FALSE);
  return top + 4 * line_height_;
}

void MonitorWindow::FitColumns() {
  // Each column as wide as its widest text; the status and its meaning,
  // which can be long, take the rest.
  RECT table{};
  GetClientRect(calls_, &table);
  int others = 0;
  for (std::size_t column = 0; column < column_widths_.size(); ++column) {
    if (column == monitor::kStatusColumn) continue;
    SendMessageW(calls_, LVM_SETCOLUMNWIDTH, column, column_widths_[column]);
    others += column_widths_[column];
  }
  SendMessageW(calls_, LVM_SETCOLUMNWIDTH, monitor::kStatusColumn,
               std::max(column_widths_[monitor::kStatusColumn],
                        static_cast<int>(table.right) - others));
}

bool MonitorWindow::HandleKey(const MSG& message) {
  if (message.hwnd != handle_ && IsChild(handle_, message.hwnd) == FALSE) {
    return false;
  }
  // Return in a box sets what it holds, as leaving the box does.
  if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN) {
    if (message.hwnd == slow_ms_) {
      SetSlow();
      return true;
    }
    if (message.hwnd == card_data_) {
      LayCard();
      return true;
    }
  }
  MSG copy = message;
  return IsDialogMessageW(handle_, &copy) != 0;
}

std::string MonitorWindow::DetailsText() const {
  return WithoutCr(WindowText(details_));
}

std::string MonitorWindow::SummaryText() const {
  return WithoutCr(WindowText(summary_));
}

void MonitorWindow::TakeCalls() {
  if (const std::optional<desk::EncoderState> state = feed_.TakeState()) {
    ShowState(*state);
  }
  AddCalls(feed_.TakeAll());
}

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
  const LRESULT selected = SendMessageW(calls_, LVM_GETNEXTITEM,
                                        static_cast<WPARAM>(-1), LVNI_SELECTED);
  for (const monitor::MonitoredCall& call : calls) {
    history_.Append(call);
    if (filter_.Shows(call)) Measure(call);
  }
  if (gone > 0 && selected >= 0) {
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(calls_, LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                 reinterpret_cast<LPARAM>(&state));
    if (selected >= gone) {
      state.state = LVIS_SELECTED | LVIS_FOCUSED;
      SendMessageW(calls_, LVM_SETITEMSTATE,
                   static_cast<WPARAM>(selected - gone),
                   reinterpret_cast<LPARAM>(&state));
    }
  }
  ShowRowCount();
  UpdateProcesses();
  UpdateSummary();
  ShowFaults();
  if (on_calls_) on_calls_();
}

void MonitorWindow::ShowCalls() {
  filter_ = Filter();
  made_row_ = -1;
  SendMessageW(calls_, LVM_SETITEMCOUNT, 0, 0);
  SetWindowTextW(details_, L"");
  for (std::size_t column = 0; column < column_widths_.size(); ++column) {
    std::wstring header = Widen(monitor::kCallColumns.at(column));
    column_widths_[column] = static_cast<int>(SendMessageW(
                                 calls_, LVM_GETSTRINGWIDTHW, 0,
                                 reinterpret_cast<LPARAM>(header.c_str()))) +
                             kCellPadding;
  }
  // Only when the filter changes or the calls are cleared: every row shown
  // measured again.
  history_.ForEachShown(
      filter_, [this](const monitor::MonitoredCall& call) { Measure(call); });
  ShowRowCount();
  UpdateSummary();
}

void MonitorWindow::ShowRowCount() {
  const std::size_t rows = history_.ShownCount(filter_);
  SendMessageW(calls_, LVM_SETITEMCOUNT, rows,
               LVSICF_NOSCROLL | LVSICF_NOINVALIDATEALL);
  InvalidateRect(calls_, nullptr, FALSE);
  FitColumns();
  if (rows > 0) SendMessageW(calls_, LVM_ENSUREVISIBLE, rows - 1, FALSE);
}

void MonitorWindow::Measure(const monitor::MonitoredCall& call) {
  const monitor::RowTexts cells = monitor::RowTextsOf(call);
  for (std::size_t column = 0; column < cells.size(); ++column) {
    const std::wstring text = Widen(cells.at(column));
    column_widths_[column] = std::max(
        column_widths_[column],
        static_cast<int>(SendMessageW(calls_, LVM_GETSTRINGWIDTHW, 0,
                                      reinterpret_cast<LPARAM>(text.c_str()))) +
            kCellPadding);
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
  const LRESULT selected = SendMessageW(calls_, LVM_GETNEXTITEM,
                                        static_cast<WPARAM>(-1), LVNI_SELECTED);
  if (selected < 0 ||
      static_cast<std::size_t>(selected) >= history_.ShownCount(filter_)) {
    SetWindowTextW(details_, L"");
    return;
  }
  const std::wstring text = WithCrLf(monitor::CallAsText(
      history_.Shown(filter_, static_cast<std::size_t>(selected))));
  SetWindowTextW(details_, text.c_str());
}

void MonitorWindow::UpdateProcesses() {
  // Only the rows that changed since.
  for (const monitor::ProcessChoices::Edit& edit :
       process_choices_.TakeEdits()) {
    if (edit.kind == monitor::ProcessChoices::Edit::Kind::kRemove) {
      SendMessageW(processes_, CB_DELETESTRING, edit.row, 0);
      continue;
    }
    const std::wstring text = Widen(edit.text);
    const LRESULT row = SendMessageW(processes_, CB_ADDSTRING, 0,
                                     reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageW(processes_, CB_SETITEMDATA, static_cast<WPARAM>(row),
                 edit.pid);
  }
  SendMessageW(processes_, CB_SETCURSEL, process_choices_.chosen_row(), 0);
}

monitor::CallFilter MonitorWindow::Filter() const {
  return process_choices_.filter();
}

void MonitorWindow::UpdateSummary() {
  const std::wstring text =
      WithCrLf(monitor::SummaryText(history_.Summary(filter_)));
  SetWindowTextW(summary_, text.c_str());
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
  const LRESULT row = SendMessageW(fail_function_, CB_GETCURSEL, 0, 0);
  if (row == CB_ERR) return;
  const std::string function =
      std::string(quabel::kFunctions.at(static_cast<std::size_t>(row)).name);
  const int result =
      controls_->FailNext(function, SpinPosition(fail_status_spin_));
  ShowResult(
      monitor::ControlResultText(*controls_, "QuabelSim_FailNext", result));
}

void MonitorWindow::SetSlow() { controls_->SetSlow(SpinPosition(slow_spin_)); }

void MonitorWindow::SetNoAnswer() {
  controls_->SetNoAnswer(SendMessageW(no_answer_, BM_GETCHECK, 0, 0) ==
                         BST_CHECKED);
}

void MonitorWindow::ShowFile(const std::string& name, const std::string& about,
                             std::vector<monitor::MonitoredCall> calls) {
  SetWindowTextW(handle_, Widen(std::string(monitor::kMonitorTitle) + " — " +
                                std::string(monitor::kFileTitleText) + name)
                              .c_str());
  host_text_ = std::string(monitor::kFileText) + name + "\n";
  SetWindowTextW(host_place_, WithCrLf(host_text_ + about).c_str());
  // No encoder stands behind a saved trace: nothing to set faults on.
  for (HWND fault :
       {fault_group_, fail_function_, fail_status_, fail_status_spin_,
        set_fail_next_, slow_ms_, slow_spin_, ms_suffix_, no_answer_,
        put_group_, card_data_label_, card_data_, lay_card_}) {
    EnableWindow(fault, FALSE);
  }
  for (HWND label : fault_labels_) EnableWindow(label, FALSE);
  AddCalls(std::move(calls));
  LayOut();
}

void MonitorWindow::ShowFaults() {
  if (!controls_) return;
  SendMessageW(no_answer_, BM_SETCHECK,
               controls_->NoAnswer() ? BST_CHECKED : BST_UNCHECKED, 0);
  // Not under the operator's hands while they type.
  if (GetFocus() != slow_ms_) {
    SendMessageW(slow_spin_, UDM_SETPOS32, 0, controls_->Slow());
  }
}

void MonitorWindow::ShowState(const desk::EncoderState& state) {
  SendMessageW(no_answer_, BM_SETCHECK,
               state.no_answer ? BST_CHECKED : BST_UNCHECKED, 0);
  if (GetFocus() != slow_ms_) {
    SendMessageW(slow_spin_, UDM_SETPOS32, 0, state.slow_ms);
  }
  SetWindowTextW(faults_now_, Widen(monitor::FaultsText(state)).c_str());
  SetWindowTextW(
      held_call_,
      Widen(state.held ? monitor::HeldCallText(*state.held) : "").c_str());
  if (on_calls_) on_calls_();
}

void MonitorWindow::LayCard() {
  const std::string data = Trimmed(WithoutCr(WindowText(card_data_)));
  const int result = controls_->PutData(data);
  ShowResult(
      monitor::ControlResultText(*controls_, "QuabelSim_PutData", result));
  if (on_calls_) on_calls_();
}

void MonitorWindow::ShowResult(std::string_view text) {
  const std::wstring wide = WithCrLf(text);
  SetWindowTextW(fault_result_, wide.c_str());
}

void MonitorWindow::OnCommand(HWND control, WORD code) {
  if (control == nullptr) return;
  if (code == BN_CLICKED) {
    if (control == buttons_.at(0)) Save();
    if (control == buttons_.at(1)) Copy();
    if (control == buttons_.at(2)) Clear();
    if (control == set_fail_next_) SetFailNext();
    if (control == no_answer_) SetNoAnswer();
    if (control == lay_card_) LayCard();
  }
  if (code == CBN_SELCHANGE && control == processes_) {
    const LRESULT row = SendMessageW(processes_, CB_GETCURSEL, 0, 0);
    process_choices_.Choose(row == CB_ERR ? 0 : static_cast<std::size_t>(row));
    UpdateProcesses();
    ShowCalls();
  }
  // Leaving the box sets the slow answers, as Return does.
  if (code == EN_KILLFOCUS && control == slow_ms_) SetSlow();
}

void MonitorWindow::OnNotify(const NMHDR& header, LPARAM lparam) {
  if (header.hwndFrom != calls_) return;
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
      SetWindowTextW(host_place_, WithCrLf(host_text_ + place).c_str());
      LayOut();
      return 0;
    }
    case WM_COMMAND:
      OnCommand(reinterpret_cast<HWND>(lparam), HIWORD(wparam));
      return 0;
    case WM_NOTIFY:
      OnNotify(*reinterpret_cast<const NMHDR*>(lparam), lparam);
      return 0;
    case WM_VSCROLL:
      // The arrows beside the slow box changed it.
      if (reinterpret_cast<HWND>(lparam) == slow_spin_ &&
          LOWORD(wparam) == SB_THUMBPOSITION) {
        SetSlow();
      }
      return 0;
    case WM_SIZE:
      LayOut();
      return 0;
    case WM_GETMINMAXINFO: {
      if (char_width_ == 0) break;  // not measured yet
      RECT frame{0, 0, MinimumClientWidth(), 24 * line_height_};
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
      if (control != details_ && control != summary_) break;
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
