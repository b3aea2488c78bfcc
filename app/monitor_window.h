// The encoder monitor's window: every call that every program on the desk
// made into the desk's encoder, as a table with the selected call's lines
// beneath it, a filter by process, a summary per function, and the faults
// the encoder panel does not offer. The panel itself sits beside it, over
// the same encoder.
#ifndef APP_MONITOR_WINDOW_H_
#define APP_MONITOR_WINDOW_H_

#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/call_table_model.h"
#include "cardlib/simulator_controls.h"
#include "monitor/call_history.h"
#include "monitor/call_summary.h"
#include "monitor/monitor_feed.h"
#include "monitor/monitored_call.h"
#include "monitor/process_choices.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QTableView;

namespace app {

class MonitorWindow : public QWidget {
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
  void AddCalls(std::vector<monitor::MonitoredCall> calls);

  // Takes what waits in the feed into the table. Invokable by name, so
  // the host's thread can queue it.
  Q_INVOKABLE void TakeCalls();
  // Says where programs reach the encoder now. Invokable by name, so a
  // watch's thread can queue it.
  Q_INVOKABLE void ShowPlace(const QString& place);

 private:
  void CreateTrace(QWidget& column);
  void CreateFaults(QWidget& column);
  void ShowCalls();  // the table again, as the filter says
  void ShowSelected();
  void UpdateProcesses();
  void UpdateSummary();
  monitor::CallFilter Filter() const;
  void Save();
  void Copy();
  void Clear();
  void SetFailNext();
  void SetSlow();
  void SetNoAnswer();
  // The faults as the encoder has them now: another program may set them.
  void ShowFaults();
  // The faults as the host says they are now, and the call they hold.
  void ShowState(const desk::EncoderState& state);
  void LayCard();

  std::optional<cardlib::SimulatorControls> controls_;
  QLabel* place_ = nullptr;
  monitor::MonitorFeed& feed_;
  CallTableModel* model_ = nullptr;
  monitor::ProcessChoices process_choices_;  // the process filter's rows
  std::function<void()> on_calls_;
  std::function<QString()> choose_save_path_;
  QComboBox* processes_ = nullptr;
  QTableView* calls_ = nullptr;
  QPlainTextEdit* details_ = nullptr;
  QPlainTextEdit* summary_ = nullptr;
  QComboBox* fail_function_ = nullptr;
  QSpinBox* fail_status_ = nullptr;
  QSpinBox* slow_ms_ = nullptr;
  QCheckBox* no_answer_ = nullptr;
  QLineEdit* card_data_ = nullptr;
  QLabel* fault_result_ = nullptr;
  QLabel* faults_now_ = nullptr;
  QLabel* held_call_ = nullptr;
};

}  // namespace app

#endif  // APP_MONITOR_WINDOW_H_
