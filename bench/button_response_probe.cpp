// Clicks each library button of the real window on the simulated encoder
// many times and prints how long the operator waits for the answer: from the
// click to the report box being shown (its Show event) and to its first
// frame being painted, or to the click's return for buttons that show no
// box. The encoder panel is attached, as in the program.
//
//   button_response_probe [CLICKS]
#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/encoder_panel.h"
#include "app/fonts.h"
#include "app/main_window.h"
#include "app/qt_platform.h"
#include "bench/response_table.h"
#include "cardlib/card_calls.h"
#include "cardlib/library_loader.h"
#include "platform/local_clock.h"

namespace {

using Clock = std::chrono::steady_clock;

// Notes when a message box is shown and when its first frame is on screen,
// then answers it with OK so the handler can finish.
class BoxWatcher : public QObject {
 public:
  BoxWatcher() {
    qApp->installEventFilter(this);
    // Should the box never be painted, it is still answered.
    unanswered_.setSingleShot(true);
    connect(&unanswered_, &QTimer::timeout, this, [this] { Answer(); });
    // A zero timer fires once the events queued now are done: once the
    // whole frame has been painted and flushed.
    painted_frame_.setSingleShot(true);
    connect(&painted_frame_, &QTimer::timeout, this, [this] {
      painted_ = Clock::now();
      Answer();
    });
  }

  void Arm() {
    shown_.reset();
    painted_.reset();
    text_.clear();
  }
  const std::optional<Clock::time_point>& shown() const { return shown_; }
  const std::optional<Clock::time_point>& painted() const { return painted_; }
  const QString& text() const { return text_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* box = qobject_cast<QMessageBox*>(watched);
    if (box == nullptr) return false;
    if (event->type() == QEvent::Show && !shown_) {
      shown_ = Clock::now();
      text_ = box->text();
      box_ = box;
      unanswered_.start(2000);
    } else if (event->type() == QEvent::Paint && shown_ && !painted_ &&
               !painted_frame_.isActive()) {
      painted_frame_.start(0);
    }
    return false;
  }

 private:
  void Answer() {
    unanswered_.stop();
    painted_frame_.stop();
    if (!box_.isNull()) box_->done(QMessageBox::Ok);
  }

  std::optional<Clock::time_point> shown_;
  std::optional<Clock::time_point> painted_;
  QString text_;
  QPointer<QMessageBox> box_;
  QTimer unanswered_;
  QTimer painted_frame_;
};

class Bench : public bench::ButtonClicker {
 public:
  bool Start() override {
    app::InstallFontSubstitutes();
    QApplication::setStyle(QStringLiteral("Windows"));
    if (!bench::LoadSimulatorAtStart(QUABEL_LIBRARY_PATH, loaded_)) {
      return false;
    }
    library_ = std::make_unique<cardlib::CardLibrary>(loaded_.library->table());
    panel_ = app::AttachEncoderPanel(*library_, *loaded_.library, clock_);
    window_ = std::make_unique<TForm1>(*library_, clock_);
    window_->show();
    panel_->ShowOnRequest(*window_);
    window_->activateWindow();
    return QTest::qWaitForWindowExposed(window_.get()) &&
           QTest::qWaitForWindowExposed(panel_.get());
  }

  void Finish() override {
    window_.reset();
    panel_.reset();
    library_.reset();
    loaded_.library.reset();
  }

  void Click(const char* name, bench::Timings* timings,
             bool keep_outcome) override {
    auto* button = window_->findChild<QPushButton*>(name);
    if (button == nullptr) {
      std::fprintf(stderr, "no button %s\n", name);
      std::exit(1);
    }
    watcher_.Arm();
    const Clock::time_point clicked = Clock::now();
    QTest::mouseClick(button, Qt::LeftButton);
    const Clock::time_point returned = Clock::now();
    bench::AddClickTimes(clicked, returned, watcher_.shown(),
                         watcher_.painted(), timings);
    if (keep_outcome) {
      timings->outcome = watcher_.shown() ? QString(watcher_.text())
                                                .replace(QLatin1Char('\n'), ' ')
                                                .toUtf8()
                                                .toStdString()
                                          : std::string("(no box)");
    }
  }

  void Settle() override { QTest::qWait(5); }

 private:
  platform::LocalClock clock_;
  cardlib::LoadResult loaded_;
  std::unique_ptr<cardlib::CardLibrary> library_;
  std::unique_ptr<app::EncoderPanel> panel_;
  std::unique_ptr<TForm1> window_;
  BoxWatcher watcher_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  Bench probe;
  return bench::RunButtonProbe(probe, argc, argv, 60);
}
