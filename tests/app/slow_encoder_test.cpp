// The real window on a slow and on a silent simulated encoder, in a real X
// window, with library calls off the window's thread as the program makes
// them: the window stays drawn and holds every click and key while a call
// runs, says which call has not answered after two seconds, and goes on
// exactly as without the fault once the call answers.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "app/encoder_panel.h"
#include "app/main_window.h"
#include "app/qt_call_runner.h"
#include "cardlib/card_calls.h"
#include "cardlib/library_loader.h"
#include "cardlib/simulator_controls.h"
#include "platform/local_clock.h"
#include "tests/app/modal_answer.h"
#include "tests/app/real_start.h"
#include "tests/fixtures/build_paths.h"

namespace {

// What the screen shows of `area`, as the X server holds it: a window that
// does not repaint leaves whatever covered it there.
QImage OnScreen(const QRect& area) {
  return QGuiApplication::primaryScreen()
      ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

// A slow encoder's answer time that no check waits as long for.
constexpr int kSlowerThanTheChecks = 10 * 60 * 1000;

int Count(const QString& text, const QString& part) {
  return static_cast<int>(text.count(part));
}

}  // namespace

class SlowEncoderTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    StartAsTheProgram(build_paths::kSimulatedEncoder, loaded_);
    if (QTest::currentTestFailed()) return;
    controls_ = cardlib::SimulatorControls::Find(
        [this](const char* name) { return loaded_.library->FindSymbol(name); });
    QVERIFY(controls_.has_value());

