#include "app/encoder_panel.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <utility>

#include "app/qt_platform.h"
#include "app/qt_text.h"
#include "cardlib/call_trace.h"
#include "panel/deck_entry.h"
#include "panel/panel_texts.h"
#include "panel/trace_file.h"

namespace app {
namespace {

constexpr int kNoCard = -1;
constexpr int kCardNameRole = Qt::UserRole + 1;
// Beyond this the oldest lines go, so a long session cannot grow forever.
constexpr int kTraceLineLimit = 20000;

QString Utf8(const std::string& text) { return QString::fromStdString(text); }

panel::Rect ToRect(const QRect& rect) {
  return {rect.x(), rect.y(), rect.width(), rect.height()};
}

// The panel gets the same decoration as the main window, so the main
// window's frame tells how much the panel's frame adds to its client area.
panel::FrameMargins MarginsOf(const QWidget& window) {
  const QRect client = window.geometry();
  const QRect frame = window.frameGeometry();
  return {client.left() - frame.left(), client.top() - frame.top(),
          frame.right() - client.right(), frame.bottom() - client.bottom()};
}

panel::Rect ScreenArea(const QWidget& window) {
  const QScreen* screen = window.screen();
  return ToRect(screen != nullptr ? screen->availableGeometry()
                                  : window.frameGeometry());
}

}  // namespace

EncoderPanel::EncoderPanel(cardlib::CardLibrary& library,
                           const std::string& library_path,
                           std::optional<cardlib::SimulatorControls> controls,
                           const platform::Clock& clock,
                           platform::ReportBox* reports)
    : QWidget(nullptr, Qt::Window),
      library_(library),
      clock_(clock),
      controls_(controls),
      own_reports_(reports == nullptr ? std::make_unique<QtReportBox>(this)
                                      : nullptr),
      reports_(reports != nullptr ? *reports : *own_reports_) {
  setObjectName(QStringLiteral("EncoderPanel"));
  setWindowTitle(FromUtf8(panel::kPanelTitle));
  setAccessibleName(windowTitle());
  // Closing the panel only hides it; the main window ends the program.
  setAttribute(Qt::WA_QuitOnClose, false);
  choose_save_path_ = [this] {
    return QFileDialog::getSaveFileName(
        this, FromUtf8(panel::kSaveDialogTitle),
        QDir::home().filePath(FromUtf8(panel::kSaveFileName)),
        FromUtf8(panel::kTextFilesName) + QStringLiteral(" (*.txt);;") +
            FromUtf8(panel::kAllFilesName) + QStringLiteral(" (*)"));
  };

  library_label_ = new QLabel(
      Utf8(panel::LoadedLibraryText(controls_.has_value(), library_path)),
      this);
  library_label_->setObjectName(QStringLiteral("LibraryLabel"));
  library_label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  library_label_->setWordWrap(true);

  if (controls_) {
    simulator_group_ =
        new QGroupBox(FromUtf8(panel::kSimulatorGroupText), this);
    simulator_group_->setObjectName(QStringLiteral("SimulatorGroup"));
    simulator_form_ = new QFormLayout(simulator_group_);
    auto* form = simulator_form_;

    card_choice_ = new QComboBox(simulator_group_);
    card_choice_->setObjectName(QStringLiteral("CardChoice"));
    // The box itself takes the panel's width, whatever its longest entry;
    // its open list widens to show every entry whole.
    card_choice_->setSizeAdjustPolicy(
        QComboBox::AdjustToMinimumContentsLengthWithIcon);
    card_choice_->setMinimumContentsLength(20);
    card_choice_->addItem(FromUtf8(panel::kNoCardText), kNoCard);
    for (int i = 0; i < controls_->DeckSize(); ++i) {
      // The deck's name stays; what the card is now is added after it.
      card_choice_->addItem(QString(), i);
      card_choice_->setItemData(card_choice_->count() - 1,
                                Utf8(controls_->CardName(i)), kCardNameRole);
    }
    auto* card_label =
        new QLabel(FromUtf8(panel::kCardInFieldText), simulator_group_);
    card_label->setBuddy(card_choice_);
    card_choice_->setAccessibleName(
        Utf8(panel::WithoutMnemonic(panel::kCardInFieldText)));
    form->addRow(card_label, card_choice_);

    read_fails_ =
        new QCheckBox(FromUtf8(panel::kReadFailsText), simulator_group_);
    read_fails_->setObjectName(QStringLiteral("ReadFails"));
    read_fails_->setAccessibleName(
        Utf8(panel::WithoutMnemonic(panel::kReadFailsText)));
    form->addRow(read_fails_);

    card_data_ = new QLineEdit(simulator_group_);
    card_data_->setObjectName(QStringLiteral("FieldCardData"));
    card_data_->setReadOnly(true);
    card_data_->setAccessibleName(FromUtf8(panel::kCardDataText));
    form->addRow(FromUtf8(panel::kCardDataText), card_data_);

    connect(card_choice_, &QComboBox::activated, this,
            &EncoderPanel::PutChosenCard);
    connect(read_fails_, &QCheckBox::toggled, this,
            &EncoderPanel::SetReadFails);
    RefreshSimulator();
  }

  trace_label_ = new QLabel(FromUtf8(panel::kTraceText), this);
  trace_ = new QPlainTextEdit(this);
  trace_->setObjectName(QStringLiteral("Trace"));
  trace_->setReadOnly(true);
  trace_->setLineWrapMode(QPlainTextEdit::NoWrap);
  trace_->setMaximumBlockCount(kTraceLineLimit);
  trace_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  trace_->setAccessibleName(Utf8(panel::WithoutMnemonic(panel::kTraceText)));
  trace_label_->setBuddy(trace_);

  save_ = new QPushButton(FromUtf8(panel::kSaveText), this);
  save_->setObjectName(QStringLiteral("SaveTrace"));
  save_->setAccessibleName(Utf8(panel::WithoutMnemonic(panel::kSaveText)));
  copy_ = new QPushButton(FromUtf8(panel::kCopyText), this);
  copy_->setObjectName(QStringLiteral("CopyTrace"));
  copy_->setAccessibleName(Utf8(panel::WithoutMnemonic(panel::kCopyText)));
  clear_ = new QPushButton(FromUtf8(panel::kClearText), this);
  clear_->setObjectName(QStringLiteral("ClearTrace"));
  clear_->setAccessibleName(Utf8(panel::WithoutMnemonic(panel::kClearText)));
  connect(save_, &QPushButton::clicked, this, &EncoderPanel::SaveTrace);
  connect(copy_, &QPushButton::clicked, this, &EncoderPanel::CopyTrace);
  connect(clear_, &QPushButton::clicked, this, &EncoderPanel::ClearTrace);

  auto* close_key = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(close_key, &QShortcut::activated, this, &QWidget::close);

  // Fonts larger than ours can make the controls need more than the usual
  // minimum; then the panel asks for the room they need.
  minimum_.row = LaidOutMinimum(panel::Arrangement::kRow);
  minimum_.column = LaidOutMinimum(panel::Arrangement::kColumn);
  Arrange(panel::Arrangement::kColumn);
  resize(minimum_.column.width + 160, minimum_.column.height + 210);
  library_.SetObserver(this);
}

EncoderPanel::~EncoderPanel() { library_.SetObserver(nullptr); }

void EncoderPanel::OnCall(const cardlib::CallRecord& record) {
  // On the simulated encoder every status has a meaning; with the maker's
  // library only the ones the program relies on.
  trace_->appendPlainText(Utf8(cardlib::FormatCallRecord(
      record, clock_.Now(),
      controls_ ? controls_->Meanings() : cardlib::MeaningSource())));
  // A write or an erase changes the card in the field.
  if (controls_) RefreshSimulator();
}

bool EncoderPanel::ShowAtStart(const QWidget& main_window) {
  const panel::FrameMargins margins = MarginsOf(main_window);
  const std::optional<panel::Placement> placement = panel::PlaceAtStart(
      ScreenArea(main_window), ToRect(main_window.frameGeometry()), margins,
      minimum_);
  if (!placement) return false;
  Place(*placement, margins);
  show();
  raise();
  return true;
}

void EncoderPanel::ShowOnRequest(const QWidget& main_window) {
  const panel::FrameMargins margins = MarginsOf(main_window);
  Place(panel::PlaceOnRequest(ScreenArea(main_window),
                              ToRect(main_window.frameGeometry()), margins,
                              minimum_),
        margins);
  show();
  raise();
  activateWindow();
}

void EncoderPanel::BindShowKey(QWidget& main_window) {
  auto* key = new QShortcut(QKeySequence(Qt::Key_F12), &main_window);
  connect(key, &QShortcut::activated, this,
          [this, &main_window] { ShowOnRequest(main_window); });
}

QString EncoderPanel::TraceText() const { return trace_->toPlainText(); }

void EncoderPanel::SetSavePathChooser(std::function<QString()> chooser) {
  choose_save_path_ = std::move(chooser);
}

void EncoderPanel::Arrange(panel::Arrangement arrangement) {
  arrangement_ = arrangement;
  const bool row = arrangement == panel::Arrangement::kRow;
  // The widgets stay; only the layout that places them is built anew.
  delete layout();
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(save_);
  buttons->addWidget(copy_);
  buttons->addWidget(clear_);
  auto* trace_column = new QVBoxLayout;
  trace_column->addWidget(trace_label_);
  trace_column->addWidget(trace_, 1);
  if (row) {
    // Three columns, so the panel fits a strip about 140 pixels high: the
    // library and the buttons, the simulator controls, the trace.
    auto* layout = new QHBoxLayout(this);
    auto* library_column = new QVBoxLayout;
    library_column->addWidget(library_label_);
    library_column->addStretch(1);
    library_column->addLayout(buttons);
    layout->addLayout(library_column);
    if (simulator_group_ != nullptr) layout->addWidget(simulator_group_);
    layout->addLayout(trace_column, 1);
  } else {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(library_label_);
    if (simulator_group_ != nullptr) layout->addWidget(simulator_group_);
    trace_column->addLayout(buttons);
    layout->addLayout(trace_column, 1);
  }
  if (simulator_form_ != nullptr) {
    // In a column, labels go above their fields: it may be only 300 wide.
    simulator_form_->setRowWrapPolicy(row ? QFormLayout::DontWrapRows
                                          : QFormLayout::WrapAllRows);
  }
  const panel::Size minimum = row ? minimum_.row : minimum_.column;
  setMinimumSize(minimum.width, minimum.height);
}

panel::Size EncoderPanel::LaidOutMinimum(panel::Arrangement arrangement) {
  Arrange(arrangement);
  const panel::Size usual = arrangement == panel::Arrangement::kRow
                                ? panel::kMinimumClientSizes.row
                                : panel::kMinimumClientSizes.column;
  const QSize needed = layout()->minimumSize();
  return {std::max(usual.width, needed.width()),
          std::max(usual.height, needed.height())};
}

void EncoderPanel::Place(const panel::Placement& placement,
                         const panel::FrameMargins& margins) {
  Arrange(placement.arrangement);
  const panel::Rect client = panel::ClientRect(placement.frame, margins);
  // Only a screen smaller than the panel's minimum makes it smaller.
  setMinimumSize(minimumSize().boundedTo(QSize(client.width, client.height)));
  setGeometry(client.left, client.top, client.width, client.height);
}

void EncoderPanel::SaveTrace() {
  const QString chosen = choose_save_path_();
  if (chosen.isEmpty()) return;
  const std::filesystem::path path(chosen.toStdU16String());
  if (const std::optional<std::string> failed =
          panel::SaveTrace(path, TraceText().toStdString())) {
    reports_.Show(panel::SaveFailedText(path, *failed),
                  platform::kDefaultReportCaption,
                  platform::ReportIcon::kError);
  }
}

void EncoderPanel::CopyTrace() {
  QApplication::clipboard()->setText(trace_->toPlainText());
}

void EncoderPanel::ClearTrace() { trace_->clear(); }

void EncoderPanel::PutChosenCard(int choice) {
  controls_->PutCard(card_choice_->itemData(choice).toInt());
  RefreshSimulator();
}

void EncoderPanel::SetReadFails(bool on) {
  controls_->SetReadFails(on);
  RefreshSimulator();
}

void EncoderPanel::RefreshSimulator() {
  // Each card under its deck name and as what it is now, so a card written
  // or erased in this run shows as such wherever it lies.
  for (int row = 1; row < card_choice_->count(); ++row) {
    const int index = card_choice_->itemData(row).toInt();
    const std::string data = controls_->CardData(index);
    card_choice_->setItemText(
        row,
        Utf8(panel::DeckEntryText(
            card_choice_->itemData(row, kCardNameRole).toString().toStdString(),
            data)));
    card_choice_->setItemData(row, Utf8(data), Qt::ToolTipRole);
  }
  const int in_field = controls_->CardInField();
  const QSignalBlocker block_choice(card_choice_);
  const QSignalBlocker block_fails(read_fails_);
  card_choice_->setCurrentIndex(std::max(0, card_choice_->findData(in_field)));
  read_fails_->setChecked(controls_->ReadFails());
  card_data_->setText(
      in_field == kNoCard ? QString() : Utf8(controls_->CardData(in_field)));
  card_data_->setCursorPosition(0);
}

std::unique_ptr<EncoderPanel> AttachEncoderPanel(
    cardlib::CardLibrary& library, const std::string& library_path,
    const std::function<void*(const char*)>& find_symbol,
    const platform::Clock& clock, platform::ReportBox* reports) {
  return std::make_unique<EncoderPanel>(
      library, library_path, cardlib::SimulatorControls::Find(find_symbol),
      clock, reports);
}

std::unique_ptr<EncoderPanel> AttachEncoderPanel(
    cardlib::CardLibrary& library, const cardlib::LoadedLibrary& bound,
    const platform::Clock& clock, platform::ReportBox* reports) {
  return AttachEncoderPanel(
      library, bound.path(),
      [&bound](const char* name) { return bound.FindSymbol(name); }, clock,
      reports);
}

}  // namespace app
