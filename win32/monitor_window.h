// The encoder monitor's window over plain Win32: every call that every
// program on the desk made into the desk's encoder, as a table with the
// selected call's lines beneath it, a filter by process, a summary per
// function, and a column of the encoder's faults and of laying a card by
// its data. What it shows and saves comes from the toolkit-free monitor
// code; the faults go through the simulated encoder's control functions, so
// the window works as well on a host another monitor serves.
#ifndef WIN32_MONITOR_WINDOW_H_
#define WIN32_MONITOR_WINDOW_H_

#include <windows.h>

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cardlib/simulator_controls.h"
#include "monitor/call_history.h"
#include "monitor/monitor_feed.h"
#include "monitor/monitor_form.h"
#include "monitor/monitored_call.h"
#include "monitor/process_choices.h"
#include "monitor/trace_rows.h"
#include "win32/encoder_panel.h"

namespace win32 {

class MonitorWindow : private monitor::MonitorActions {
 public:
  // Shows what `feed` hands over, and sets faults through `controls`. The
  // host must stop reporting into `feed` before the window goes: its
  // threads post to the window. `host_name` goes into the title and, with
  // `host_place` (where programs reach the host), above the faults. Without
  // `controls`, the window shows a saved trace (ShowFile) and sets no
  // faults.
  MonitorWindow(monitor::MonitorFeed& feed,
                std::optional<cardlib::SimulatorControls> controls,
                const std::string& host_name, const std::string& host_place,
                HWND owner = nullptr);
  ~MonitorWindow() override;
  MonitorWindow(const MonitorWindow&) = delete;
  MonitorWindow& operator=(const MonitorWindow&) = delete;

  HWND Handle() const { return handle_; }
  // The control of that name in monitor::kMonitorControls ("Calls",
  // "SlowMs", "HostPlace", ...); nullptr for another name.
  HWND Control(std::string_view name) const;

  // Called after new calls were shown, and after a card was laid: the
  // encoder may have changed.
  void SetOnCalls(std::function<void()> on_calls) {
    on_calls_ = std::move(on_calls);
  }
  // Called once the operator closed the window.
  void SetOnClosed(std::function<void()> on_closed) {
    on_closed_ = std::move(on_closed);
  }
  // Asks where to save; an empty answer saves nothing. The system's save
  // dialog unless a test puts its own answer here.
  void SetSavePathChooser(std::function<std::wstring()> chooser) {
    choose_save_path_ = std::move(chooser);
  }

  // Shows `panel` beside the window, as it shows itself at start. Where the
  // work area has no room for it, the window moves to the work area's left
  // edge and gives up the width the panel needs, as far as its own
  // minimum allows. False when the panel still waits for F12.
  bool ShowPanelBeside(EncoderPanel& panel);

  // For the message loop, before TranslateMessage: Tab and the marked
  // letters between the controls, Return in the slow or card data box. True
  // when `message` was handled.
  bool HandleKey(const MSG& message);

  // Shows a saved trace's `calls` in place of the encoder's: the file's
  // `name` in the title and above the trace with `about` (how many calls),
  // and the faults disabled, as no encoder stands behind them.
  void ShowFile(const std::string& name, const std::string& about,
                std::vector<monitor::MonitoredCall> calls);

  const monitor::CallHistory& history() const { return history_; }
  // What the boxes beneath the table show, UTF-8 with "\n" line ends.
  std::string DetailsText() const;
  std::string SummaryText() const;

  // Takes what waits in the feed into the table. The host's threads post a
  // message that calls it.
  void TakeCalls();
  // Shows `calls` after those shown, as if the feed had handed them over.
  void AddCalls(std::vector<monitor::MonitoredCall> calls) override;
  // Says where programs reach the host now, in place of `host_place`; from
  // any thread (a watch's says so when the host it watches comes or goes).
  void PostPlace(std::string host_place);

 private:
  // What row `row` of monitor::kMonitorControls made: its control, and a
  // number's arrows and suffix beside it.
  struct Made {
    HWND control = nullptr;
    HWND spin = nullptr;
    HWND suffix = nullptr;
  };

  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);
  HWND Add(const wchar_t* window_class, std::string_view text, DWORD style,
           DWORD ex_style = 0);
  // Makes the control of row `row`, with what goes beside it.
  Made Create(std::size_t row, const std::string& host_text);
  void LayOut();
  monitor::MonitorMetrics Metrics() const;
  const Made& MadeOf(std::string_view name) const {
    return made_.at(monitor::MonitorRow(name));
  }
  // The row whose control, arrows or suffix `control` is, or
  // monitor::kNoMonitorRow.
  std::size_t RowOf(HWND control) const;
  // `control`'s text in the window's face: on one line for a width of 0,
  // else broken into lines of at most `width`.
  SIZE TextSize(HWND control, int width) const;
  void OnCommand(HWND control, WORD code);
  void OnNotify(const NMHDR& header, LPARAM lparam);

  // As many rows as the filter shows, the newest in sight; every row drawn
  // again where `rows_moved` (calls dropped, another filter).
  void ShowRowCount(bool rows_moved);
  // The columns widened for a row's texts.
  void Measure(const monitor::MonitoredCall& call);
  void FitColumns();
  // The texts of the row `row` shows, made once for all its cells.
  const monitor::RowTexts* RowAt(int row);
  void ShowSelected();
  void UpdateProcesses();
  void UpdateSummary();
  monitor::CallFilter Filter() const;
  // The faults as the encoder has them now: another program may set them.
  void ShowFaults();
  void ShowFaultSettings(int slow_ms, bool no_answer);
  void ShowResult(std::string_view text) const;

  // What the controls do.
  void ShowState(const desk::EncoderState& state) override;
  void ShowCalls() override;
  void Save() override;
  void Copy() override;
  void Clear() override;
  void SetFailNext() override;
  void SetSlow() override;
  void SetNoAnswer() override;
  void LayCard() override;

  monitor::MonitorFeed& feed_;
  std::optional<cardlib::SimulatorControls> controls_;
  monitor::CallHistory history_;
  monitor::CallFilter filter_;               // as the table shows it
  monitor::ProcessChoices process_choices_;  // the process filter's rows
  int made_row_ = -1;  // the row whose texts were made last
  monitor::RowTexts made_texts_;
  bool made_through_spy_ = false;
  std::vector<int> column_widths_;  // the widest text in each column
  std::vector<int> set_widths_;     // each column's width as last set
  std::function<void()> on_calls_;
  std::function<void()> on_closed_;
  std::function<std::wstring()> choose_save_path_;
  int controls_made_ = 0;
  HWND handle_ = nullptr;
  HFONT font_ = nullptr;
  HFONT trace_font_ = nullptr;
  int line_height_ = 0;
  int char_width_ = 0;
  // By row of monitor::kMonitorControls.
  std::array<Made, monitor::kMonitorControls.size()> made_{};
  std::string host_text_;  // above the place: the host's name
  std::mutex place_mutex_;
  std::string posted_place_;  // the newest place posted, under the mutex
};

}  // namespace win32

#endif  // WIN32_MONITOR_WINDOW_H_
