// The real window on the real simulated encoder in a real X window: the
// operator's view, message boxes included. Each case clicks as the operator
// would and answers the box that comes up; later cases (hotel id from the
// start card, a guest card and its inspection) slot in before the
// screenshot, which comes last so it shows the window as the cases left it.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/encoder_panel.h"
#include "app/main_window.h"
#include "app/qt_platform.h"
#include "cardlib/card_calls.h"
#include "cardlib/library_loader.h"
#include "cardlib/simulator_controls.h"
#include "platform/date_time.h"
#include "platform/local_clock.h"
#include "tests/app/modal_answer.h"
#include "tests/app/real_start.h"
#include "tests/fixtures/build_paths.h"

namespace {

// What a message box showed before the test pressed its OK button.
}  // namespace

class EndToEndTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    StartAsTheProgram(build_paths::kSimulatedEncoder, loaded_);
    if (QTest::currentTestFailed()) return;
    const auto controls = cardlib::SimulatorControls::Of(*loaded_.library);
    QVERIFY(controls.has_value());
    controls->Reset();

    library_ = std::make_unique<cardlib::CardLibrary>(loaded_.library->table());
    panel_ = app::AttachEncoderPanel(*library_, *loaded_.library, clock_);
    window_ = std::make_unique<TForm1>(*library_, clock_);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    // 1920 x 1080 has room beside the window.
    QVERIFY(panel_->ShowAtStart(*window_));
    QVERIFY(QTest::qWaitForWindowExposed(panel_.get()));
  }

  void cleanupTestCase() {
    window_.reset();
    panel_.reset();
    library_.reset();
    loaded_.library.reset();
  }

  void OpenPortShowsSuccess() {
    const SeenBox box = ClickAndAnswer("Button1");
    QVERIFY(box.seen);
    QCOMPARE(box.text, QStringLiteral("打开USB成功"));
    QCOMPARE(box.caption, QStringLiteral("提示"));
    QCOMPARE(box.icon, QMessageBox::Information);
  }

  void HotelIdFromTheStartCard() {
    const SeenBox box = ClickAndAnswer("Button3");
    QVERIFY(!box.seen);
    QCOMPARE(Edit("edt_coID"), QStringLiteral("74565"));
    QCOMPARE(Edit("edt_CardData").mid(4, 2), QStringLiteral("01"));
  }

  void EraseTheStartCard() {
    const SeenBox box = ClickAndAnswer("BitBtn5");
    QCOMPARE(box.text, QStringLiteral("注销成功"));
    QCOMPARE(box.icon, QMessageBox::Information);
    QCOMPARE(Edit("edt_CardData").mid(24, 8), QStringLiteral("FFFFFFFF"));
  }

  void GuestCardReadsBackIdentically() {
    const SeenBox made = ClickAndAnswer("BitBtn2");
    QCOMPARE(
        made.text,
        QStringLiteral("制卡后，请调用读卡函数，数据一致才是真正的制卡成功！"));
    QCOMPARE(made.caption, QStringLiteral("调用发卡函数成功"));
    const QString written = Edit("edt_CardData");
    QCOMPARE(written.mid(24, 1), QStringLiteral("6"));

    Edit("edt_CardData", QString());
    const SeenBox read = ClickAndAnswer("BitBtn3");
    QVERIFY(read.text.startsWith(QStringLiteral("发卡流水号：") +
                                 written.mid(24, 8) + "\n"));
    QCOMPARE(Edit("edt_CardData"), written);
  }

  void InspectTheGuestCard() {
    QCOMPARE(ClickAndAnswer("BitBtn7").text, QStringLiteral("客人卡"));
    QCOMPARE(ClickAndAnswer("BitBtn8").text, QStringLiteral("锁号:\n01020A"));
    // The check-out moment is the picked date at 12:34, as written above.
    const QString checkout = QString::fromStdString(
        platform::TenDigitDateTime(window_->CheckoutDate()));
    QVERIFY(checkout.endsWith(QStringLiteral("1234")));
    const SeenBox box = ClickAndAnswer("BitBtn9");
    QCOMPARE(box.text, QStringLiteral("离店时间:\n") + checkout + "\n" +
                           checkout.mid(0, 2) + "年" + checkout.mid(2, 2) +
                           "月" + checkout.mid(4, 2) + "日  12:34");
  }

  // Keep last.
  void ScreenshotOfTheMainWindow() {
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    QVERIFY(QDir().mkpath(QString::fromUtf8(build_paths::kArtifacts)));
    // Rendered by the window itself: a root-window grab could still hold
    // the remains of a message box the X server has not repainted yet.
    const QPixmap shot = window_->grab();
    QCOMPARE(shot.size(), window_->size());
    const QString path = QString::fromUtf8(build_paths::kArtifacts) +
                         QStringLiteral("/main_window.png");
    QVERIFY(shot.save(path));
    qInfo("screenshot: %s", qPrintable(path));

    // Both windows where they stand on the screen, each drawn by itself for
    // the same reason.
    QVERIFY(panel_->isVisible());
    // Side by side, the panel wholly on the screen.
    const QRect screen_area = window_->screen()->availableGeometry();
    QVERIFY(!panel_->frameGeometry().intersects(window_->frameGeometry()));
    QVERIFY(screen_area.contains(panel_->geometry()));
    const QRect both = window_->geometry().united(panel_->geometry());
    QImage screen(both.size(), QImage::Format_RGB32);
    screen.fill(QColor(0x40, 0x40, 0x40));
    QPainter painter(&screen);
    painter.drawPixmap(window_->geometry().topLeft() - both.topLeft(),
                       window_->grab());
    painter.drawPixmap(panel_->geometry().topLeft() - both.topLeft(),
                       panel_->grab());
    painter.end();
    const QString both_path = QString::fromUtf8(build_paths::kArtifacts) +
                              QStringLiteral("/both_windows.png");
    QVERIFY(screen.save(both_path));
    qInfo("screenshot: %s", qPrintable(both_path));
  }

 private:
  // Clicks `button` and answers the modal box it brings up with OK.
  SeenBox ClickAndAnswer(const char* button) {
    return ::ClickAndAnswer(window_->findChild<QPushButton*>(button));
  }

  QString Edit(const char* name) {
    auto* edit = window_->findChild<QLineEdit*>(name);
    return edit != nullptr ? edit->text() : QStringLiteral("<missing>");
  }
  void Edit(const char* name, const QString& text) {
    window_->findChild<QLineEdit*>(name)->setText(text);
  }

  platform::LocalClock clock_;
  cardlib::LoadResult loaded_;
  std::unique_ptr<cardlib::CardLibrary> library_;
  std::unique_ptr<app::EncoderPanel> panel_;
  std::unique_ptr<TForm1> window_;
};

QTEST_MAIN(EndToEndTest)
#include "end_to_end_test.moc"
