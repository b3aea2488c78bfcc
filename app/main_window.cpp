/*
 * Builds a fixed-size window from a table of control rows and gives the shared card wiring its
 * access to the widgets. Construction creates the controls, fills in their defaults, sets the tab
 * order and centres the window; the controls come first because the next two steps look them up by
 * object name. The first show fills in the defaults again and calls FormShow, and the window is
 * centred once more when its frame is known. Clicks go to the wiring as handler values.
 */
#include "app/main_window.h"

#include <QApplication>
#include <QDate>
#include <QDateTimeEdit>
#include <QFont>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTime>
#include <string_view>

#include "app/gb2312_validator.h"
#include "app/qt_date_time.h"
#include "app/qt_text.h"

namespace {

// kNone gives an invalid QColor, which CreateControls() and SetFlatBorder() test for to leave a
// background as it is.
QColor ToQColor(form::Colour colour, const QPalette& system) {
  switch (colour.source) {
    case form::ColourSource::kRgb:
      return QColor::fromRgb(static_cast<QRgb>(colour.rgb));
    case form::ColourSource::kWindowText:
      return system.color(QPalette::WindowText);
    case form::ColourSource::kButtonFace:
      return system.color(QPalette::Button);
    case form::ColourSource::kNone:
      break;
  }
  return {};
}

QFont ToQFont(const form::Font& face) {
  QFont font(app::FromUtf8(face.face));
  // Pixels rather than points, so the text keeps its size within the fixed geometry whatever the
  // screen's DPI.
  font.setPixelSize(face.pixel_height);
  font.setBold(face.bold);
  font.setUnderline(face.underline);
  return font;
}

Qt::Alignment ToQtAlignment(form::HorizontalAlignment horizontal,
                            form::VerticalAlignment vertical) {
  Qt::Alignment alignment = vertical == form::VerticalAlignment::kCentre
                                ? Qt::AlignVCenter
                                : Qt::AlignTop;
  switch (horizontal) {
    case form::HorizontalAlignment::kLeft:
      return alignment | Qt::AlignLeft;
    case form::HorizontalAlignment::kCentre:
      return alignment | Qt::AlignHCenter;
    case form::HorizontalAlignment::kRight:
      return alignment | Qt::AlignRight;
  }
  return alignment;
}

QDate ToQDate(form::Date date) { return {date.year, date.month, date.day}; }

QTime ToQTime(form::TimeOfDay time) {
  return {time.hour, time.minute, time.second};
}

// Every role a control may draw its text with: labels and group box titles
// (WindowText, and Text for the classic style's titles), buttons, edits.
void SetTextColour(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, colour);
  palette.setColor(QPalette::Text, colour);
  palette.setColor(QPalette::ButtonText, colour);
  widget->setPalette(palette);
}

void SetBackground(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, colour);
  widget->setPalette(palette);
  // Without this a plain child widget, such as a label, would not paint its Window colour.
  widget->setAutoFillBackground(true);
}

// A flat, single-line border, unlike the sunken edit boxes.
void SetFlatBorder(QLineEdit* edit, const QColor& line,
                   const QColor& background) {
  QString sheet = QStringLiteral("QLineEdit { border: 1px solid %1;")
                      .arg(line.name(QColor::HexRgb));
  // An invalid colour would be named #000000 and turn the box black, so it adds no rule.
  if (background.isValid()) {
    sheet += QStringLiteral(" background-color: %1;")
                 .arg(background.name(QColor::HexRgb));
  }
  edit->setStyleSheet(sheet + QStringLiteral(" }"));
}

// Tab and Shift+Tab leave the picker in the window's tab order instead of
// stepping through its date or time sections (the arrow keys do that).
// Typing is the picker's own: a digit that completes a section steps on to
// the next section, and a separator typed right after that step only
// confirms it, so "2026/12/27" fills year, month and day in turn.
class Picker : public QDateTimeEdit {
 public:
  using QDateTimeEdit::QDateTimeEdit;

