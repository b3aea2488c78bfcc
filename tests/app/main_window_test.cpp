// The main window over the in-process fake library: every control as its
// row of the window's description has it, defaults, typing into the
// pickers, dispatch of every button, closing, the
// unhandled-error report, accessibility and the edit boxes' validator.
#include "app/main_window.h"

#include <QAccessible>
#include <QApplication>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QValidator>

#include "app/fonts.h"
#include "app/qt_date_time.h"
#include "app/qt_text.h"
#include "form/tform1.h"
#include "tests/app/window_fakes.h"

namespace {

// Shown on 24 January 2025 at 09:15:30.
constexpr platform::LocalDateTime kShownAt{2025, 1, 24, 9, 15, 30, 0};

// A guest card in the field (5-6 "01", 25 "6") of hotel 74565 (9-10 "01",
// 11-14 "2345"), serial 60000001.
constexpr char kGuestCardInField[] = "00000100012345000000000060000001";

// The two palette sources are looked up in the application's palette at the time of the call, so
// the expected colour follows the style the test runs on. A colour with no source gives an invalid
// QColor, which ControlCarriesItsRow takes to mean that the control has no background of its own.
QColor ExpectedColour(form::Colour colour) {
  switch (colour.source) {
    case form::ColourSource::kRgb:
      // QColor::fromRgb() on a QRgb ignores the alpha bits and gives an opaque colour, so a plain
      // 0xRRGGBB value is enough.
      return QColor::fromRgb(static_cast<QRgb>(colour.rgb));
    case form::ColourSource::kWindowText:
      return QApplication::palette().color(QPalette::WindowText);
    case form::ColourSource::kButtonFace:
      return QApplication::palette().color(QPalette::Button);
    case form::ColourSource::kNone:
      break;
  }
  return {};
}

// Each label's alignment as the window's design gives it, typed in rather
// than derived from the description, so a wrong mapping fails.
Qt::Alignment DesignedAlignment(const QString& label) {
  const Qt::Alignment left_top = Qt::AlignLeft | Qt::AlignTop;
  const Qt::Alignment right_top = Qt::AlignRight | Qt::AlignTop;
  const Qt::Alignment centre_top = Qt::AlignHCenter | Qt::AlignTop;
  const Qt::Alignment centre_both = Qt::AlignHCenter | Qt::AlignVCenter;
  const QHash<QString, Qt::Alignment> designed = {
      {"Label1", centre_both},
      {"Label10", right_top},
      {"Label13", Qt::AlignRight | Qt::AlignVCenter},
      {"Label5", centre_both},
      {"Label9", right_top},
      {"Label7", right_top},
      {"Label8", left_top},
      {"Label4", centre_top},
      {"Label17", right_top},
      {"Label2", left_top},
      {"Label3", left_top},
      {"Label20", left_top},
      {"Label6", centre_both},
      {"Label14", centre_top},
  };
  // A label without an entry gets empty alignment flags, so a label added to the window needs its
  // alignment typed in here as well.
  return designed.value(label);
}

// The text a control shows: a label's, a group box's title, a button's
// caption, an edit box's contents.
QString ShownText(const QWidget* widget) {
  // qobject_cast gives null for a widget of another class, so the casts are tried one after the
  // other and the first that fits decides which text is read.
  if (const auto* label = qobject_cast<const QLabel*>(widget)) {
    return label->text();
  }
  if (const auto* box = qobject_cast<const QGroupBox*>(widget)) {
    return box->title();
  }
  if (const auto* button = qobject_cast<const QPushButton*>(widget)) {
    return button->text();
  }
  if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
    return edit->text();
  }
  // Any other kind of widget counts as showing nothing. A null QString equals an empty one, so its
  // row passes only with an empty text.
  return {};
}

}  // namespace

// Test data columns carry their values by meta type, and this lets the row pointers travel from
// ControlCarriesItsRow_data() to QFETCH. The macro has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(const form::Control*)

class MainWindowTest : public QObject, app_test::FakeLibraryWindow {
  Q_OBJECT

 public:
  // The moment fixed here is what the date checks below count from: 24 January at 09:15:30 gives
  // the check-out default of 25 January at the same time.
  MainWindowTest() : FakeLibraryWindow(kShownAt) {}

