#include "app/call_table_model.h"

#include <QString>
#include <algorithm>
#include <utility>

#include "app/qt_text.h"
#include "monitor/monitor_texts.h"

namespace app {

CallTableModel::CallTableModel(std::size_t limit, QObject* parent)
    : QAbstractTableModel(parent), history_(limit) {}

void CallTableModel::Add(std::vector<monitor::MonitoredCall> calls) {
  history_.Fit(calls);
  made_row_ = -1;
  const std::size_t dropping = history_.DropsFor(calls.size());
  const auto gone =
      static_cast<int>(history_.ShownAmongOldest(filter_, dropping));
  if (gone > 0) beginRemoveRows({}, 0, gone - 1);
  history_.DropOldest(dropping);
  if (gone > 0) endRemoveRows();

  const auto shown = static_cast<int>(std::count_if(
      calls.begin(), calls.end(), [this](const monitor::MonitoredCall& call) {
        return filter_.Shows(call);
      }));
  const int first = rowCount();
  if (shown > 0) beginInsertRows({}, first, first + shown - 1);
  for (const monitor::MonitoredCall& call : calls) history_.Append(call);
  if (shown > 0) endInsertRows();
}

void CallTableModel::SetFilter(const monitor::CallFilter& filter) {
  beginResetModel();
  filter_ = filter;
  made_row_ = -1;
  endResetModel();
}

void CallTableModel::Clear() {
  beginResetModel();
  history_.Clear();
  made_row_ = -1;
  endResetModel();
}

std::optional<monitor::MonitoredCall> CallTableModel::CallAt(int row) const {
  if (row < 0 || row >= rowCount()) return std::nullopt;
  return history_.Shown(filter_, static_cast<std::size_t>(row));
}

int CallTableModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  return static_cast<int>(history_.ShownCount(filter_));
}

int CallTableModel::columnCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  return static_cast<int>(monitor::kCallColumns.size());
}

QVariant CallTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() ||
      (role != Qt::DisplayRole && role != Qt::ToolTipRole)) {
    return {};
  }
  if (made_row_ != index.row()) {
    const std::optional<monitor::MonitoredCall> call = CallAt(index.row());
    if (!call) return {};
    made_texts_ = monitor::RowTextsOf(*call);
    made_through_spy_ = call->through_spy;
    made_row_ = index.row();
  }
  if (role == Qt::ToolTipRole) {
    if (!made_through_spy_) return {};
    return FromUtf8(monitor::kThroughSpyText);
  }
  return QString::fromStdString(
      made_texts_.at(static_cast<std::size_t>(index.column())));
}

QVariant CallTableModel::headerData(int section, Qt::Orientation orientation,
                                    int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= columnCount()) {
    return QAbstractTableModel::headerData(section, orientation, role);
  }
  return FromUtf8(monitor::kCallColumns.at(static_cast<std::size_t>(section)));
}

}  // namespace app