 protected:
  // Tab is caught here because QWidget::event() turns it into a focus change before
  // keyPressEvent() could see it. With Ctrl or Alt held the key goes on to the base class.
  bool event(QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      const bool plain =
          (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0;
      if (plain &&
          (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
        // Qt normally reports Shift+Tab as Key_Backtab; a Key_Tab that still carries Shift counts
        // as backwards too.
        const bool forward = key->key() == Qt::Key_Tab &&
                             (key->modifiers() & Qt::ShiftModifier) == 0;
        // QDateTimeEdit's own override would step to the next section.
        QWidget::focusNextPrevChild(  // NOLINT(bugprone-parent-virtual-call)
            forward);
        return true;
      }
    }
    return QDateTimeEdit::event(event);
  }

  void keyPressEvent(QKeyEvent* event) override {
    const QString text = event->text();
    const bool one_character = text.size() == 1 && text.at(0).isPrint();
    const bool separator = one_character && !text.at(0).isLetterOrNumber();
    // Example: in yyyy/M/d, typing 12 as the month moves on to the day and sets the flag. The "/"
    // that follows is swallowed here and clears the flag, so a second "/" reaches QDateTimeEdit.
    if (separator && stepped_by_typing_) {
      stepped_by_typing_ = false;
      event->accept();
      return;
    }
    // Taken before the base class handles the key, to tell afterwards whether the key moved to
    // another section.
    const int section = currentSectionIndex();
    QDateTimeEdit::keyPressEvent(event);
    // A key that is not a digit, such as an arrow, clears the flag even if it changes the section,
    // so a separator after it is handled as usual.
    stepped_by_typing_ = one_character && text.at(0).isDigit() &&
                         currentSectionIndex() != section;
  }

  void focusInEvent(QFocusEvent* event) override {
    // A flag left from an earlier visit would swallow the first separator typed now.
    stepped_by_typing_ = false;
    QDateTimeEdit::focusInEvent(event);
  }

 private:
  bool stepped_by_typing_ = false;
};

}  // namespace

// own_reports_ is passed on before it is constructed, and cursor_ likewise in the other
// constructor. Binding the references is allowed, but the wiring's constructor must not use the
// objects. Members are also destroyed before base classes, so its destructor must not use them
// either.
TForm1::TForm1(cardlib::CardLibrary& library, const platform::Clock& clock,
               QWidget* parent)
    : TForm1(library, clock, own_reports_, parent) {}

TForm1::TForm1(cardlib::CardLibrary& library, const platform::Clock& clock,
               platform::ReportBox& reports, QWidget* parent)
    : QWidget(parent),
      cards::TForm1Wiring(library, reports, cursor_, clock),
      clock_(clock),
      own_reports_(this) {
  setObjectName(app::FromUtf8(form::kTForm1.name));
  setWindowTitle(app::FromUtf8(form::kTForm1.caption));
  // A dialog frame: close box, no minimise or maximise box, fixed size.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
  setFixedSize(form::kTForm1.client_width, form::kTForm1.client_height);
  // Kept apart from the palette being changed, so both lookups below see the system's colours.
  const QPalette system = palette();
  QPalette palette = system;
  palette.setColor(QPalette::Window,
                   ToQColor(form::kTForm1.background, system));
  palette.setColor(QPalette::WindowText,
                   ToQColor(form::kTForm1.text_colour, system));
  setPalette(palette);
  setAutoFillBackground(true);
  setFont(ToQFont(form::kTForm1.font));

  CreateControls();
  ApplyDefaults();
  SetTabOrder();
  CentreOnScreen();
}

TForm1::~TForm1() = default;

