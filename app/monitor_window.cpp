#include "app/monitor_window.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cstdio>
#include <set>

#include "abi/quabel_calls.h"
#include "app/qt_text.h"
#include "monitor/call_export.h"
#include "monitor/encoder_state_text.h"
#include "monitor/monitor_texts.h"
#include "monitor/trace_rows.h"
#include "panel/panel_texts.h"

namespace app {
namespace {

// Enough for a long day at the desk; beyond it the oldest calls go.
constexpr std::size_t kCallLimit = 20000;
constexpr int kSequenceRole = Qt::UserRole + 1;
constexpr int kAllProcesses = 0;

QString Utf8(const std::string& text) { return QString::fromStdString(text); }

QLabel* LabelFor(std::string_view text, QWidget* buddy, QWidget* parent) {
  auto* label = new QLabel(FromUtf8(text), parent);
  label->setBuddy(buddy);
  return label;
}

QPlainTextEdit* FixedText(QWidget* parent, const char* name) {
  auto* text = new QPlainTextEdit(parent);
  text->setObjectName(QString::fromLatin1(name));
  text->setReadOnly(true);
  text->setLineWrapMode(QPlainTextEdit::NoWrap);
  text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  return text;
}

QPushButton* Button(std::string_view text, const char* name, QWidget* parent) {
  auto* button = new QPushButton(FromUtf8(text), parent);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

}  // namespace

MonitorWindow::MonitorWindow(
    const std::optional<cardlib::SimulatorControls>& controls,
    monitor::MonitorFeed& feed, const std::string& host_name,
    const std::string& place)
    : QWidget(nullptr, Qt::Window),
      controls_(controls),
      feed_(feed),
      history_(kCallLimit) {
  setObjectName(QStringLiteral("EncoderMonitor"));
  setWindowTitle(FromUtf8(monitor::kMonitorTitle) + QStringLiteral(" — ") +
                 Utf8(host_name));
  choose_save_path_ = [this] {
    const QString json =
        FromUtf8(monitor::kJsonLinesFilesName) + QStringLiteral(" (*.jsonl)");
    const QString text =
        FromUtf8(panel::kTextFilesName) + QStringLiteral(" (*.txt)");
    return QFileDialog::getSaveFileName(
        this, FromUtf8(monitor::kSaveDialogTitle),
        FromUtf8(monitor::kSaveFileName), json + QStringLiteral(";;") + text);
  };

  auto* columns = new QHBoxLayout(this);
  auto* trace = new QWidget(this);
  auto* faults = new QWidget(this);
  CreateTrace(*trace);
  CreateFaults(*faults);
  columns->addWidget(trace, 1);
  columns->addWidget(faults, 0);
  // The trace takes what the faults, a narrow column, leave.
  faults->setMaximumWidth(fontMetrics().averageCharWidth() * 44);

  auto* name =
      new QLabel(FromUtf8(monitor::kHostText) + Utf8(host_name), faults);
  name->setObjectName(QStringLiteral("HostName"));
  place_ = new QLabel(faults);
  place_->setObjectName(QStringLiteral("HostPlace"));
  for (QLabel* label : {name, place_}) {
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  }
  ShowPlace(Utf8(place));
  auto* fault_rows = static_cast<QVBoxLayout*>(faults->layout());
  fault_rows->insertWidget(0, name);
  fault_rows->insertWidget(1, place_);

  ShowFaults();
  feed_.SetWake([this] {
    QMetaObject::invokeMethod(this, "TakeCalls", Qt::QueuedConnection);
  });
  resize(1100, 640);
}

void MonitorWindow::CreateTrace(QWidget& column) {
  auto* layout = new QVBoxLayout(&column);
  layout->setContentsMargins(0, 0, 0, 0);

  processes_ = new QComboBox(&column);
  processes_->setObjectName(QStringLiteral("ProcessFilter"));
  processes_->addItem(FromUtf8(monitor::kAllProcessesText), kAllProcesses);
  connect(processes_, &QComboBox::activated, this, [this] { ShowCalls(); });
  auto* filter_row = new QHBoxLayout;
  filter_row->addWidget(
      LabelFor(monitor::kProcessFilterText, processes_, &column));
  filter_row->addWidget(processes_, 1);
  layout->addLayout(filter_row);

  calls_ = new QTableWidget(0, monitor::kCallColumns.size(), &column);
  calls_->setObjectName(QStringLiteral("Calls"));
  QStringList headers;
  for (std::string_view header : monitor::kCallColumns) {
    headers << FromUtf8(header);
  }
  calls_->setHorizontalHeaderLabels(headers);
  calls_->setSelectionBehavior(QAbstractItemView::SelectRows);
  calls_->setSelectionMode(QAbstractItemView::SingleSelection);
  calls_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  calls_->verticalHeader()->setVisible(false);
  // Each column as wide as its header; the status and its meaning, which
  // can be long, take the rest.
  calls_->horizontalHeader()->setSectionResizeMode(
      QHeaderView::ResizeToContents);
  calls_->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
  connect(calls_, &QTableWidget::itemSelectionChanged, this,
          [this] { ShowSelected(); });
  layout->addWidget(LabelFor(monitor::kCallsText, calls_, &column));
  layout->addWidget(calls_, 3);
  // The call the faults hold, under the calls it will join once answered.
  held_call_ = new QLabel(&column);
  held_call_->setObjectName(QStringLiteral("HeldCall"));
  held_call_->setVisible(false);
  layout->addWidget(held_call_);

  details_ = FixedText(&column, "CallDetails");
  layout->addWidget(new QLabel(FromUtf8(monitor::kDetailsText), &column));
  layout->addWidget(details_, 2);

  auto* buttons = new QHBoxLayout;
  QPushButton* save = Button(panel::kSaveText, "SaveCalls", &column);
  QPushButton* copy = Button(panel::kCopyText, "CopyCalls", &column);
  QPushButton* clear = Button(panel::kClearText, "ClearCalls", &column);
  connect(save, &QPushButton::clicked, this, [this] { Save(); });
  connect(copy, &QPushButton::clicked, this, [this] { Copy(); });
  connect(clear, &QPushButton::clicked, this, [this] { Clear(); });
  buttons->addWidget(save);
  buttons->addWidget(copy);
  buttons->addWidget(clear);
  buttons->addStretch(1);
  layout->addLayout(buttons);

  summary_ = FixedText(&column, "Summary");
  layout->addWidget(new QLabel(FromUtf8(monitor::kSummaryText), &column));
  layout->addWidget(summary_, 1);
  UpdateSummary();
}

void MonitorWindow::CreateFaults(QWidget& column) {
  auto* layout = new QVBoxLayout(&column);
  layout->setContentsMargins(0, 0, 0, 0);

  // The faults set now, by this monitor or by any program.
  faults_now_ = new QLabel(&column);
  faults_now_->setObjectName(QStringLiteral("FaultsNow"));
  faults_now_->setWordWrap(true);
  layout->addWidget(faults_now_);

  auto* fail = new QGroupBox(FromUtf8(monitor::kFaultGroupText), &column);
  auto* fail_form = new QFormLayout(fail);
  // The column is narrow: a label that does not fit goes above its field.
  fail_form->setRowWrapPolicy(QFormLayout::WrapLongRows);
  fail_function_ = new QComboBox(fail);
  fail_function_->setObjectName(QStringLiteral("FailFunction"));
  for (const quabel::Function& function : quabel::kFunctions) {
    fail_function_->addItem(FromUtf8(function.name));
  }
  fail_status_ = new QSpinBox(fail);
  fail_status_->setObjectName(QStringLiteral("FailStatus"));
  fail_status_->setRange(-9999, 9999);
  fail_status_->setValue(1);
  QPushButton* set = Button(monitor::kSetFailNextText, "SetFailNext", fail);
  connect(set, &QPushButton::clicked, this, [this] { SetFailNext(); });
  fail_form->addRow(FromUtf8(monitor::kFailNextText), fail_function_);
  fail_form->addRow(LabelFor(monitor::kFailStatusText, fail_status_, fail),
                    fail_status_);
  fail_form->addRow(set);
  // The faults that hold calls: slow answers, and none at all until the
  // box is cleared again.
  slow_ms_ = new QSpinBox(fail);
  slow_ms_->setObjectName(QStringLiteral("SlowMs"));
  slow_ms_->setRange(0, 600000);
  slow_ms_->setSingleStep(500);
  slow_ms_->setSuffix(FromUtf8(monitor::kMillisecondsSuffix));
  connect(slow_ms_, &QSpinBox::editingFinished, this, [this] { SetSlow(); });
  fail_form->addRow(LabelFor(monitor::kSlowText, slow_ms_, fail), slow_ms_);
  no_answer_ = new QCheckBox(FromUtf8(monitor::kNoAnswerText), fail);
  no_answer_->setObjectName(QStringLiteral("NoAnswer"));
  connect(no_answer_, &QCheckBox::toggled, this, [this] { SetNoAnswer(); });
  fail_form->addRow(no_answer_);
  layout->addWidget(fail);

  auto* put = new QGroupBox(FromUtf8(monitor::kPutDataGroupText), &column);
  auto* put_layout = new QVBoxLayout(put);
  card_data_ = new QLineEdit(put);
  card_data_->setObjectName(QStringLiteral("PutCardData"));
  card_data_->setMaxLength(256);
  QPushButton* lay = Button(monitor::kLayCardText, "LayCard", put);
  connect(lay, &QPushButton::clicked, this, [this] { LayCard(); });
  connect(card_data_, &QLineEdit::returnPressed, this, [this] { LayCard(); });
  put_layout->addWidget(LabelFor(monitor::kPutDataText, card_data_, put));
  put_layout->addWidget(card_data_);
  put_layout->addWidget(lay);
  layout->addWidget(put);

  fault_result_ = new QLabel(&column);
  fault_result_->setObjectName(QStringLiteral("FaultResult"));
  fault_result_->setWordWrap(true);
  layout->addWidget(fault_result_);
  layout->addStretch(1);
}

void MonitorWindow::TakeCalls() {
  if (const std::optional<desk::EncoderState> state = feed_.TakeState()) {
    ShowState(*state);
  }
  std::vector<monitor::MonitoredCall> calls = feed_.TakeAll();
  if (calls.empty()) return;
  UpdateProcesses(calls);
  const monitor::CallFilter filter = Filter();
  const std::size_t first_new = history_.calls().size();
  const std::size_t dropped = history_.Add(std::move(calls));
  if (dropped > 0) {
    ShowCalls();
  } else {
    const auto& all = history_.calls();
    for (std::size_t i = first_new; i < all.size(); ++i) {
      if (filter.Shows(all[i])) AddRow(all[i]);
    }
    calls_->scrollToBottom();
  }
  UpdateSummary();
  ShowFaults();
  if (on_calls_) on_calls_();
}

void MonitorWindow::ShowPlace(const QString& place) { place_->setText(place); }

void MonitorWindow::ShowFile(const std::string& name, const std::string& about,
                             std::vector<monitor::MonitoredCall> calls) {
  setWindowTitle(FromUtf8(monitor::kMonitorTitle) + QStringLiteral(" — ") +
                 FromUtf8(monitor::kFileTitleText) + Utf8(name));
  findChild<QLabel*>(QStringLiteral("HostName"))
      ->setText(FromUtf8(monitor::kFileText) + Utf8(name));
  ShowPlace(Utf8(about));
  // The fault column's boxes: no encoder stands behind a saved trace.
  for (QGroupBox* box : findChildren<QGroupBox*>()) box->setEnabled(false);
  UpdateProcesses(calls);
  history_.Add(std::move(calls));
  ShowCalls();
}

void MonitorWindow::ShowFaults() {
  if (!controls_) return;
  const int slow = controls_->Slow();
  const bool no_answer = controls_->NoAnswer();
  const QSignalBlocker block_no_answer(no_answer_);
  no_answer_->setChecked(no_answer);
  if (!slow_ms_->hasFocus()) slow_ms_->setValue(slow);
}

void MonitorWindow::ShowState(const desk::EncoderState& state) {
  {
    const QSignalBlocker block_no_answer(no_answer_);
    no_answer_->setChecked(state.no_answer);
  }
  if (!slow_ms_->hasFocus()) slow_ms_->setValue(state.slow_ms);
  faults_now_->setText(FromUtf8(monitor::FaultsText(state)));
  held_call_->setVisible(state.held.has_value());
  if (state.held) {
    held_call_->setText(FromUtf8(monitor::HeldCallText(*state.held)));
  }
  if (on_calls_) on_calls_();
}

void MonitorWindow::AddRow(const monitor::MonitoredCall& call) {
  const int row = calls_->rowCount();
  calls_->insertRow(row);
  const monitor::RowTexts cells = monitor::RowTextsOf(call);
  for (int column = 0; column < static_cast<int>(cells.size()); ++column) {
    auto* item = new QTableWidgetItem(Utf8(cells.at(column)));
    if (call.through_spy) item->setToolTip(FromUtf8(monitor::kThroughSpyText));
    item->setData(kSequenceRole,
                  QVariant::fromValue<qulonglong>(call.sequence));
    calls_->setItem(row, column, item);
  }
}

void MonitorWindow::ShowCalls() {
  calls_->setRowCount(0);
  details_->clear();
  const monitor::CallFilter filter = Filter();
  for (const monitor::MonitoredCall& call : history_.calls()) {
    if (filter.Shows(call)) AddRow(call);
  }
  calls_->scrollToBottom();
  UpdateSummary();
}

void MonitorWindow::ShowSelected() {
  const QList<QTableWidgetItem*> selected = calls_->selectedItems();
  if (selected.isEmpty()) {
    details_->clear();
    return;
  }
  const auto sequence = selected.front()->data(kSequenceRole).toULongLong();
  if (const monitor::MonitoredCall* call = history_.Find(sequence)) {
    details_->setPlainText(Utf8(monitor::CallAsText(*call)));
  }
}

void MonitorWindow::UpdateProcesses(
    const std::vector<monitor::MonitoredCall>& calls) {
  for (const monitor::MonitoredCall& call : calls) {
    if (processes_->findData(call.pid) >= 0) continue;
    processes_->addItem(Utf8(monitor::ProcessText(call.pid, call.program)),
                        call.pid);
  }
}

monitor::CallFilter MonitorWindow::Filter() const {
  const int pid = processes_->currentData().toInt();
  if (pid == kAllProcesses) return {};
  return {pid};
}

void MonitorWindow::UpdateSummary() {
  summary_->setPlainText(Utf8(
      monitor::SummaryText(monitor::Summarise(history_.calls(), Filter()))));
}

QString MonitorWindow::SummaryText() const { return summary_->toPlainText(); }

void MonitorWindow::Save() {
  const QString path = choose_save_path_();
  if (path.isEmpty()) return;
  const std::string text = monitor::ExportCalls(
      history_.calls(), Filter(), monitor::ExportFormatFor(path.toStdString()));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(text.data(), static_cast<qint64>(text.size())) !=
          static_cast<qint64>(text.size())) {
    fault_result_->setText(file.errorString());
  }
}

void MonitorWindow::Copy() {
  QApplication::clipboard()->setText(Utf8(monitor::ExportCalls(
      history_.calls(), Filter(), monitor::ExportFormat::kText)));
}

void MonitorWindow::Clear() {
  history_.Clear();
  ShowCalls();
}

void MonitorWindow::SetFailNext() {
  const std::string function = fail_function_->currentText().toStdString();
  const int status = fail_status_->value();
  const int result = controls_->FailNext(function, status);
  fault_result_->setText(FromUtf8(
      monitor::ControlResultText(*controls_, "QuabelSim_FailNext", result)));
}

void MonitorWindow::SetSlow() { controls_->SetSlow(slow_ms_->value()); }

void MonitorWindow::SetNoAnswer() {
  controls_->SetNoAnswer(no_answer_->isChecked());
}

void MonitorWindow::LayCard() {
  const std::string data = card_data_->text().trimmed().toStdString();
  const int result = controls_->PutData(data);
  fault_result_->setText(FromUtf8(
      monitor::ControlResultText(*controls_, "QuabelSim_PutData", result)));
  if (on_calls_) on_calls_();
}

}  // namespace app
