// The monitor's trace table as a Qt model over the kept calls: a batch
// inserts its rows at the bottom and the calls it drops take theirs from
// the top, so the table never rebuilds per batch, and a row's texts are
// made only when the view shows them.
#ifndef APP_CALL_TABLE_MODEL_H_
#define APP_CALL_TABLE_MODEL_H_

#include <QAbstractTableModel>
#include <cstddef>
#include <optional>
#include <vector>

#include "monitor/call_history.h"
#include "monitor/monitored_call.h"
#include "monitor/trace_rows.h"

namespace app {

class CallTableModel : public QAbstractTableModel {
 public:
  explicit CallTableModel(std::size_t limit = monitor::kCallLimit,
                          QObject* parent = nullptr);

  const monitor::CallHistory& history() const { return history_; }
  const monitor::CallFilter& filter() const { return filter_; }
  // Tells `watcher` as processes come and go with their calls.
  void WatchProcesses(monitor::CallHistory::ProcessWatcher* watcher) {
    history_.WatchProcesses(watcher);
  }
  // Keeps `calls` and shows those the filter shows; the oldest beyond the
  // history's limit go, with their rows.
  void Add(std::vector<monitor::MonitoredCall> calls);
  // The rows again, for another filter or none at all.
  void SetFilter(const monitor::CallFilter& filter);
  void Clear();
  // The call row `row` shows.
  std::optional<monitor::MonitoredCall> CallAt(int row) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role) const override;

 private:
  monitor::CallHistory history_;
  monitor::CallFilter filter_;
  // The last row made: a view asks for each cell and role of a row in turn.
  mutable int made_row_ = -1;
  mutable monitor::RowTexts made_texts_;
  mutable bool made_through_spy_ = false;
};

}  // namespace app

#endif  // APP_CALL_TABLE_MODEL_H_
