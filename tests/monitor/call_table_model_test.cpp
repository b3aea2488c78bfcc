// The monitor's table model under Qt's own model tester: a batch inserts its
// rows at the bottom, the calls it drops take theirs from the top, for every
// call or one process's, and a view's selection stays on its call as the
// rows above it go.
#include "app/call_table_model.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QtTest>
#include <vector>

#include "monitor/monitored_call.h"

class CallTableModelTest : public QObject {
  Q_OBJECT

 private slots:
  void batchesInsertBelowAndDropFromTheTop_data();
  void batchesInsertBelowAndDropFromTheTop();
  void aSelectedCallKeepsItsRowAsTheOldestGo();
};

namespace {

constexpr std::size_t kLimit = 5;

// Calls numbered from `first`, of the processes `pids` in turn.
std::vector<monitor::MonitoredCall> Calls(std::uint64_t first, int count,
                                          const std::vector<int>& pids) {
  std::vector<monitor::MonitoredCall> calls;
  for (int i = 0; i < count; ++i) {
    monitor::MonitoredCall call;
    call.sequence = first + static_cast<std::uint64_t>(i);
    call.pid = pids.at(static_cast<std::size_t>(i) % pids.size());
    call.program = "desk";
    call.call.function = "ReadCard";
    calls.push_back(call);
  }
  return calls;
}

QStringList Sequences(const app::CallTableModel& model) {
  QStringList shown;
  for (int row = 0; row < model.rowCount(); ++row) {
    shown << QString::number(model.CallAt(row)->sequence);
  }
  return shown;
}

}  // namespace

void CallTableModelTest::batchesInsertBelowAndDropFromTheTop_data() {
  QTest::addColumn<int>("filter_pid");  // 0: every process
  QTest::addColumn<QStringList>("after_first");
  QTest::addColumn<QStringList>("after_second");
  QTest::addColumn<int>("removed");  // rows the second batch took away
  // 4 calls of 10, 20, 10, 20; then 4 more: the 3 oldest go.
  QTest::newRow("every process") << 0 << QStringList{"1", "2", "3", "4"}
                                 << QStringList{"4", "5", "6", "7", "8"} << 3;
  QTest::newRow("one process")
      << 20 << QStringList{"2", "4"} << QStringList{"4", "6", "8"} << 1;
  QTest::newRow("a process without calls")
      << 99 << QStringList{} << QStringList{} << 0;
}

void CallTableModelTest::batchesInsertBelowAndDropFromTheTop() {
  QFETCH(int, filter_pid);
  QFETCH(QStringList, after_first);
  QFETCH(QStringList, after_second);
  QFETCH(int, removed);
  app::CallTableModel model(kLimit);
  QAbstractItemModelTester tester(
      &model, QAbstractItemModelTester::FailureReportingMode::QtTest);
  if (filter_pid != 0) model.SetFilter({filter_pid});
  QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
  QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);

  model.Add(Calls(1, 4, {10, 20}));
  QCOMPARE(Sequences(model), after_first);
  model.Add(Calls(5, 4, {10, 20}));
  QCOMPARE(Sequences(model), after_second);
  QCOMPARE(resets.count(), 0);  // never rebuilt for a batch
  int removed_rows = 0;
  for (const QList<QVariant>& removal : removals) {
    QCOMPARE(removal.at(1).toInt(), 0);  // from the top
    removed_rows += removal.at(2).toInt() + 1;
  }
  QCOMPARE(removed_rows, removed);

  // Each row's texts are the call's, made when asked.
  for (int row = 0; row < model.rowCount(); ++row) {
    QCOMPARE(model.index(row, 3).data().toString(), QStringLiteral("ReadCard"));
    QCOMPARE(model.index(row, 1).data().toString(),
             QString::number(model.CallAt(row)->pid));
  }
  model.Clear();
  QCOMPARE(model.rowCount(), 0);
}

void CallTableModelTest::aSelectedCallKeepsItsRowAsTheOldestGo() {
  app::CallTableModel model(kLimit);
  QItemSelectionModel selection(&model);
  model.Add(Calls(1, 5, {10}));
  selection.select(model.index(3, 0), QItemSelectionModel::ClearAndSelect |
                                          QItemSelectionModel::Rows);
  model.Add(Calls(6, 2, {10}));
  const QModelIndexList selected = selection.selectedRows();
  QCOMPARE(selected.size(), 1);
  QCOMPARE(model.CallAt(selected.front().row())->sequence, 4U);
  // A batch larger than the history keeps its newest calls only.
  model.Add(Calls(8, 7, {10}));
  QCOMPARE(Sequences(model), (QStringList{"10", "11", "12", "13", "14"}));
  QVERIFY(selection.selectedRows().isEmpty());
}

QTEST_MAIN(CallTableModelTest)
#include "call_table_model_test.moc"