void TForm1::CreateControls() {
  // By now this is the palette the constructor has set, so a row's kWindowText means the window's
  // own text colour.
  const QPalette system = palette();
  for (const form::Control& row : form::kTForm1Controls) {
    // A parent's row must come before its children's: findChild() sees only widgets already made
    // and named, and a null parent would make the child a separate window.
    QWidget* parent = row.parent.empty()
                          ? this
                          : findChild<QWidget*>(app::FromUtf8(row.parent));
    QWidget* widget = CreateControl(row, parent);
    // The name is the key by which later rows, ApplyDefaults(), SetTabOrder() and Built() find
    // this widget.
    widget->setObjectName(app::FromUtf8(row.name));
    widget->setGeometry(row.place.left, row.place.top, row.place.width,
                        row.place.height);
    widget->setFont(ToQFont(form::FontOf(row)));
    SetTextColour(widget, ToQColor(row.text_colour, system));
    const QColor background = ToQColor(row.background, system);
    if (row.border == form::Border::kFlat) {
      // Only rows that build a QLineEdit may ask for a flat border: for another widget the cast
      // gives null, which SetFlatBorder() would dereference.
      SetFlatBorder(qobject_cast<QLineEdit*>(widget),
                    system.color(QPalette::WindowText), background);
    } else if (background.isValid()) {
      SetBackground(widget, background);
    }
    if (row.fixed_height) widget->setFixedHeight(row.place.height);

    // Edit boxes and pickers are named by the label beside them.
    const form::Control* label = form::FindControl(row.labelled_by);
    // With no label found, the control's own text serves, so a button is announced by its caption.
    QString accessible_name =
        app::FromUtf8(label != nullptr ? label->text : row.text);
    // The suffix tells a time picker from a date picker named by the same label.
    if (row.kind == form::ControlKind::kTimePicker) {
      accessible_name += QStringLiteral(" time");
    }
    widget->setAccessibleName(accessible_name);

    if (row.on_click != form::Handler::kNone) {
      // Only button rows may have a handler, as the cast is unchecked. The handler is copied into
      // the lambda because the click comes long after this loop.
      connect(static_cast<QPushButton*>(widget), &QPushButton::clicked, this,
              [this, handler = row.on_click] { OnClick(handler); });
    }
  }
}

// Makes the widget and its fixed behaviour only: an edit's text and a picker's value come from
// ApplyDefaults(), the name, place and colours from CreateControls().
QWidget* TForm1::CreateControl(const form::Control& row, QWidget* parent) {
  const QString text = app::FromUtf8(row.text);
  switch (row.kind) {
    case form::ControlKind::kLabel: {
      auto* label = new QLabel(parent);
      // By default a QLabel guesses the format, and text that looks like markup would be rendered
      // as rich text.
      label->setTextFormat(Qt::PlainText);
      label->setText(text);
      label->setAlignment(ToQtAlignment(row.horizontal, row.vertical));
      label->setWordWrap(row.word_wrap);
      return label;
    }
    case form::ControlKind::kGroupBox:
      return new QGroupBox(text, parent);
    case form::ControlKind::kButton:
    case form::ControlKind::kBitmapButton: {
      auto* button = new QPushButton(text, parent);
      button->setAutoDefault(false);
      return button;
    }
    case form::ControlKind::kEdit: {
      auto* edit = new QLineEdit(parent);
      // setValidator() takes no ownership; having the edit as parent deletes the validator with
      // it.
      edit->setValidator(new app::Gb2312Validator(edit));
      return edit;
    }
    case form::ControlKind::kDatePicker: {
      auto* picker = new Picker(parent);
      // The short date as the window's system shows it.
      picker->setDisplayFormat(QStringLiteral("yyyy/M/d"));
      picker->setCalendarPopup(true);
      return picker;
    }
    case form::ControlKind::kTimePicker: {
      auto* picker = new Picker(parent);
      picker->setDisplayFormat(app::FromUtf8(row.format));
      return picker;
    }
  }
  // Reached only for a kind outside the cases above; CreateControls() needs a widget to work on,
  // not null.
  return new QWidget(parent);
}

