/*
 * Shows the calls made into an encoder, with a process filter, details, a summary and export, and
 * lets the operator set faults on a simulated one. The widgets come from the kMonitorControls
 * table: Create() makes one for each row, LayOut() places those of one column, and later code
 * reaches them by name through At(). The feed's wake-up is queued to TakeCalls() in the window's
 * thread; AddCalls() puts a batch into the model first, then refreshes the process list, the
 * summary and the fault settings. The table, summary and exports use the same filter.
 */
#include "app/monitor_window.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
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
#include <algorithm>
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

using monitor::MonitorControlKind;

// Item data of the process list's first entry; the entries added later carry a process id there.
constexpr int kAllProcesses = 0;

QString Utf8(const std::string& text) { return QString::fromStdString(text); }

QPlainTextEdit* FixedText(QWidget* parent) {
  auto* text = new QPlainTextEdit(parent);
  text->setReadOnly(true);
  // Long lines scroll sideways instead of wrapping, which keeps text set out in columns aligned.
  text->setLineWrapMode(QPlainTextEdit::NoWrap);
  text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  return text;
}

QSpinBox* NumberBox(const monitor::NumberField& number, QWidget* parent) {
  auto* box = new QSpinBox(parent);
  // The range goes before the value: within QSpinBox's default range of 0 to 99, a start of 200
  // would be cut to 99.
  box->setRange(number.lowest, number.highest);
  box->setSingleStep(number.step);
  box->setValue(number.start);
  box->setSuffix(FromUtf8(number.suffix));
  return box;
}

// Text the operator reads and may copy, in as many lines as it needs.
QLabel* WrappedText(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setWordWrap(true);
  return label;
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
  // Save() asks for its path through this member and takes an empty one, which a cancelled dialog
  // gives, as nothing to save.
  choose_save_path_ = [this] {
    const QString json =
        FromUtf8(monitor::kJsonLinesFilesName) + QStringLiteral(" (*.jsonl)");
    const QString text =
        FromUtf8(panel::kTextFilesName) + QStringLiteral(" (*.txt)");
    return QFileDialog::getSaveFileName(
        this, FromUtf8(monitor::kSaveDialogTitle),
        FromUtf8(monitor::kSaveFileName), json + QStringLiteral(";;") + text);
  };

  // Made before the widgets, because Create() hands it to the call table.
  model_ = new CallTableModel(monitor::kCallLimit, this);
  model_->WatchProcesses(&process_choices_);
  auto* columns = new QHBoxLayout(this);
  auto* trace = new QWidget(this);
  auto* encoder = new QWidget(this);
  // A widget's index in widgets_ is its row in kMonitorControls; LayOut() and ShowFile() rely on
  // that. Both columns are created in full before either is laid out, so a label can be tied to a
  // control in a later row.
  for (std::size_t row = 0; row < monitor::kMonitorControls.size(); ++row) {
    const bool in_trace = monitor::kMonitorControls.at(row).column ==
                          monitor::MonitorColumn::kTrace;
    widgets_.at(row) = Create(row, in_trace ? *trace : *encoder);
  }
  auto* trace_lines = new QVBoxLayout(trace);
  auto* encoder_lines = new QVBoxLayout(encoder);
  LayOut(monitor::MonitorColumn::kTrace, *trace_lines);
  LayOut(monitor::MonitorColumn::kEncoder, *encoder_lines);
  // Takes the spare height at the bottom, so the controls stay together at the top.
  encoder_lines->addStretch(1);
  columns->addWidget(trace, 1);
  columns->addWidget(encoder, 0);
  // The trace takes what the encoder's column, a narrow one, leaves; a
  // check box cannot wrap its caption, so the column fits it whole.
  encoder->setMaximumWidth(
      std::max(fontMetrics().averageCharWidth() * monitor::kEncoderColumnChars,
               encoder->minimumSizeHint().width()));

  // host_name_ is set when Create() meets the kHostText row, so the table must hold one.
  host_name_->setText(FromUtf8(monitor::kHostText) + Utf8(host_name));
  ShowPlace(Utf8(place));
  UpdateSummary();
  ShowFaults();
  // The feed can call this from the thread that fills it, where widgets must not be touched; the
  // queued call moves the work to the window's thread. TakeCalls is found by name at run time, so
  // renaming it would still compile but no longer work.
  feed_.SetWake([this] {
    QMetaObject::invokeMethod(this, "TakeCalls", Qt::QueuedConnection);
  });
  resize(monitor::kMonitorStartSize.width, monitor::kMonitorStartSize.height);
}