    library_ = std::make_unique<cardlib::CardLibrary>(loaded_.library->table());
    panel_ = app::AttachEncoderPanel(*library_, *loaded_.library, clock_);
    window_ = std::make_unique<TForm1>(*library_, clock_);
    runner_ = std::make_unique<app::QtCallRunner>(*window_);
    library_->SetRunner(runner_.get());
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    QVERIFY(panel_->ShowAtStart(*window_));
    QVERIFY(QTest::qWaitForWindowExposed(panel_.get()));
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
  }

  void cleanupTestCase() {
    library_->SetRunner(nullptr);
    runner_.reset();
    window_.reset();
    panel_.reset();
    library_.reset();
  }

  // The boxes the read and the version query bring up without a fault.
  void init() {
    controls_->Reset();
    QVERIFY(ClickAndAnswer("Button1").seen);
    read_box_ = ClickAndAnswer("BitBtn3");
    QVERIFY(read_box_.seen);
    version_box_ = ClickAndAnswer("BitBtn6");
    QVERIFY(version_box_.seen);
  }

  void SlowCallKeepsTheWindowDrawnAndTakesNoInput() {
    // Slower than every check below may wait, however loaded the machine:
    // the test ends the slow call itself once it has looked.
    controls_->SetSlow(kSlowerThanTheChecks);
    // The part of the window above the note's strip, which stays as it is.
    const QRect above_note(window_->mapToGlobal(QPoint(0, 0)),
                           QSize(window_->width(), 370));
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    const QString co_id = Edit("edt_coID");
    const int traced = Count(panel_->TraceText(), "ReadCard =");

    QWidget cover(nullptr, Qt::Window | Qt::FramelessWindowHint |
                               Qt::WindowStaysOnTopHint);
    QPalette magenta = cover.palette();
    magenta.setColor(QPalette::Window, Qt::magenta);
    cover.setPalette(magenta);
    cover.setAutoFillBackground(true);
    bool covered = false;
    bool redrawn = false;
    bool busy = false;
    const SeenBox box = ClickAndAnswer("BitBtn3", [&] {
      busy = QApplication::overrideCursor() != nullptr &&
             QApplication::overrideCursor()->shape() == Qt::WaitCursor;
      cover.setGeometry(above_note);
      cover.show();
      covered = QTest::qWaitFor(
          [&] {
            return OnScreen(above_note)
                       .pixelColor(above_note.width() / 2,
                                   above_note.height() / 2) ==
                   QColor(Qt::magenta);
          },
          30000);
      cover.hide();
      // The window as it draws itself now: its pressed button keeps the
      // focus.
      const QImage drawn = window_->grab(QRect(QPoint(0, 0), above_note.size()))
                               .toImage()
                               .convertToFormat(QImage::Format_RGB32);
      redrawn = QTest::qWaitFor([&] { return OnScreen(above_note) == drawn; },
                                30000) &&
                Count(panel_->TraceText(), "ReadCard =") == traced;
      if (!redrawn) {
        // What differs is the fault to explain: keep both pictures.
        QDir().mkpath(QString::fromUtf8(build_paths::kArtifacts));
        OnScreen(above_note)
            .save(QString::fromUtf8(build_paths::kArtifacts) +
                  QStringLiteral("/not_redrawn_screen.png"));
        drawn.save(QString::fromUtf8(build_paths::kArtifacts) +
                   QStringLiteral("/not_redrawn_window.png"));
      }
      // Neither a click on another button nor a key reaches the window.
      QTest::mouseClick(Button("BitBtn1"), Qt::LeftButton);
      QTest::keyClicks(window_->findChild<QLineEdit*>("edt_coID"), "987");
      controls_->SetSlow(0);
    });
    QVERIFY(busy);
    QVERIFY(covered);
    QVERIFY(redrawn);
    QCOMPARE(box, read_box_);
    QCOMPARE(Edit("edt_coID"), co_id);
    QCOMPARE(Count(panel_->TraceText(), "ReadCard ="), traced + 1);
    QCOMPARE(Count(panel_->TraceText(), "Buzzer"), 0);
    QVERIFY(QApplication::overrideCursor() == nullptr);
  }

  void UnansweredCallIsNotedUntilItAnswers() {
    controls_->SetNoAnswer(true);
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    // The window's own focus, the button pressed last (init's): which
    // window the X server makes active after a box closes is not ours to
    // say, and without a window manager it may be none.
    QWidget* focused = Button("BitBtn6");
    QCOMPARE(window_->focusWidget(), focused);
    QString first_note;
    QString later_note;
    QString running_line;
    bool focus_kept = false;
    const SeenBox box = ClickAndAnswer("BitBtn6", [&] {
      const auto note = [&] {
        auto* label = window_->findChild<QLabel*>("UnansweredNote");
        return label != nullptr && label->isVisible() ? label->text()
                                                      : QString();
      };
      (void)QTest::qWaitFor([&] { return !note().isEmpty(); }, 60000);
      first_note = note();
      (void)QTest::qWaitFor([&] { return note() != first_note; }, 60000);
      later_note = note();
      focus_kept = window_->focusWidget() == focused;
      running_line = panel_->TraceText().section('\n', -1);
      SaveScreenshots();
      controls_->SetNoAnswer(false);
    });
    // Whole seconds from two on, counting up; a loaded machine may skip one.
    const QRegularExpression shape(QStringLiteral(
        "^GetDLLVersion 未应答，已等 (\\d+) 秒\\[No answer for \\1 s\\]$"));
    const QRegularExpressionMatch first = shape.match(first_note);
    const QRegularExpressionMatch later = shape.match(later_note);
    QVERIFY2(first.hasMatch(), qPrintable(first_note));
    QVERIFY2(later.hasMatch(), qPrintable(later_note));
    QVERIFY(first.captured(1).toInt() >= 2);
    QVERIFY(later.captured(1).toInt() > first.captured(1).toInt());
    QVERIFY(focus_kept);
    QVERIFY2(running_line.contains(
                 QStringLiteral("  GetDLLVersion  running: no answer for ") +
                 later.captured(1) + QStringLiteral(" s")),
             qPrintable(running_line));
    QCOMPARE(box, version_box_);
    QVERIFY(window_->findChild<QLabel*>("UnansweredNote") == nullptr);
    QVERIFY(!panel_->TraceText().contains(QStringLiteral("running")));
  }

  // The panel's own controls still work while the call hangs: the operator
  // clears "no answer" there, and the call answers.
  void ClearingNoAnswerInThePanelLetsTheHungCallReturn() {
    controls_->SetNoAnswer(true);
    panel_->RefreshSimulator();
    auto* no_answer = panel_->findChild<QCheckBox*>("NoAnswer");
    QVERIFY(no_answer != nullptr && no_answer->isChecked());
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    bool running = false;
    bool cleared_in_panel = false;
    const SeenBox box = ClickAndAnswer("BitBtn6", [&] {
      running = QTest::qWaitFor(
          [&] {
            return panel_->TraceText().section('\n', -1).contains(
                QStringLiteral("  GetDLLVersion  running: no answer for "));
          },
          10000);
      QTest::mouseClick(no_answer, Qt::LeftButton);
      cleared_in_panel = !controls_->NoAnswer();
      // Lets the call go whatever happened, so the test ends either way.
      controls_->SetNoAnswer(false);
    });
    QVERIFY(running);
    QVERIFY(cleared_in_panel);
    QVERIFY(!no_answer->isChecked());
    QCOMPARE(box, version_box_);
    QVERIFY(!panel_->TraceText().contains(QStringLiteral("running")));
  }

 private:
  // Clicks `button` and answers the box it brings up with OK; `during`, if
  // set, runs while the click's library call is under way.
  SeenBox ClickAndAnswer(const char* button,
                         const std::function<void()>& during = {}) {
    return ::ClickAndAnswer(Button(button), during);
  }

  // Both windows as the screen shows them during the call.
  void SaveScreenshots() {
    QDir().mkpath(QString::fromUtf8(build_paths::kArtifacts));
    OnScreen(window_->frameGeometry())
        .save(QString::fromUtf8(build_paths::kArtifacts) +
              QStringLiteral("/unanswered_call.png"));
    OnScreen(window_->frameGeometry().united(panel_->frameGeometry()))
        .save(QString::fromUtf8(build_paths::kArtifacts) +
              QStringLiteral("/unanswered_call_both.png"));
  }

  QPushButton* Button(const char* name) {
    return window_->findChild<QPushButton*>(name);
  }
  QString Edit(const char* name) {
    return window_->findChild<QLineEdit*>(name)->text();
  }

  platform::LocalClock clock_;
  cardlib::LoadResult loaded_;
  std::optional<cardlib::SimulatorControls> controls_;
  std::unique_ptr<cardlib::CardLibrary> library_;
  std::unique_ptr<app::EncoderPanel> panel_;
  std::unique_ptr<TForm1> window_;
  std::unique_ptr<app::QtCallRunner> runner_;
  SeenBox read_box_;
  SeenBox version_box_;
};

QTEST_MAIN(SlowEncoderTest)
#include "slow_encoder_test.moc"
