#include "app/encoder_panel.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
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
#include <utility>

#include "cardlib/call_trace.h"
#include "cards/card_data.h"

namespace app {
namespace {

constexpr int kNoCard = -1;
constexpr int kCardNameRole = Qt::UserRole + 1;
// Beyond this the oldest lines go, so a long session cannot grow forever.
constexpr int kTraceLineLimit = 20000;
constexpr int kGap = 8;

QString Utf8(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

EncoderPanel::EncoderPanel(const std::string& library_path,
                           std::optional<cardlib::SimulatorControls> controls,
                           const platform::Clock& clock, QWidget* parent)
    : QWidget(parent, Qt::Window), clock_(clock), controls_(controls) {
  setObjectName(QStringLiteral("EncoderPanel"));
  setWindowTitle(QStringLiteral("发卡器面板[Encoder]"));
  setAccessibleName(windowTitle());
  // Closing the panel only hides it; the main window ends the program.
  setAttribute(Qt::WA_QuitOnClose, false);
  // Narrow enough to sit beside the main window on a 1920-pixel screen.
  resize(460, 590);

  auto* layout = new QVBoxLayout(this);

  const QString kind = controls_
                           ? QStringLiteral("模拟发卡器[Simulated encoder]")
                           : QStringLiteral("厂家动态库[Maker's library]");
  library_label_ =
      new QLabel(QStringLiteral("已加载的库[Loaded library]：%1\n%2")
                     .arg(kind, Utf8(library_path)),
                 this);
  library_label_->setObjectName(QStringLiteral("LibraryLabel"));
  library_label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  library_label_->setWordWrap(true);
  layout->addWidget(library_label_);

  if (controls_) {
    auto* group = new QGroupBox(
        QStringLiteral("模拟发卡器控制[Simulated encoder controls]"), this);
    group->setObjectName(QStringLiteral("SimulatorGroup"));
    auto* form = new QFormLayout(group);

    card_choice_ = new QComboBox(group);
    card_choice_->setObjectName(QStringLiteral("CardChoice"));
    // Sized by a fixed number of characters, not its longest card name, so
    // the panel stays narrow enough to sit beside the main window.
    card_choice_->setSizeAdjustPolicy(
        QComboBox::AdjustToMinimumContentsLengthWithIcon);
    card_choice_->setMinimumContentsLength(24);
    card_choice_->addItem(QStringLiteral("无卡[No card]"), kNoCard);
    for (int i = 0; i < controls_->DeckSize(); ++i) {
      // The name never changes; the serial shown after it does.
      card_choice_->addItem(QString(), i);
      card_choice_->setItemData(card_choice_->count() - 1,
                                Utf8(controls_->CardName(i)), kCardNameRole);
    }
    auto* card_label =
        new QLabel(QStringLiteral("感应区的卡[Card in the &field]"), group);
    card_label->setBuddy(card_choice_);
    card_choice_->setAccessibleName(
        QStringLiteral("感应区的卡[Card in the field]"));
    form->addRow(card_label, card_choice_);

    read_fails_ = new QCheckBox(QStringLiteral("读卡失败[&Read fails]"), group);
    read_fails_->setObjectName(QStringLiteral("ReadFails"));
    read_fails_->setAccessibleName(QStringLiteral("读卡失败[Read fails]"));
    form->addRow(QString(), read_fails_);

    card_data_ = new QLineEdit(group);
    card_data_->setObjectName(QStringLiteral("FieldCardData"));
    card_data_->setReadOnly(true);
    card_data_->setAccessibleName(QStringLiteral("卡数据[Card data]"));
    form->addRow(QStringLiteral("卡数据[Card data]"), card_data_);
    layout->addWidget(group);

    connect(card_choice_, &QComboBox::activated, this,
            &EncoderPanel::PutChosenCard);
    connect(read_fails_, &QCheckBox::toggled, this,
            &EncoderPanel::SetReadFails);
    RefreshSimulator();
  }

  auto* trace_label = new QLabel(QStringLiteral("调用记录[Call &trace]"), this);
  layout->addWidget(trace_label);
  trace_ = new QPlainTextEdit(this);
  trace_->setObjectName(QStringLiteral("Trace"));
  trace_->setReadOnly(true);
  trace_->setLineWrapMode(QPlainTextEdit::NoWrap);
  trace_->setMaximumBlockCount(kTraceLineLimit);
  trace_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  trace_->setAccessibleName(QStringLiteral("调用记录[Call trace]"));
  trace_label->setBuddy(trace_);
  layout->addWidget(trace_, 1);

  auto* buttons = new QHBoxLayout;
  copy_ = new QPushButton(QStringLiteral("复制[&Copy]"), this);
  copy_->setObjectName(QStringLiteral("CopyTrace"));
  copy_->setAccessibleName(QStringLiteral("复制[Copy]"));
  clear_ = new QPushButton(QStringLiteral("清除[C&lear]"), this);
  clear_->setObjectName(QStringLiteral("ClearTrace"));
  clear_->setAccessibleName(QStringLiteral("清除[Clear]"));
  buttons->addStretch(1);
  buttons->addWidget(copy_);
  buttons->addWidget(clear_);
  layout->addLayout(buttons);
  connect(copy_, &QPushButton::clicked, this, &EncoderPanel::CopyTrace);
  connect(clear_, &QPushButton::clicked, this, &EncoderPanel::ClearTrace);

  auto* close_key = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(close_key, &QShortcut::activated, this, &QWidget::close);
}

void EncoderPanel::OnCall(const cardlib::CallRecord& record) {
  trace_->appendPlainText(
      Utf8(cardlib::FormatCallRecord(record, clock_.Now())));
  // A write or an erase changes the card in the field.
  if (controls_) RefreshSimulator();
}

void EncoderPanel::ShowBeside(const QWidget& main_window) {
  const QRect main = main_window.frameGeometry();
  const QScreen* screen = main_window.screen();
  const QRect room =
      screen != nullptr ? screen->availableGeometry() : QRect(main);
  // The layout may want more than the size asked for; place what will show.
  resize(size().expandedTo(minimumSizeHint()));
  const QSize size = frameGeometry().size();
  int left = main.right() + 1 + kGap;
  if (left + size.width() > room.right() + 1) {
    const int on_left = main.left() - kGap - size.width();
    // Neither side has room: stay on screen and cover as little as possible.
    left = on_left >= room.left()
               ? on_left
               : std::max(room.left(), room.right() + 1 - size.width());
  }
  const int top =
      std::clamp(main.top(), room.top(),
                 std::max(room.top(), room.bottom() + 1 - size.height()));
  move(left, top);
  show();
  raise();
  activateWindow();
}

void EncoderPanel::BindShowKey(QWidget& main_window) {
  auto* key = new QShortcut(QKeySequence(Qt::Key_F12), &main_window);
  connect(key, &QShortcut::activated, this,
          [this, &main_window] { ShowBeside(main_window); });
}

QString EncoderPanel::TraceText() const { return trace_->toPlainText(); }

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
  // Each card with its issue serial, so a card written or erased in this
  // run shows as such wherever it lies.
  for (int row = 1; row < card_choice_->count(); ++row) {
    const int index = card_choice_->itemData(row).toInt();
    const std::string data = controls_->CardData(index);
    card_choice_->setItemText(
        row, card_choice_->itemData(row, kCardNameRole).toString() +
                 QStringLiteral("  ") +
                 Utf8(std::string(cards::IssueSerialField(data))));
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

}  // namespace app
