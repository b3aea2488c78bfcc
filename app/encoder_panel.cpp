#include "app/encoder_panel.h"

#include <QAbstractItemView>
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
#include <QSettings>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <utility>

#include "app/qt_platform.h"
#include "app/qt_text.h"
#include "panel/call_trace.h"
#include "panel/deck_entry.h"
#include "panel/panel_form.h"
#include "panel/panel_layout.h"
#include "panel/panel_texts.h"
#include "panel/trace_file.h"

namespace app {
namespace {

constexpr int kNoCard = -1;
constexpr int kCardNameRole = Qt::UserRole + 1;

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

// The card list, whose open list is as wide as its widest entry however
// narrow the box: the classic Windows style opens it only as wide as the
// box, and cuts the entries short. It stays on the screen.
class CardList : public QComboBox {
 public:
  using QComboBox::QComboBox;

  void showPopup() override {
    QComboBox::showPopup();
    QAbstractItemView* list = view();
    QWidget* popup = list->window();
    // The frame and scroll bar stay; the entries get the room they ask for.
    const int wanted =
        popup->width() - list->viewport()->width() + list->sizeHintForColumn(0);
    if (wanted <= popup->width()) return;
    QRect open = popup->geometry();
    open.setWidth(wanted);
    if (const QScreen* shown_on = screen()) {
      const QRect area = shown_on->availableGeometry();
      open.setWidth(std::min(wanted, area.width()));
      if (open.right() > area.right()) open.moveRight(area.right());
    }
    popup->setGeometry(open);
  }
};

// Qt's save dialog keeps its history, places and view in the user's
// settings ("QtProject") when it closes, and a desktop's own dialog may
// add the file to its recent ones; the program keeps nothing. So Qt's
// dialog, whose settings go to a folder of their own while it is open and
// go with it.
QString AskSavePath(QWidget* parent) {
  const QTemporaryDir kept_nowhere;
  // Without it the dialog would leave its settings behind: no dialog, and
  // nothing is saved, as when the operator cancels.
  if (!kept_nowhere.isValid()) return {};
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                     kept_nowhere.path());
  QString chosen;
  {
    QFileDialog dialog(
        parent, FromUtf8(panel::kSaveDialogTitle),
        QDir::home().filePath(FromUtf8(panel::kSaveFileName)),
        FromUtf8(panel::kTextFilesName) + QStringLiteral(" (*.txt);;") +
            FromUtf8(panel::kAllFilesName) + QStringLiteral(" (*)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (dialog.exec() == QDialog::Accepted) {
      chosen = dialog.selectedFiles().value(0);
    }
  }
  // Settings, were any other part of Qt to keep some, go where they would.
  QSettings::setPath(
      QSettings::NativeFormat, QSettings::UserScope,
      QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
  return chosen;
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
  choose_save_path_ = [this] { return AskSavePath(this); };

  CreateControls(library_path);
  RefreshSimulator();

  auto* close_key = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(close_key, &QShortcut::activated, this, &QWidget::close);

  // Fonts larger than ours can make the controls need more than the usual
  // minimum; then the panel asks for the room they need.
  minimum_.row = LaidOutMinimum(panel::Arrangement::kRow);
  minimum_.column = LaidOutMinimum(panel::Arrangement::kColumn);
  Arrange(panel::Arrangement::kColumn);
  resize(minimum_.column.width + panel::kStartSizeBeyondMinimum.width,
         minimum_.column.height + panel::kStartSizeBeyondMinimum.height);
  library_.SetObserver(this);
}

EncoderPanel::~EncoderPanel() { library_.SetObserver(nullptr); }

void EncoderPanel::OnCall(const cardlib::CallRecord& record) {
  DropRunningLine();
  // On the simulated encoder every status has a meaning; with the maker's
  // library only the ones the program relies on.
  trace_->appendPlainText(Utf8(panel::FormatCallRecord(
      record, clock_.Now(),
      controls_ ? controls_->Meanings() : cardlib::MeaningSource())));
  // The newest lines in view from their start, where the time, the
  // function and the status are, however long the line that ends them.
  QTextCursor newest = trace_->textCursor();
  newest.movePosition(QTextCursor::End);
  newest.movePosition(QTextCursor::StartOfBlock);
  trace_->setTextCursor(newest);
  // A write or an erase changes the card in the field.
  RefreshSimulator();
}

void EncoderPanel::OnUnanswered(std::string_view function, int seconds) {
  DropRunningLine();
  trace_->appendPlainText(
      Utf8(panel::FormatRunningCall(function, seconds, clock_.Now())));
  running_line_ = true;
}

void EncoderPanel::DropRunningLine() {
  if (!running_line_) return;
  running_line_ = false;
  QTextCursor last(trace_->document());
  last.movePosition(QTextCursor::End);
  // With the line break before it, if it has one.
  last.select(QTextCursor::BlockUnderCursor);
  last.removeSelectedText();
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

bool EncoderPanel::ShowAtStartBeside(QWidget& main_window,
                                     int narrowest_main_width) {
  const panel::FrameMargins margins = MarginsOf(main_window);
  const panel::Rect frame = ToRect(main_window.frameGeometry());
  const panel::SideBySide placed = panel::PlaceBesideNarrowable(
      ScreenArea(main_window), frame, narrowest_main_width, margins, minimum_);
  if (placed.main_frame != frame) {
    const panel::Rect client = panel::ClientRect(placed.main_frame, margins);
    main_window.move(placed.main_frame.left, placed.main_frame.top);
    main_window.resize(client.width, client.height);
  }
  if (!placed.panel) return false;
  Place(*placed.panel, margins);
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

void EncoderPanel::CreateControls(const std::string& library_path) {
  using enum panel::PanelControlKind;
  QLabel* label = nullptr;      // names the next control
  QHBoxLayout* line = nullptr;  // controls that share a line
  for (std::size_t row = 0; row < panel::kPanelControls.size(); ++row) {
    const panel::PanelControl& described = panel::kPanelControls.at(row);
    const bool in_group = described.part == panel::PanelPart::kSimulator;
    if (in_group && !controls_) continue;
    QWidget* parent = this;
    if (in_group && described.kind != kGroupBox) parent = simulator_group_;
    const QString text = FromUtf8(described.text);
    const auto act = [this, action = described.on_activate] {
      panel::Perform(action, *this);
    };
    QWidget* widget = nullptr;
    switch (described.kind) {
      case kLibraryText: {
        auto* library = new QLabel(
            Utf8(panel::LoadedLibraryText(controls_.has_value(), library_path)),
            parent);
        library->setTextInteractionFlags(Qt::TextSelectableByMouse);
        library->setWordWrap(true);
        widget = library;
        break;
      }
      case kGroupBox:
        simulator_group_ = new QGroupBox(text, parent);
        simulator_form_ = new QFormLayout(simulator_group_);
        widget = simulator_group_;
        break;
      case kLabel:
        label = new QLabel(text, parent);
        widget = label;
        break;
      case kCardList:
        card_choice_ = new CardList(parent);
        // The box itself takes the panel's width, whatever its longest
        // entry; its open list widens to show every entry whole.
        card_choice_->setSizeAdjustPolicy(
            QComboBox::AdjustToMinimumContentsLengthWithIcon);
        card_choice_->setMinimumContentsLength(
            panel::kCardListMinimumCharacters);
        card_choice_->addItem(FromUtf8(panel::kNoCardText), kNoCard);
        ListNewDeckCards();
        connect(card_choice_, &QComboBox::activated, this, act);
        widget = card_choice_;
        break;
      case kCheckBox: {
        auto* check_box = new QCheckBox(text, parent);
        connect(check_box, &QCheckBox::toggled, this, act);
        widget = check_box;
        break;
      }
      case kMilliseconds: {
        auto* milliseconds = new QSpinBox(parent);
        milliseconds->setRange(0, panel::kSlowMaximumMs);
        milliseconds->setSingleStep(panel::kSlowStepMs);
        // Set once typed (Enter or leaving the box), not at each digit.
        connect(milliseconds, &QSpinBox::editingFinished, this, act);
        widget = milliseconds;
        break;
      }
      case kCardData:
        card_data_ = new QLineEdit(parent);
        card_data_->setReadOnly(true);
        widget = card_data_;
        break;
      case kTrace:
        trace_ = new QPlainTextEdit(parent);
        trace_->setReadOnly(true);
        trace_->setLineWrapMode(QPlainTextEdit::NoWrap);
        trace_->setMaximumBlockCount(panel::kTraceLineLimit);
        trace_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        widget = trace_;
        break;
      case kButton: {
        auto* button = new QPushButton(text, parent);
        connect(button, &QPushButton::clicked, this, act);
        widget = button;
        break;
      }
    }
    widgets_.at(row) = widget;
    if (described.kind == kLabel) continue;
    widget->setObjectName(FromUtf8(described.name));
    const std::string accessible_name =
        panel::WithoutMnemonic(panel::NamingText(row));
    if (!accessible_name.empty())
      widget->setAccessibleName(Utf8(accessible_name));
    if (panel::LabelOf(row) != panel::kNoRow) label->setBuddy(widget);
    if (in_group && described.kind != kGroupBox) {
      AddToSimulatorForm(row, label, widget, line);
    }
  }
}

void EncoderPanel::AddToSimulatorForm(std::size_t row, QLabel* label,
                                      QWidget* widget, QHBoxLayout*& line) {
  // A field with its label beside or above it, or a line of its own; a
  // control that shares its line follows it there.
  if (panel::kPanelControls.at(row).beside_previous) {
    line->insertWidget(line->count() - 1, widget);
    return;
  }
  line = nullptr;
  if (panel::SharesItsLine(row)) {
    line = new QHBoxLayout;
    line->addWidget(widget);
    line->addStretch(1);
  }
  const bool labelled = panel::LabelOf(row) != panel::kNoRow;
  if (line != nullptr && labelled) {
    simulator_form_->addRow(label, line);
  } else if (line != nullptr) {
    simulator_form_->addRow(line);
  } else if (labelled) {
    simulator_form_->addRow(label, widget);
  } else {
    simulator_form_->addRow(widget);
  }
}

void EncoderPanel::Arrange(panel::Arrangement arrangement) {
  arrangement_ = arrangement;
  const bool row = arrangement == panel::Arrangement::kRow;
  // The widgets stay; only the layouts that place them are built anew: the
  // parts side by side in a row, one below the other in a column.
  delete layout();
  QBoxLayout* whole = row ? static_cast<QBoxLayout*>(new QHBoxLayout(this))
                          : new QVBoxLayout(this);
  // In a column the library's text sits in the whole directly.
  QBoxLayout* library = row ? new QVBoxLayout : whole;
  if (row) whole->addLayout(library);
  auto* trace = new QVBoxLayout;
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  for (std::size_t i = 0; i < panel::kPanelControls.size(); ++i) {
    const panel::PanelControl& described = panel::kPanelControls.at(i);
    QWidget* widget = widgets_.at(i);
    if (widget == nullptr) continue;
    switch (described.part) {
      case panel::PanelPart::kLibrary:
        library->addWidget(widget);
        break;
      case panel::PanelPart::kSimulator:
        // Its fields are in its own form.
        if (widget == simulator_group_) whole->addWidget(widget);
        break;
      case panel::PanelPart::kTrace:
        trace->addWidget(widget, panel::TakesTheRest(described.kind) ? 1 : 0);
        break;
      case panel::PanelPart::kButtons:
        buttons->addWidget(widget);
        break;
    }
  }
  if (panel::ButtonsUnder(arrangement) == panel::PanelPart::kLibrary) {
    library->addStretch(1);
    library->addLayout(buttons);
  } else {
    trace->addLayout(buttons);
  }
  whole->addLayout(trace, 1);
  if (simulator_form_ != nullptr) {
    simulator_form_->setRowWrapPolicy(panel::LabelsBeside(arrangement)
                                          ? QFormLayout::DontWrapRows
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
  const int width = std::max(usual.width, needed.width());
  // The library's wrapped text takes more lines at that width than its
  // minimum says.
  const int height = layout()->hasHeightForWidth()
                         ? layout()->minimumHeightForWidth(width)
                         : needed.height();
  return {width, std::max({usual.height, needed.height(), height})};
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

void EncoderPanel::ClearTrace() {
  trace_->clear();
  running_line_ = false;
}

void EncoderPanel::PutChosenCard() {
  controls_->PutCard(card_choice_->currentData().toInt());
  RefreshSimulator();
}

void EncoderPanel::SetFault(panel::PanelAction action) {
  for (std::size_t row = 0; row < panel::kPanelControls.size(); ++row) {
    if (panel::kPanelControls.at(row).on_activate != action) continue;
    QWidget* control = widgets_.at(row);
    const auto* milliseconds = qobject_cast<QSpinBox*>(control);
    const auto* check_box = qobject_cast<QCheckBox*>(control);
    panel::ChangeFault(action,
                       milliseconds != nullptr
                           ? milliseconds->value()
                           : static_cast<int>(check_box->isChecked()),
                       *controls_);
  }
  RefreshSimulator();
}

void EncoderPanel::ShowFaults() {
  for (std::size_t row = 0; row < panel::kPanelControls.size(); ++row) {
    QWidget* control = widgets_.at(row);
    const int setting = panel::FaultSetting(
        panel::kPanelControls.at(row).on_activate, *controls_);
    const QSignalBlocker block(control);
    if (auto* check_box = qobject_cast<QCheckBox*>(control)) {
      check_box->setChecked(setting != 0);
    } else if (auto* milliseconds = qobject_cast<QSpinBox*>(control);
               milliseconds != nullptr && !milliseconds->hasFocus()) {
      milliseconds->setValue(setting);
    }
  }
}

void EncoderPanel::ListNewDeckCards() {
  // Cards laid by their data join the deck while the panel is open.
  for (int i = card_choice_->count() - 1; i < controls_->DeckSize(); ++i) {
    // The deck's name stays; what the card is now is added after it.
    card_choice_->addItem(QString(), i);
    card_choice_->setItemData(card_choice_->count() - 1,
                              Utf8(controls_->CardName(i)), kCardNameRole);
  }
}

void EncoderPanel::RefreshSimulator() {
  if (!controls_) return;
  ListNewDeckCards();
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
  card_choice_->setCurrentIndex(std::max(0, card_choice_->findData(in_field)));
  ShowFaults();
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