// Runs at construction and again at the first show, so values set in between are overwritten. The
// clock is read each time: a window built before midnight and first shown after it starts with the
// new date.
void TForm1::ApplyDefaults() {
  for (const form::Control& row : form::kTForm1Controls) {
    const QString name = app::FromUtf8(row.name);
    switch (row.kind) {
      case form::ControlKind::kEdit:
        findChild<QLineEdit*>(name)->setText(app::FromUtf8(row.text));
        break;
      case form::ControlKind::kDatePicker: {
        auto* picker = findChild<QDateTimeEdit*>(name);
        // With the limit in place, a clock date past it is brought back to latest_date.
        picker->setMaximumDate(ToQDate(row.latest_date));
        picker->setDate(app::ToQDateTime(clock_.Now()).date());
        break;
      }
      case form::ControlKind::kTimePicker:
        findChild<QDateTimeEdit*>(name)->setTime(ToQTime(row.time_of_day));
        break;
      default:
        break;
    }
  }
}

void TForm1::SetTabOrder() {
  QWidget* previous = nullptr;
  for (const std::string_view name : form::TabOrder()) {
    auto* next = findChild<QWidget*>(app::FromUtf8(name));
    // Links neighbours pair by pair: for A, B, C the calls are (A, B) and (B, C).
    if (previous != nullptr) QWidget::setTabOrder(previous, next);
    previous = next;
  }
}

void TForm1::CentreOnScreen() {
  if (const QScreen* screen = this->screen()) {
    // For a window, move() places the frame's top left corner.
    const QRect frame = frameGeometry();
    // Example: an available area of 1920 by 1040 at the origin has its centre at (959, 519), so a
    // frame of 400 by 300 goes to (759, 369).
    move(screen->availableGeometry().center() -
         QPoint(frame.width() / 2, frame.height() / 2));
  }
}

void TForm1::CentreWhenFrameKnown() {
  // The frame's size equals the window's own until the title bar and borders are added, so a
  // difference shows that the frame is known.
  if (!centred_with_frame_ && isVisible() && frameGeometry().size() != size()) {
    // Set before centring, because the move can bring moveEvent() back here.
    centred_with_frame_ = true;
    CentreOnScreen();
  }
}

void TForm1::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  CentreWhenFrameKnown();
}

void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  CentreWhenFrameKnown();
  // Later shows, after the window was hidden, keep what the user has entered.
  if (!shown_before_) {
    shown_before_ = true;
    ApplyDefaults();
    FormShow();
  }
}

template <typename Widget>
Widget* TForm1::Built(const form::Control& row) const {
  // Gives null when the name is unknown or the widget is of another class. The callers below
  // dereference the result, so they must ask for the class CreateControl() made.
  return findChild<Widget*>(app::FromUtf8(row.name));
}

std::string TForm1::EditText(const form::Control& edit) const {
  return Built<QLineEdit>(edit)->text().toStdString();
}

void TForm1::SetEditText(const form::Control& edit, std::string_view text) {
  Built<QLineEdit>(edit)->setText(app::FromUtf8(text));
}

void TForm1::ShowEditFromStart(const form::Control& edit) {
  // setText() leaves the cursor at the end, which scrolls a long text out of sight at its start;
  // position 0 brings the start back.
  Built<QLineEdit>(edit)->setCursorPosition(0);
}

platform::LocalDateTime TForm1::PickerMoment(
    const form::Control& picker) const {
  // A time picker holds a date as well, though its format need not show it, so the result carries
  // that date too.
  return app::ToLocalDateTime(Built<QDateTimeEdit>(picker)->dateTime());
}

void TForm1::SetPickerMoment(const form::Control& picker,
                             const platform::LocalDateTime& moment) {
  Built<QDateTimeEdit>(picker)->setDateTime(app::ToQDateTime(moment));
}

void TForm1::CloseMainWindow() { close(); }
