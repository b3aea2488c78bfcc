// The encoder monitor's window: every call that every program on the desk
// made into the desk's encoder, as a table with the selected call's lines
// beneath it, a filter by process, a summary per function, and the faults
// the encoder panel does not offer. The panel itself sits beside it, over
// the same encoder.
#ifndef APP_MONITOR_WINDOW_H_
#define APP_MONITOR_WINDOW_H_

#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/call_table_model.h"
#include "cardlib/simulator_controls.h"
#include "monitor/call_history.h"
#include "monitor/call_summary.h"
#include "monitor/monitor_feed.h"
#include "monitor/monitor_form.h"
#include "monitor/monitored_call.h"
#include "monitor/process_choices.h"

class QBoxLayout;
class QLabel;

namespace app {

class MonitorWindow : public QWidget, private monitor::MonitorActions {
  Q_OBJECT

 public:
  // Shows what `feed` hands over and sets faults through `controls`, the
  // simulated encoder's control functions joined to the host `host_name`;
  // `place` says where programs reach it. Whatever fills the feed must stop
  // before the window goes: its threads wake it. Without `controls`, the
  // window shows a saved trace (ShowFile) and sets no faults.
  MonitorWindow(const std::optional<cardlib::SimulatorControls>& controls,
                monitor::MonitorFeed& feed, const std::string& host_name,
                const std::string& place);

  // Called after new calls were shown: the encoder may have changed.
  void SetOnCalls(std::function<void()> on_calls) {
    on_calls_ = std::move(on_calls);
  }
  // Asks where to save; an empty answer saves nothing. A file dialog unless
  // a test puts its own answer here.
  void SetSavePathChooser(std::function<QString()> chooser) {
    choose_save_path_ = std::move(chooser);
  }

  // Shows a saved trace's `calls` in place of the encoder's: the file's
  // `name` in the title and above the trace with `about` (how many calls),
  // and the faults disabled, as no encoder stands behind them.
  void ShowFile(const std::string& name, const std::string& about,
                std::vector<monitor::MonitoredCall> calls);

  const monitor::CallHistory& history() const;
  QString SummaryText() const;

  // Shows `calls` after those shown, as if the feed had handed them over.
  void AddCalls(std::vector<monitor::MonitoredCall> calls) override;

  // Takes what waits in the feed into the table. Invokable by name, so
  // the host's thread can queue it.
  Q_INVOKABLE void TakeCalls();
  // Says where programs reach the encoder now. Invokable by name, so a
  // watch's thread can queue it.
  Q_INVOKABLE void ShowPlace(const QString& place);

 private:
  // The control named `name` in monitor::kMonitorControls, as what it is.
  template <typename Widget>
  Widget* At(std::string_view name) const {
    return static_cast<Widget*>(widgets_.at(monitor::MonitorRow(name)));
  }
  // Makes the control of row `row` in `parent`.
  QWidget* Create(std::size_t row, QWidget& parent);
  // Sets the controls of `column` in `layout`, each line and frame as
  // described.
  void LayOut(monitor::MonitorColumn column, QBoxLayout& layout);
  void ShowSelected();
  void UpdateProcesses();
  void UpdateSummary();
  monitor::CallFilter Filter() const;
  // The faults as the encoder has them now: another program may set them.
  void ShowFaults();
  void ShowFaultSettings(int slow_ms, bool no_answer);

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

  std::optional<cardlib::SimulatorControls> controls_;
  monitor::MonitorFeed& feed_;
  CallTableModel* model_ = nullptr;
  monitor::ProcessChoices process_choices_;  // the process filter's rows
  std::function<void()> on_calls_;
  std::function<QString()> choose_save_path_;
  // By row of monitor::kMonitorControls.
  std::array<QWidget*, monitor::kMonitorControls.size()> widgets_{};
  // Above the host's place, the host's name (or the saved trace's).
  QLabel* host_name_ = nullptr;
};

}  // namespace app

#endif  // APP_MONITOR_WINDOW_H_