QWidget* MonitorWindow::Create(std::size_t row, QWidget& parent) {
  using enum MonitorControlKind;
  const monitor::MonitorControl& described = monitor::kMonitorControls.at(row);
  const QString text = FromUtf8(described.text);
  // Copies the action, so the signal handlers do not depend on this call's local variables.
  const auto act = [this, action = described.on_activate] {
    monitor::Perform(action, *this);
  };
  QWidget* widget = nullptr;
  switch (described.kind) {
    case kLabel:
      // Plain captions return before the object name is set below.
      return new QLabel(text, &parent);
    case kProcessList: {
      auto* processes = new QComboBox(&parent);
      processes->addItem(FromUtf8(monitor::kAllProcessesText), kAllProcesses);
      // activated comes only from the user's choice, so the setCurrentIndex() in UpdateProcesses()
      // does not lead back here.
      connect(processes, &QComboBox::activated, this, [this, act](int chosen) {
        process_choices_.Choose(static_cast<std::size_t>(chosen));
        UpdateProcesses();
        act();
      });
      widget = processes;
      break;
    }
    case kCallTable: {
      auto* calls = new QTableView(&parent);
      calls->setModel(model_);
      calls->setSelectionBehavior(QAbstractItemView::SelectRows);
      calls->setSelectionMode(QAbstractItemView::SingleSelection);
      calls->setEditTriggers(QAbstractItemView::NoEditTriggers);
      calls->verticalHeader()->setVisible(false);
      // Each column as wide as its header; the status and its meaning,
      // which can be long, take the rest.
      calls->horizontalHeader()->setSectionResizeMode(
          QHeaderView::ResizeToContents);
      // Must follow the call for all sections, which would otherwise overwrite the status column's
      // own mode.
      calls->horizontalHeader()->setSectionResizeMode(
          static_cast<int>(monitor::kStatusColumn), QHeaderView::Stretch);
      // Fitted to the rows in sight, not to thousands of rows made for it.
      calls->horizontalHeader()->setResizeContentsPrecision(0);
      // Every row one line high: the view need not ask each row its height.
      calls->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
      calls->setWordWrap(false);
      // Connected after setModel(), which creates the selection model; setting another model later
      // would replace it and lose this connection.
      connect(calls->selectionModel(), &QItemSelectionModel::selectionChanged,
              this, [this] { ShowSelected(); });
      widget = calls;
      break;
    }
    case kFixedText:
      widget = FixedText(&parent);
      break;
    case kButton: {
      auto* button = new QPushButton(text, &parent);
      connect(button, &QPushButton::clicked, this, act);
      widget = button;
      break;
    }
    case kHostText: {
      // The host's name on a line of its own, above its place: both may
      // be copied, and the place changes on its own.
      host_name_ = WrappedText(&parent);
      host_name_->setObjectName(QStringLiteral("HostName"));
      host_name_->setTextInteractionFlags(Qt::TextSelectableByMouse);
      auto* place = WrappedText(&parent);
      place->setTextInteractionFlags(Qt::TextSelectableByMouse);
      // The place label becomes the row's widget and takes its name; the host's name is kept in
      // host_name_, and LayOut() adds it just above.
      widget = place;
      break;
    }
    case kStateText:
      widget = WrappedText(&parent);
      break;
    case kHeldCall:
      widget = new QLabel(&parent);
      // Hidden until ShowState() is given a state with a held call.
      widget->setVisible(false);
      break;
    case kGroupBox:
      widget = new QGroupBox(text, &parent);
      break;
    case kFunctionList: {
      auto* functions = new QComboBox(&parent);
      for (const quabel::Function& function : quabel::kFunctions) {
        // The entry's text is the function's name itself, which SetFailNext() passes on as it
        // stands.
        functions->addItem(FromUtf8(function.name));
      }
      widget = functions;
      break;
    }
    case kNumber: {
      QSpinBox* number = NumberBox(described.number, &parent);
      // Set once typed (Enter or leaving the box), not at each digit.
      if (described.on_activate != monitor::MonitorAction::kNone) {
        connect(number, &QSpinBox::editingFinished, this, act);
      }
      widget = number;
      break;
    }
    case kCheckBox: {
      auto* check_box = new QCheckBox(text, &parent);
      // toggled also follows a setChecked() from code, which is why ShowFaultSettings() blocks the
      // box's signals.
      connect(check_box, &QCheckBox::toggled, this, act);
      widget = check_box;
      break;
    }
    case kCardDataEntry: {
      auto* entry = new QLineEdit(&parent);
      entry->setMaxLength(described.text_limit);
      connect(entry, &QLineEdit::returnPressed, this, act);
      widget = entry;
      break;
    }
  }
  widget->setObjectName(FromUtf8(described.name));
  return widget;
}

