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
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>
#include <cstdio>

#include "abi/quabel_calls.h"
#include "app/qt_text.h"
#include "monitor/call_export.h"
#include "monitor/encoder_state_text.h"
#include "monitor/monitor_texts.h"
#include "monitor/trace_rows.h"
#include "panel/panel_texts.h"

namespace app {
namespace {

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
    : QWidget(nullptr, Qt::Window), controls_(controls), feed_(feed) {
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
  connect(processes_, &QComboBox::activated, this, [this](int row) {
    process_choices_.Choose(static_cast<std::size_t>(row));
    UpdateProcesses();
    ShowCalls();
  });
  auto* filter_row = new QHBoxLayout;
  filter_row->addWidget(
      LabelFor(monitor::kProcessFilterText, processes_, &column));
  filter_row->addWidget(processes_, 1);
  layout->addLayout(filter_row);

  model_ = new CallTableModel(monitor::kCallLimit, this);
  model_->WatchProcesses(&process_choices_);
  calls_ = new QTableView(&column);
  calls_->setObjectName(QStringLiteral("Calls"));
  calls_->setModel(model_);
  calls_->setSelectionBehavior(QAbstractItemView::SelectRows);
  calls_->setSelectionMode(QAbstractItemView::SingleSelection);
  calls_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  calls_->verticalHeader()->setVisible(false);
  // Each column as wide as its header; the status and its meaning, which
  // can be long, take the rest.
  calls_->horizontalHeader()->setSectionResizeMode(
      QHeaderView::ResizeToContents);
  calls_->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
  // Fitted to the rows in sight, not to thousands of rows made for it.
  calls_->horizontalHeader()->setResizeContentsPrecision(0);
  // Every row one line high: the view need not ask each row its height.
  calls_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  calls_->setWordWrap(false);
  connect(calls_->selectionModel(), &QItemSelectionModel::selectionChanged,
          this, [this] { ShowSelected(); });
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
  AddCalls(feed_.TakeAll());
}

void MonitorWindow::AddCalls(std::vector<monitor::MonitoredCall> calls) {
  if (calls.empty()) return;
  model_->Add(std::move(calls));
  UpdateProcesses();
  calls_->scrollToBottom();
  UpdateSummary();
  ShowFaults();
  if (on_calls_) on_calls_();
}

const monitor::CallHistory& MonitorWindow::history() const {
  return model_->history();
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
  AddCalls(std::move(calls));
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

void MonitorWindow::ShowCalls() {
  model_->SetFilter(Filter());
  details_->clear();
  calls_->scrollToBottom();
  UpdateSummary();
}

void MonitorWindow::ShowSelected() {
  const QModelIndexList selected = calls_->selectionModel()->selectedRows();
  const std::optional<monitor::MonitoredCall> call =
      selected.isEmpty() ? std::nullopt
                         : model_->CallAt(selected.front().row());
  if (!call) {
    details_->clear();
    return;
  }
  details_->setPlainText(Utf8(monitor::CallAsText(*call)));
}

void MonitorWindow::UpdateProcesses() {
  // Only the rows that changed since.
  for (const monitor::ProcessChoices::Edit& edit :
       process_choices_.TakeEdits()) {
    if (edit.kind == monitor::ProcessChoices::Edit::Kind::kRemove) {
      processes_->removeItem(static_cast<int>(edit.row));
    } else {
      processes_->addItem(Utf8(edit.text), edit.pid);
    }
  }
  processes_->setCurrentIndex(static_cast<int>(process_choices_.chosen_row()));
}

monitor::CallFilter MonitorWindow::Filter() const {
  return process_choices_.filter();
}

void MonitorWindow::UpdateSummary() {
  summary_->setPlainText(
      Utf8(monitor::SummaryText(history().Summary(model_->filter()))));
}

QString MonitorWindow::SummaryText() const { return summary_->toPlainText(); }

void MonitorWindow::Save() {
  const QString path = choose_save_path_();
  if (path.isEmpty()) return;
  const std::string text =
      monitor::ExportCalls(history(), model_->filter(),
                           monitor::ExportFormatFor(path.toStdString()));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(text.data(), static_cast<qint64>(text.size())) !=
          static_cast<qint64>(text.size())) {
    fault_result_->setText(file.errorString());
  }
}

void MonitorWindow::Copy() {
  QApplication::clipboard()->setText(Utf8(monitor::ExportCalls(
      history(), model_->filter(), monitor::ExportFormat::kText)));
}

void MonitorWindow::Clear() {
  model_->Clear();
  UpdateProcesses();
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