 private slots:
  void initTestCase() { app::InstallFontSubstitutes(); }
  // Qt Test runs init() and cleanup() around each data row, not only around each function. A row
  // that closes the window or types into it therefore leaves the next row to start from its own
  // OpenWindow().
  void init() { OpenWindow(); }
  void cleanup() { CloseWindow(); }

  void ControlCarriesItsRow_data() {
    QTest::addColumn<const form::Control*>("row");
    for (const form::Control& row : form::kTForm1Controls) {
      // The row holds the address of the table's element, so the loop variable must stay a
      // reference: the address of a copy would dangle by the time the test fetches it.
      QTest::newRow(std::string(row.name).c_str()) << &row;
    }
  }
  // Each control is a data row of its own, so a failure names the control. The first mismatch ends
  // the row, and the checks after it do not run for that control.
  void ControlCarriesItsRow() {
    QFETCH(const form::Control*, row);
    auto* widget = window_->findChild<QWidget*>(app::FromUtf8(row->name));
    QVERIFY(widget != nullptr);

    // An empty parent in the description stands for the window itself, whose object name is Form1.
    // The geometry below is relative to the parent, so the right rectangle inside the wrong group
    // box is caught only here.
    const QString parent = row->parent.empty() ? QStringLiteral("Form1")
                                               : app::FromUtf8(row->parent);
    QCOMPARE(widget->parentWidget()->objectName(), parent);
    QCOMPARE(widget->geometry(), QRect(row->place.left, row->place.top,
                                       row->place.width, row->place.height));
    QCOMPARE(ShownText(widget), app::FromUtf8(row->text));

    const form::Font font = form::FontOf(*row);
    QCOMPARE(widget->font().family(), app::FromUtf8(font.face));
    // pixelSize() is -1 for a font sized in points, so the size must have been set in pixels for
    // this to match.
    QCOMPARE(widget->font().pixelSize(), font.pixel_height);
    QCOMPARE(widget->font().bold(), font.bold);
    QCOMPARE(widget->font().underline(), font.underline);

    // Labels draw their text with WindowText, edit boxes with Text and buttons with ButtonText.
    // The colour is required in all three roles whatever the control's kind, so no case has to be
    // made for each.
    const QColor text_colour = ExpectedColour(row->text_colour);
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
      QCOMPARE(widget->palette().color(role), text_colour);
    }
    const QColor background = ExpectedColour(row->background);
    if (background.isValid()) {
      // Drawn, not only set: a corner that the text never reaches.
      const QImage shot = widget->grab().toImage();
      // Three in from the right and bottom edges leaves room for a frame two pixels wide: in a 97
      // x 24 box the pixel looked at is (94, 21).
      QCOMPARE(shot.pixelColor(shot.width() - 3, shot.height() - 3),
               background);
    } else {
      // Without a colour of its own the control must not fill its area, so that what lies behind
      // it shows through.
      QVERIFY(!widget->autoFillBackground());
    }

    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
      QCOMPARE(label->alignment(), DesignedAlignment(label->objectName()));
      QCOMPARE(label->wordWrap(), row->word_wrap);
    }
    // The focus policy is a set of flags, so the Tab bit is tested by itself: a control that takes
    // focus by click alone is no tab stop.
    const bool tab_stop = (widget->focusPolicy() & Qt::TabFocus) != 0;
    QCOMPARE(tab_stop, form::TakesFocus(row->kind));
  }

  // A wrong description must fail too: a few values straight from the
  // window's design.
  void DescriptionHoldsTheDesign() {
    QCOMPARE(window_->windowTitle(), QStringLiteral("演示程序 DEMO"));
    QCOMPARE(window_->size(), QSize(955, 590));
    QCOMPARE(window_->font().family(), QStringLiteral("宋体"));
    QCOMPARE(window_->font().pixelSize(), 12);

    const auto* lock_no =
        window_->findChild<QLineEdit*>(QStringLiteral("edt_LockNo"));
    QCOMPARE(lock_no->parentWidget()->objectName(),
             QStringLiteral("GroupBox2"));
    // Relative to GroupBox2, not to the window, which is why the parent is checked first.
    QCOMPARE(lock_no->geometry(), QRect(184, 40, 97, 24));
    QCOMPARE(lock_no->font().family(), QStringLiteral("Arial"));
    QCOMPARE(lock_no->font().pixelSize(), 16);
    QVERIFY(lock_no->font().bold());

    const auto* hint = window_->findChild<QLabel*>(QStringLiteral("Label6"));
    QCOMPARE(hint->geometry(), QRect(576, 440, 361, 41));
    QCOMPARE(hint->text(), QStringLiteral("温馨提示"));
    QCOMPARE(hint->font().pixelSize(), 24);
    QVERIFY(hint->font().bold() && hint->font().underline());
    QCOMPARE(hint->palette().color(QPalette::WindowText), QColor(0xFF, 0, 0));

    const auto* usage = window_->findChild<QLabel*>(QStringLiteral("Label2"));
    // The spaces at the end belong to the label's text and must stay in the expected string.
    QCOMPARE(usage->text(),
             QStringLiteral("1,USB端口打开之后，才能进行发卡读卡等操作；   "));
    const auto* guest_card =
        window_->findChild<QPushButton*>(QStringLiteral("BitBtn2"));
    QCOMPARE(guest_card->text(), QStringLiteral("制宾客卡[GuestCard]"));
    QCOMPARE(guest_card->geometry(), QRect(16, 96, 329, 33));
    QCOMPARE(guest_card->palette().color(QPalette::ButtonText),
             QColor(0, 0, 0xFF));
  }

  void DefaultsWhenShown() {
    const auto* picker1 =
        window_->findChild<QDateTimeEdit*>(QStringLiteral("DateTimePicker1"));
    const auto* picker2 =
        window_->findChild<QDateTimeEdit*>(QStringLiteral("DateTimePicker2"));
    QVERIFY(picker1 != nullptr && picker2 != nullptr);

    // One day after the fixed moment, with its time of day kept: 24 January 09:15:30 becomes 25
    // January 09:15:30.
    const platform::LocalDateTime next_day{2025, 1, 25, 9, 15, 30, 0};
    QCOMPARE(window_->CheckoutDate(), next_day);
    QCOMPARE(picker1->date(), QDate(2025, 1, 25));
    QCOMPARE(picker1->maximumDate(), QDate(2049, 12, 31));
    QVERIFY(picker1->calendarPopup());

    QCOMPARE(picker2->time(), QTime(12, 34, 56));
    // The picker displays 12:34, yet its value holds 56 seconds as well, which both the check
    // above and CheckoutTimeOfDay() below rely on.
    QCOMPARE(picker2->displayFormat(), QStringLiteral("HH:mm"));
    const platform::LocalDateTime time_of_day = window_->CheckoutTimeOfDay();
    QCOMPARE(time_of_day.hour, 12);
    QCOMPARE(time_of_day.minute, 34);
    QCOMPARE(time_of_day.second, 56);

    QCOMPARE(window_->LockNoText(), std::string("01020A"));
    QCOMPARE(window_->DaiText(), std::string("1"));
    QCOMPARE(window_->CoIdText(), std::string("0"));
    QCOMPARE(window_->CardDataText(), std::string());
  }

  // The window must hold more than the picker's date: setting a moment and then changing only the
  // date has to keep 23:59:58, down to the seconds.
  void CheckoutDateKeepsItsTimeOfDay() {
    const platform::LocalDateTime moment{2030, 6, 7, 23, 59, 58, 0};
    window_->SetCheckoutDate(moment);
    QCOMPARE(window_->CheckoutDate(), moment);
    auto* picker1 =
        window_->findChild<QDateTimeEdit*>(QStringLiteral("DateTimePicker1"));
    picker1->setDate(QDate(2031, 2, 3));
    // The extra parentheses keep the commas inside the braces from being taken as further
    // arguments of the QCOMPARE macro.
    QCOMPARE(window_->CheckoutDate(),
             (platform::LocalDateTime{2031, 2, 3, 23, 59, 58, 0}));
  }

  void TabWalksTheControlsInOrder() {
    // Keyboard focus follows the active window, so the walk must not begin until the window system
    // has made this one active.
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    QStringList expected;
    for (const std::string_view name : form::TabOrder()) {
      expected << app::FromUtf8(name);
    }
    // The design's own order at both ends, so a wrong description fails.
    QCOMPARE(expected.mid(0, 6),
             (QStringList{"Button1", "edt_LockNo", "edt_Dai", "DateTimePicker1",
                          "DateTimePicker2", "edt_coID"}));
    QCOMPARE(expected.mid(expected.size() - 3),
             (QStringList{"BitBtn6", "edt_CardData", "cmdExit"}));

    auto* first = window_->findChild<QWidget*>(expected.front());
    first->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), first);
    QStringList forward{first->objectName()};
    // The first control is already in the list, so one key press fewer than there are controls is
    // sent. Each Tab must move on to another control, the pickers included: one that stayed within
    // a picker would record its name twice.
    for (qsizetype i = 1; i < expected.size(); ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QWidget* focus = QApplication::focusWidget();
      // focusWidget() is null when nothing has the focus. The check ends the test before the name
      // is read through that pointer.
      QVERIFY(focus != nullptr);
      forward << focus->objectName();
    }
    QCOMPARE(forward, expected);

    // The way back starts where the forward walk ended, on the last control. Each name is put in
    // front, so edt_CardData lands before cmdExit and the finished list can be compared with the
    // same expected order.
    QStringList backward{QApplication::focusWidget()->objectName()};
    for (qsizetype i = 1; i < expected.size(); ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab,
                      Qt::ShiftModifier);
      QWidget* focus = QApplication::focusWidget();
      QVERIFY(focus != nullptr);
      backward.prepend(focus->objectName());
    }
    QCOMPARE(backward, expected);
  }

  void TypingIntoThePickersStaysInThem_data() {
    QTest::addColumn<QString>("picker");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDateTime>("value");
    // Typing changes only the date, so the expected moment keeps the window's 09:15:30.
    QTest::newRow("date") << "DateTimePicker1"
                          << "2026/12/27"
                          << QDateTime(QDate(2026, 12, 27), QTime(9, 15, 30));
    // The typed text has no seconds, so the 56 from the default stays. The year 2000 date only
    // completes the QDateTime, since this row compares times alone.
    QTest::newRow("time") << "DateTimePicker2"
                          << "10:45"
                          << QDateTime(QDate(2000, 1, 1), QTime(10, 45, 56));
  }
  void TypingIntoThePickersStaysInThem() {
    QFETCH(QString, picker);
    QFETCH(QString, typed);
    QFETCH(QDateTime, value);
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    auto* date =
        window_->findChild<QDateTimeEdit*>(QStringLiteral("DateTimePicker1"));
    auto* time =
        window_->findChild<QDateTimeEdit*>(QStringLiteral("DateTimePicker2"));
    auto* target = picker == date->objectName() ? date : time;
    auto* other = target == date ? time : date;
    // What the rest of the window holds is noted before the first key, so that a character which
    // strays into another control shows up as a change afterwards.
    const QDateTime other_before = other->dateTime();
    const std::string lock_no = window_->LockNoText();
    const std::string dai = window_->DaiText();
    const std::string co_id = window_->CoIdText();

    target->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), target);
    // Each key goes where the operator's keyboard sends it: the focus.
    for (const QChar character : typed) {
      // The focus is asked for again at each key. If a picker handed the focus on halfway through,
      // the remaining digits would land in the next control, and the comparisons below would fail.
      QTest::keyClick(QApplication::focusWidget(), character.toLatin1());
    }

    QCOMPARE(QApplication::focusWidget(), target);
    if (target == date) {
      QCOMPARE(target->date(), value.date());
      // The picker alone is not enough: CheckoutDate() must follow the typed date too, here with
      // its time of day still 09:15:30.
      QCOMPARE(window_->CheckoutDate(), app::ToLocalDateTime(value));
    } else {
      QCOMPARE(target->time(), value.time());
    }
    QCOMPARE(other->dateTime(), other_before);
    QCOMPARE(window_->LockNoText(), lock_no);
    QCOMPARE(window_->DaiText(), dai);
    QCOMPARE(window_->CoIdText(), co_id);
    QCOMPARE(window_->CardDataText(), std::string());
  }

  // With a card in the field every button gets as far as it can, so the
  // library function it reaches last tells its handler apart; the two
  // buttons that end on ReadCard differ in whether the hotel identifier
  // box is filled.
  void ButtonReachesItsHandler_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("last_call");
    QTest::addColumn<bool>("fills_hotel_id");
    QTest::newRow("Button1") << "Button1"
                             << "initializeUSB" << false;
    QTest::newRow("Button3") << "Button3"
                             << "ReadCard" << true;
    QTest::newRow("BitBtn1") << "BitBtn1"
                             << "Buzzer" << false;
    QTest::newRow("BitBtn3") << "BitBtn3"
                             << "ReadCard" << false;
    QTest::newRow("BitBtn2") << "BitBtn2"
                             << "GuestCard" << false;
    QTest::newRow("BitBtn5") << "BitBtn5"
                             << "CardErase" << false;
    QTest::newRow("BitBtn7") << "BitBtn7"
                             << "GetCardTypeByCardDataStr" << false;
    QTest::newRow("BitBtn8") << "BitBtn8"
                             << "GetGuestLockNoByCardDataStr" << false;
    QTest::newRow("BitBtn9") << "BitBtn9"
                             << "GetGuestETimeByCardDataStr" << false;
    QTest::newRow("BitBtn6") << "BitBtn6"
                             << "GetDLLVersion" << false;
  }
  // A handler may call the library several times, so only the last recorded call is compared. The
  // card data matters: with no card in the field, a handler that checks for one could stop at
  // ReadCard.
  void ButtonReachesItsHandler() {
    QFETCH(QString, button);
    QFETCH(QString, last_call);
    QFETCH(bool, fills_hotel_id);
    // Button3 reads the hotel identifier from this string: "01" and "2345" together are
    // hexadecimal 012345, which is 74565.
    fake_->read_card = {0, kGuestCardInField};
    auto* control = window_->findChild<QPushButton*>(button);
    QVERIFY(control != nullptr);

    QTest::mouseClick(control, Qt::LeftButton);

    QVERIFY(!fake_->calls.empty());
    QCOMPARE(QString::fromStdString(fake_->calls.back().function), last_call);
    // The box starts at "0", so any other text means that the handler filled it.
    QCOMPARE(window_->CoIdText() != "0", fills_hotel_id);
    // An override cursor holds for the whole application until it is restored, so a handler must
    // have taken its busy cursor off again by the time it returns.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QVERIFY(window_->isVisible());
  }

  void CloseEndsTheProgram_data() {
    QTest::addColumn<bool>("by_exit_button");
    QTest::newRow("cmdExit") << true;
    QTest::newRow("close box") << false;
  }
  void CloseEndsTheProgram() {
    QFETCH(bool, by_exit_button);
    QApplication::setQuitOnLastWindowClosed(true);
    // Set up before the loop starts so that it sees the signal. It also tells the two ways out
    // apart: the failsafe ends the loop without a window having closed, and the count stays 0.
    QSignalSpy last_window_closed(qApp, &QGuiApplication::lastWindowClosed);
    // The zero timer fires only once exec() is running. Closing the window before that would come
    // too early, as a request to quit has no effect on a loop that has not started.
    QTimer::singleShot(0, window_.get(), [this, by_exit_button] {
      if (by_exit_button) {
        QTest::mouseClick(
            window_->findChild<QPushButton*>(QStringLiteral("cmdExit")),
            Qt::LeftButton);
      } else {
        window_->close();
      }
    });
    // Only so that a window that stays open fails instead of hanging.
    QTimer failsafe;
    failsafe.setSingleShot(true);
    QObject::connect(&failsafe, &QTimer::timeout, qApp,
                     &QCoreApplication::quit);
    failsafe.start(10000);

    // The program's own loop: it ends when the last window closes.
    QApplication::exec();

    QCOMPARE(last_window_closed.count(), 1);
    QVERIFY(!window_->isVisible());
    // Closing must happen quietly, with no message box and without touching the card library.
    QVERIFY(reports_->reports.empty());
    QVERIFY(fake_->calls.empty());
  }

  // The string ends after twelve characters, so the field at 11-14 yields only "ZZ". The read
  // itself returns status 0 and the card counts as present, which lets the handler get as far as
  // the conversion that fails.
  void ConversionErrorBecomesTheUnhandledErrorReport() {
    // Card in the field (5-6 "01"), but 11-14 holds "ZZ".
    fake_->read_card = {0, "000001000AZZ"};

    QTest::mouseClick(
        window_->findChild<QPushButton*>(QStringLiteral("Button3")),
        Qt::LeftButton);

    QCOMPARE(reports_->reports.size(), std::size_t{1});
    const app_test::Report& report = reports_->reports.front();
    // The dollar sign is not on the card: it is the prefix that marks the text as hexadecimal.
    QCOMPARE(QString::fromStdString(report.text),
             QStringLiteral("'$ZZ' is not a valid integer value."));
    QCOMPARE(QString::fromStdString(report.caption),
             QStringLiteral("感应卡Demo演示系统"));
    QCOMPARE(report.icon, platform::ReportIcon::kError);
    // Recorded with the report, so it tells how the cursor stood while the box was up. The next
    // line checks it again after the handler has returned.
    QVERIFY(!report.cursor_busy);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    // A failed conversion must leave the box as it was, here at its default.
    QCOMPARE(window_->CoIdText(), std::string("0"));
  }

  void ReadCardAndCheckHandsOver_data() {
    QTest::addColumn<QByteArray>("card");
    QTest::addColumn<bool>("on_encoder");
    // The two rows differ in positions 5-6 alone, "01" against "00". ReadCard returns status 0 in
    // both, so the answer has to come from the data and not from the status.
    QTest::newRow("card in field") << QByteArray("0000010000") << true;
    QTest::newRow("no card") << QByteArray("0000000000") << false;
  }
  void ReadCardAndCheckHandsOver() {
    QFETCH(QByteArray, card);
    QFETCH(bool, on_encoder);
    fake_->read_card = {0, card.toStdString()};
    QCOMPARE(window_->ReadCardAndCheck(), on_encoder);
    // The check reads the card once and must not go back to the encoder for a second look.
    QCOMPARE(fake_->CallCount("ReadCard"), 1);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
  }

  void ControlHasAnAccessibleName_data() {
    QTest::addColumn<QString>("control");
    for (const form::Control& row : form::kTForm1Controls) {
      QTest::newRow(std::string(row.name).c_str()) << app::FromUtf8(row.name);
    }
  }
  void ControlHasAnAccessibleName() {
    QFETCH(QString, control);
    auto* widget = window_->findChild<QWidget*>(control);
    QVERIFY(widget != nullptr);
    QAccessibleInterface* accessible =
        QAccessible::queryAccessibleInterface(widget);
    QVERIFY(accessible != nullptr);
    // Trimmed, because a name made of spaces would tell a screen reader's user nothing.
    QVERIFY(!accessible->text(QAccessible::Name).trimmed().isEmpty());
  }

  void EditBoxesTakeOnlyGb2312Text_data() {
    QTest::addColumn<QString>("edit");
    QTest::newRow("edt_LockNo") << "edt_LockNo";
    QTest::newRow("edt_Dai") << "edt_Dai";
    QTest::newRow("edt_coID") << "edt_coID";
    QTest::newRow("edt_CardData") << "edt_CardData";
  }
  void EditBoxesTakeOnlyGb2312Text() {
    QFETCH(QString, edit);
    auto* box = window_->findChild<QLineEdit*>(edit);
    QVERIFY(box != nullptr);
    const QValidator* validator = box->validator();
    QVERIFY(validator != nullptr);
    // validate() takes the text and the cursor position by non-const reference, so both need
    // variables and cannot be passed as literals. The two Chinese characters are in GB2312 and the
    // emoji is not, so the emoji alone makes the first text invalid.
    QString refused = QStringLiteral("锁号😀");
    QString accepted = QStringLiteral("锁号01");
    int pos = 0;
    QCOMPARE(validator->validate(refused, pos), QValidator::Invalid);
    QCOMPARE(validator->validate(accepted, pos), QValidator::Acceptable);

    // Typing goes through the same check.
    box->clear();
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("A1"));
    // insert() validates the whole resulting text and drops the insertion when it is refused, so
    // what was typed before must survive unchanged.
    box->insert(QStringLiteral("😀"));
    QCOMPARE(box->text(), QStringLiteral("A1"));
  }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
