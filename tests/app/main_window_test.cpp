// The main window over the in-process fake library: defaults, dispatch of
// every button, closing, the unhandled-error report, accessibility and the
// edit boxes' validator.
#include "app/main_window.h"

#include <QAccessible>
#include <QApplication>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QValidator>
#include <memory>

#include "app/fonts.h"
#include "cardlib/card_calls.h"
#include "tests/app/window_fakes.h"
#include "tests/fixtures/fake_card_library.h"

namespace {

// Shown on 24 January 2025 at 09:15:30.
constexpr platform::LocalDateTime kShownAt{2025, 1, 24, 9, 15, 30, 0};

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { app::InstallFontSubstitutes(); }

  void init() {
    fake_ = std::make_unique<fakes::FakeCardLibrary>();
    library_ = std::make_unique<cardlib::CardLibrary>(fake_->table());
    reports_ = std::make_unique<app_test::RecordingReportBox>();
    window_ = std::make_unique<TForm1>(*library_, clock_, *reports_);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  }

  void cleanup() {
    window_.reset();
    reports_.reset();
    library_.reset();
    fake_.reset();
  }

  void DefaultsWhenShown() {
    const auto* picker1 =
        window_->findChild<QDateTimeEdit*>(QStringLiteral("DateTimePicker1"));
    const auto* picker2 =
        window_->findChild<QDateTimeEdit*>(QStringLiteral("DateTimePicker2"));
    QVERIFY(picker1 != nullptr && picker2 != nullptr);

    const platform::LocalDateTime next_day{2025, 1, 25, 9, 15, 30, 0};
    QCOMPARE(window_->CheckoutDate(), next_day);
    QCOMPARE(picker1->date(), QDate(2025, 1, 25));
    QCOMPARE(picker1->maximumDate(), QDate(2049, 12, 31));
    QVERIFY(picker1->calendarPopup());

    QCOMPARE(picker2->time(), QTime(12, 34, 56));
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

  void CheckoutDateKeepsItsTimeOfDay() {
    const platform::LocalDateTime moment{2030, 6, 7, 23, 59, 58, 0};
    window_->SetCheckoutDate(moment);
    QCOMPARE(window_->CheckoutDate(), moment);
    auto* picker1 =
        window_->findChild<QDateTimeEdit*>(QStringLiteral("DateTimePicker1"));
    picker1->setDate(QDate(2031, 2, 3));
    QCOMPARE(window_->CheckoutDate(),
             (platform::LocalDateTime{2031, 2, 3, 23, 59, 58, 0}));
  }

  void TabWalksTheControlsInOrder() {
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    auto* first = window_->findChild<QWidget*>(QStringLiteral("Button1"));
    first->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), first);