// Walks the table once, remembering where the next row goes. Example: a group box row opens a
// layout inside the box, a framed row that shares its line starts a horizontal line there, and a
// row beside the previous one joins that line.
void MonitorWindow::LayOut(monitor::MonitorColumn column, QBoxLayout& layout) {
  using enum MonitorControlKind;
  layout.setContentsMargins(0, 0, 0, 0);
  QBoxLayout* lines = &layout;  // the column's, or its group box's
  QHBoxLayout* line = nullptr;  // controls that share a line
  for (std::size_t row = 0; row < monitor::kMonitorControls.size(); ++row) {
    const monitor::MonitorControl& described =
        monitor::kMonitorControls.at(row);
    if (described.column != column) continue;
    QWidget* widget = widgets_.at(row);
    const std::size_t named = monitor::NamedBy(row);
    if (named != monitor::kNoMonitorRow) {
      // Only a label may name another control, as the cast is unchecked.
      static_cast<QLabel*>(widget)->setBuddy(widgets_.at(named));
    }
    // The first row that is not framed closes the group box and returns to the column.
    if (!described.framed) lines = &layout;
    if (described.kind == kHostText) layout.addWidget(host_name_);
    if (described.beside_previous) {
      // A list takes what its line leaves; buttons keep to the left.
      const bool stretches = described.kind == kProcessList;
      // Needs a line already begun: a row marked beside_previous must come after one that shares
      // its line.
      line->addWidget(widget, stretches ? 1 : 0);
      // After the last control on the line, a stretch takes the spare width; a process list takes
      // it itself.
      if (!monitor::SharesItsLine(row) && !stretches) line->addStretch(1);
      continue;
    }
    if (monitor::SharesItsLine(row)) {
      // Made without a parent; addLayout() below hands it to the enclosing layout.
      line = new QHBoxLayout;
      line->addWidget(widget);
      lines->addLayout(line);
      continue;
    }
    lines->addWidget(widget, described.height_share);
    if (described.kind == kGroupBox) lines = new QVBoxLayout(widget);
  }
}

void MonitorWindow::TakeCalls() { monitor::TakeCalls(feed_, *this); }

void MonitorWindow::AddCalls(std::vector<monitor::MonitoredCall> calls) {
  // An empty batch must not scroll the table or call on_calls_.
  if (calls.empty()) return;
  model_->Add(std::move(calls));
  UpdateProcesses();
  At<QTableView>("Calls")->scrollToBottom();
  UpdateSummary();
  ShowFaults();
  if (on_calls_) on_calls_();
}

const monitor::CallHistory& MonitorWindow::history() const {
  return model_->history();
}

void MonitorWindow::ShowPlace(const QString& place) {
  // Other threads reach this method through a queued call by name with a QString argument, so its
  // name and parameter type must stay in step with that call.
  At<QLabel>("HostPlace")->setText(place);
}

void MonitorWindow::ShowFile(const std::string& name, const std::string& about,
                             std::vector<monitor::MonitoredCall> calls) {
  setWindowTitle(FromUtf8(monitor::kMonitorTitle) + QStringLiteral(" — ") +
                 FromUtf8(monitor::kFileTitleText) + Utf8(name));
  host_name_->setText(FromUtf8(monitor::kFileText) + Utf8(name));
  ShowPlace(Utf8(about));
  // No encoder stands behind a saved trace: nothing to set faults on.
  for (std::size_t row = 0; row < widgets_.size(); ++row) {
    if (monitor::SetsTheEncoder(row)) widgets_.at(row)->setEnabled(false);
  }
  // With no calls in the file this returns at once, and the summary set by the constructor stays.
  AddCalls(std::move(calls));
}

void MonitorWindow::ShowFaults() {
  if (controls_) ShowFaultSettings(controls_->Slow(), controls_->NoAnswer());
}

void MonitorWindow::ShowFaultSettings(int slow_ms, bool no_answer) {
  auto* no_answer_box = At<QCheckBox>("NoAnswer");
  // Without the blocker, showing the encoder's setting would emit toggled and send the value back
  // as if the operator had set it. It holds until the method returns.
  const QSignalBlocker block_no_answer(no_answer_box);
  no_answer_box->setChecked(no_answer);
  // Not under the operator's hands while they type.
  auto* slow = At<QSpinBox>("SlowMs");
  // No blocker is needed here: setValue() does not emit editingFinished, the signal this box acts
  // on.
  if (!slow->hasFocus()) slow->setValue(slow_ms);
}

void MonitorWindow::ShowState(const desk::EncoderState& state) {
  ShowFaultSettings(state.slow_ms, state.no_answer);
  At<QLabel>("FaultsNow")->setText(FromUtf8(monitor::FaultsText(state)));
  auto* held = At<QLabel>("HeldCall");
  // A state without a held call hides the label again; its old text may stay, unseen.
  held->setVisible(state.held.has_value());
  if (state.held) held->setText(FromUtf8(monitor::HeldCallText(*state.held)));
  if (on_calls_) on_calls_();
}

