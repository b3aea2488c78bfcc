// The real window on the real simulated encoder in a real X window: the
// operator's view, message boxes included. Each case clicks as the operator
// would and answers the box that comes up; later cases (hotel id from the
// start card, a guest card and its inspection) slot in before the
// screenshot, which comes last so it shows the window as the cases left it.
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/fonts.h"
#include "app/main_window.h"
#include "app/qt_platform.h"
#include "cardlib/card_calls.h"
#include "cardlib/library_loader.h"
#include "simulator/simulator_control.h"

namespace {

// What a message box showed before the test pressed its OK button.
struct SeenBox {
  bool seen = false;
  QString text;
  QString caption;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
};

}  // namespace

class EndToEndTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    app::InstallFontSubstitutes();
    QApplication::setStyle(QStringLiteral("Windows"));

    loaded_ = cardlib::LoadCardLibrary(QUABEL_LIBRARY_PATH);
    QVERIFY2(loaded_.library != nullptr,
             loaded_.error ? loaded_.error->Message().c_str() : "");
    auto reset = reinterpret_cast<QuabelSim_Reset_fn>(
        loaded_.library->FindSymbol("QuabelSim_Reset"));
    QVERIFY(reset != nullptr);
    reset();

    library_ = std::make_unique<cardlib::CardLibrary>(loaded_.library->table());
    window_ = std::make_unique<TForm1>(*library_, clock_);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  }

  void cleanupTestCase() {
    window_.reset();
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

  // Keep last.
  void ScreenshotOfTheMainWindow() {
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    QVERIFY(QDir().mkpath(QStringLiteral(ARTIFACTS_DIR)));
    // Rendered by the window itself: a root-window grab could still hold
    // the remains of a message box the X server has not repainted yet.
    const QPixmap shot = window_->grab();
    QCOMPARE(shot.size(), window_->size());
    const QString path = QStringLiteral(ARTIFACTS_DIR "/main_window.png");
    QVERIFY(shot.save(path));
    qInfo("screenshot: %s", qPrintable(path));
  }

 private:
  // Clicks `button` and answers the modal box it brings up with OK.
  SeenBox ClickAndAnswer(const char* button) {
    SeenBox seen;
    QTimer closer;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr || !box->isVisible()) return;
      closer.stop();
      seen = {true, box->text(), box->windowTitle(), box->icon()};
      box->button(QMessageBox::Ok)->click();
    });
    closer.start();
    auto* control = window_->findChild<QPushButton*>(button);
    if (control != nullptr) QTest::mouseClick(control, Qt::LeftButton);
    closer.stop();
    return seen;
  }

  app::SystemClock clock_;
  cardlib::LoadResult loaded_;
  std::unique_ptr<cardlib::CardLibrary> library_;
  std::unique_ptr<TForm1> window_;
};

QTEST_MAIN(EndToEndTest)
#include "end_to_end_test.moc"