    QStringList order{first->objectName()};
    for (int i = 0; i < 16; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QWidget* focus = QApplication::focusWidget();
      QVERIFY(focus != nullptr);
      order << focus->objectName();
    }
    const QStringList expected{"Button1",         "edt_LockNo",      "edt_Dai",
                               "DateTimePicker1", "DateTimePicker2", "edt_coID",
                               "Button3",         "BitBtn1",         "BitBtn3",
                               "BitBtn2",         "BitBtn5",         "BitBtn7",
                               "BitBtn8",         "BitBtn9",         "BitBtn6",
                               "edt_CardData",    "cmdExit"};
    QCOMPARE(order, expected);
  }

  void ButtonReachesItsHandler_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("first_call");
    QTest::newRow("Button1") << "Button1"
                             << "initializeUSB";
    QTest::newRow("BitBtn1") << "BitBtn1"
                             << "Buzzer";
    QTest::newRow("BitBtn6") << "BitBtn6"
                             << "GetDLLVersion";
    QTest::newRow("Button3") << "Button3"
                             << "ReadCard";
    QTest::newRow("BitBtn3") << "BitBtn3"
                             << "ReadCard";
    QTest::newRow("BitBtn2") << "BitBtn2"
                             << "ReadCard";
    QTest::newRow("BitBtn5") << "BitBtn5"
                             << "ReadCard";
    QTest::newRow("BitBtn7") << "BitBtn7"
                             << "ReadCard";
    QTest::newRow("BitBtn8") << "BitBtn8"
                             << "ReadCard";
    QTest::newRow("BitBtn9") << "BitBtn9"
                             << "ReadCard";
  }
  void ButtonReachesItsHandler() {
    QFETCH(QString, button);
    QFETCH(QString, first_call);
    auto* control = window_->findChild<QPushButton*>(button);
    QVERIFY(control != nullptr);

    QTest::mouseClick(control, Qt::LeftButton);

    QVERIFY(!fake_->calls.empty());
    QCOMPARE(QString::fromStdString(fake_->calls.front().function), first_call);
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
    QSignalSpy last_window_closed(qApp, &QGuiApplication::lastWindowClosed);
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
    QVERIFY(reports_->reports.empty());
    QVERIFY(fake_->calls.empty());
  }

  void ConversionErrorBecomesTheUnhandledErrorReport() {
    // Card in the field (5-6 "01"), but 11-14 holds "ZZ".
    fake_->read_card = {0, "000001000AZZ"};

    QTest::mouseClick(
        window_->findChild<QPushButton*>(QStringLiteral("Button3")),
        Qt::LeftButton);

    QCOMPARE(reports_->reports.size(), std::size_t{1});
    const app_test::Report& report = reports_->reports.front();
    QCOMPARE(QString::fromStdString(report.text),
             QStringLiteral("'$ZZ' is not a valid integer value."));
    QCOMPARE(QString::fromStdString(report.caption),
             QStringLiteral("感应卡Demo演示系统"));
    QCOMPARE(report.icon, platform::ReportIcon::kError);
    QVERIFY(!report.cursor_busy);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QCOMPARE(window_->CoIdText(), std::string("0"));
  }

  void ReadCardAndCheckHandsOver_data() {
    QTest::addColumn<QByteArray>("card");
    QTest::addColumn<bool>("on_encoder");
    QTest::newRow("card in field") << QByteArray("0000010000") << true;
    QTest::newRow("no card") << QByteArray("0000000000") << false;
  }
  void ReadCardAndCheckHandsOver() {
    QFETCH(QByteArray, card);
    QFETCH(bool, on_encoder);
    fake_->read_card = {0, card.toStdString()};
    QCOMPARE(window_->ReadCardAndCheck(), on_encoder);
    QCOMPARE(fake_->CallCount("ReadCard"), 1);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
  }

  void ControlHasAnAccessibleName_data() {
    QTest::addColumn<QString>("control");
    for (const char* name :
         {"Label1",       "GroupBox1",       "Button1",         "Label10",
          "edt_coID",     "Button3",         "BitBtn6",         "cmdExit",
          "GroupBox2",    "Label13",         "edt_LockNo",      "Label5",
          "Label9",       "DateTimePicker1", "DateTimePicker2", "Label7",
          "edt_Dai",      "Label8",          "Label4",          "Label17",
          "edt_CardData", "GroupBox3",       "Label2",          "Label3",
          "Label20",      "GroupBox4",       "BitBtn1",         "BitBtn3",
          "BitBtn2",      "BitBtn5",         "BitBtn7",         "BitBtn8",
          "BitBtn9",      "Label6",          "Label14"}) {
      QTest::newRow(name) << QString::fromLatin1(name);
    }
  }
  void ControlHasAnAccessibleName() {
    QFETCH(QString, control);
    auto* widget = window_->findChild<QWidget*>(control);
    QVERIFY(widget != nullptr);
    QAccessibleInterface* accessible =
        QAccessible::queryAccessibleInterface(widget);
    QVERIFY(accessible != nullptr);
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
    QString refused = QStringLiteral("锁号😀");
    QString accepted = QStringLiteral("锁号01");
    int pos = 0;
    QCOMPARE(validator->validate(refused, pos), QValidator::Invalid);
    QCOMPARE(validator->validate(accepted, pos), QValidator::Acceptable);

    // Typing goes through the same check.
    box->clear();
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("A1"));
    box->insert(QStringLiteral("😀"));
    QCOMPARE(box->text(), QStringLiteral("A1"));
  }

 private:
  app_test::FixedClock clock_{kShownAt};
  std::unique_ptr<fakes::FakeCardLibrary> fake_;
  std::unique_ptr<cardlib::CardLibrary> library_;
  std::unique_ptr<app_test::RecordingReportBox> reports_;
  std::unique_ptr<TForm1> window_;
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