void MonitorWindow::ShowCalls() {
  model_->SetFilter(Filter());
  // The call whose details were shown may not be among the rows under the new filter.
  At<QPlainTextEdit>("CallDetails")->clear();
  At<QTableView>("Calls")->scrollToBottom();
  UpdateSummary();
}

void MonitorWindow::ShowSelected() {
  const QModelIndexList selected =
      At<QTableView>("Calls")->selectionModel()->selectedRows();
  // No selection gives no call, and CallAt() may give none either; both clear the details.
  const std::optional<monitor::MonitoredCall> call =
      selected.isEmpty() ? std::nullopt
                         : model_->CallAt(selected.front().row());
  auto* details = At<QPlainTextEdit>("CallDetails");
  if (!call) {
    details->clear();
    return;
  }
  details->setPlainText(Utf8(monitor::CallAsText(*call)));
}

void MonitorWindow::UpdateProcesses() {
  // Only the rows that changed since.
  auto* processes = At<QComboBox>("ProcessFilter");
  // Edits are applied one after another, so each row number must fit the list as the earlier edits
  // left it: once row 1 is removed, the old row 2 is row 1.
  for (const monitor::ProcessChoices::Edit& edit :
       process_choices_.TakeEdits()) {
    if (edit.kind == monitor::ProcessChoices::Edit::Kind::kRemove) {
      processes->removeItem(static_cast<int>(edit.row));
    } else {
      processes->addItem(Utf8(edit.text), edit.pid);
    }
  }
  // Removing rows can move the box's current entry, so it is set again from process_choices_,
  // which holds the choice.
  processes->setCurrentIndex(static_cast<int>(process_choices_.chosen_row()));
}

monitor::CallFilter MonitorWindow::Filter() const {
  return process_choices_.filter();
}

void MonitorWindow::UpdateSummary() {
  At<QPlainTextEdit>("Summary")->setPlainText(
      Utf8(monitor::SummaryText(history().Summary(model_->filter()))));
}

QString MonitorWindow::SummaryText() const {
  return At<QPlainTextEdit>("Summary")->toPlainText();
}

void MonitorWindow::Save() {
  const QString path = choose_save_path_();
  if (path.isEmpty()) return;
  const std::string text =
      monitor::ExportCalls(history(), model_->filter(),
                           monitor::ExportFormatFor(path.toStdString()));
  QFile file(path);
  // Opening truncates an existing file, so a failed write does not leave the old contents. Writing
  // fewer bytes than asked counts as a failure too.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(text.data(), static_cast<qint64>(text.size())) !=
          static_cast<qint64>(text.size())) {
    // Errors share the label that shows the results of fault settings; a successful save leaves it
    // unchanged.
    At<QLabel>("FaultResult")->setText(file.errorString());
  }
}

void MonitorWindow::Copy() {
  QApplication::clipboard()->setText(Utf8(monitor::ExportCalls(
      history(), model_->filter(), monitor::ExportFormat::kText)));
}

void MonitorWindow::Clear() {
  model_->Clear();
  // The process list is brought up to date first, because ShowCalls() takes its filter from
  // process_choices_ and then clears the details and renews the summary.
  UpdateProcesses();
  ShowCalls();
}

void MonitorWindow::SetFailNext() {
  const std::string function =
      At<QComboBox>("FailFunction")->currentText().toStdString();
  const int status = At<QSpinBox>("FailStatus")->value();
  // controls_ must hold a value here, as in the three methods below; with a saved trace,
  // ShowFile() disables the controls that set the encoder.
  const int result = controls_->FailNext(function, status);
  At<QLabel>("FaultResult")
      ->setText(FromUtf8(monitor::ControlResultText(
          *controls_, "QuabelSim_FailNext", result)));
}

void MonitorWindow::SetSlow() {
  controls_->SetSlow(At<QSpinBox>("SlowMs")->value());
}

void MonitorWindow::SetNoAnswer() {
  controls_->SetNoAnswer(At<QCheckBox>("NoAnswer")->isChecked());
}

void MonitorWindow::LayCard() {
  // Spaces around pasted data are dropped, so they do not become part of the card's data.
  const std::string data =
      At<QLineEdit>("PutCardData")->text().trimmed().toStdString();
  const int result = controls_->PutData(data);
  At<QLabel>("FaultResult")
      ->setText(FromUtf8(
          monitor::ControlResultText(*controls_, "QuabelSim_PutData", result)));
  // Laying a card changes what the encoder holds, so whoever follows the calls, such as the
  // encoder panel, is told at once.
  if (on_calls_) on_calls_();
}

}  // namespace app
