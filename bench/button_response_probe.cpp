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

#include "abi/quabel_sim.h"
#include "app/encoder_panel.h"
#include "app/fonts.h"
#include "app/main_window.h"
#include "app/qt_platform.h"
#include "cardlib/card_calls.h"
#include "cardlib/library_loader.h"
#include "cardlib/simulator_controls.h"
#include "platform/local_clock.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration span) {
  return std::chrono::duration<double, std::milli>(span).count();
}

// Notes when a message box is shown and when its first frame is on screen,
// then answers it with OK so the handler can finish.
class BoxWatcher : public QObject {
 public:
  BoxWatcher() { qApp->installEventFilter(this); }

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
      // Should the box never be painted, it is still answered.
      QTimer::singleShot(2000, box, [box] { box->done(QMessageBox::Ok); });
    } else if (event->type() == QEvent::Paint && shown_ && !painted_ &&
               !answering_) {
      answering_ = true;
      // Queued: runs once the whole frame has been painted and flushed.
      QMetaObject::invokeMethod(
          box,
          [this, box] {
            painted_ = Clock::now();
            answering_ = false;
            box->done(QMessageBox::Ok);
          },
          Qt::QueuedConnection);
    }
    return false;
  }

 private:
  std::optional<Clock::time_point> shown_;
  std::optional<Clock::time_point> painted_;
  QString text_;
  bool answering_ = false;
};

struct Timings {
  std::vector<double> shown_ms;    // to the box's Show, or the click's return
  std::vector<double> painted_ms;  // to the box's first frame; empty if none
  QString outcome;
};

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(
      std::min<double>(values.size() - 1, p * (values.size() - 1) + 0.5));
  return values[index];
}

class Bench {
 public:
  bool Start() {
    app::InstallFontSubstitutes();
    QApplication::setStyle(QStringLiteral("Windows"));
    loaded_ = cardlib::LoadCardLibrary(QUABEL_LIBRARY_PATH);
    if (!loaded_.library) {
      std::fprintf(stderr, "%s\n", loaded_.error->Message().c_str());
      return false;
    }
    auto reset = reinterpret_cast<QuabelSim_Reset_fn>(
        loaded_.library->FindSymbol("QuabelSim_Reset"));
    if (reset == nullptr) return false;
    reset();
    library_ = std::make_unique<cardlib::CardLibrary>(loaded_.library->table());
    panel_ = app::AttachEncoderPanel(*library_, *loaded_.library, clock_);
    window_ = std::make_unique<TForm1>(*library_, clock_);
    window_->show();
    panel_->ShowOnRequest(*window_);
    window_->activateWindow();
    return QTest::qWaitForWindowExposed(window_.get()) &&
           QTest::qWaitForWindowExposed(panel_.get());
  }

  void Finish() {
    window_.reset();
    panel_.reset();
    library_.reset();
    loaded_.library.reset();
  }

  // Clicks `name` `clicks` times; `before`, if set, runs untimed before each
  // click to put the card back into the state the button expects.
  Timings Measure(const char* name, int clicks,
                  const std::function<void()>& before = {}) {
    Timings timings;
    for (int i = 0; i < clicks; ++i) {
      if (before) before();
      Settle();
      const bool first = i == 0;
      Click(name, &timings, first);
    }
    return timings;
  }

  void ClickUntimed(const char* name) {
    Timings ignored;
    Click(name, &ignored, false);
  }

 private:
  void Click(const char* name, Timings* timings, bool keep_outcome) {
    auto* button = window_->findChild<QPushButton*>(name);
    if (button == nullptr) {
      std::fprintf(stderr, "no button %s\n", name);
      std::exit(1);
    }
    watcher_.Arm();
    const Clock::time_point clicked = Clock::now();
    QTest::mouseClick(button, Qt::LeftButton);
    const Clock::time_point returned = Clock::now();
    if (watcher_.shown()) {
      timings->shown_ms.push_back(Milliseconds(*watcher_.shown() - clicked));
      if (watcher_.painted()) {
        timings->painted_ms.push_back(
            Milliseconds(*watcher_.painted() - clicked));
      }
    } else {
      timings->shown_ms.push_back(Milliseconds(returned - clicked));
    }
    if (keep_outcome) {
      timings->outcome =
          watcher_.shown()
              ? QString(watcher_.text()).replace(QLatin1Char('\n'), ' ')
              : QStringLiteral("(no box)");
    }
  }

  // Lets the last box's window go away and the main window repaint, as it
  // would between two clicks of an operator.
  static void Settle() { QTest::qWait(5); }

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
  const int clicks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
  Bench bench;
  if (!bench.Start()) return 1;

  // The order follows the card: the start card gives the hotel id, then a
  // guest card is made, read back and inspected; every erase gets a fresh
  // guest card first (made untimed).
  std::map<std::string, Timings> results;
  results["Button1"] = bench.Measure("Button1", clicks);
  results["Button3"] = bench.Measure("Button3", clicks);
  results["BitBtn1"] = bench.Measure("BitBtn1", clicks);
  results["BitBtn6"] = bench.Measure("BitBtn6", clicks);
  results["BitBtn2"] = bench.Measure("BitBtn2", clicks);
  results["BitBtn3"] = bench.Measure("BitBtn3", clicks);
  results["BitBtn7"] = bench.Measure("BitBtn7", clicks);
  results["BitBtn8"] = bench.Measure("BitBtn8", clicks);
  results["BitBtn9"] = bench.Measure("BitBtn9", clicks);
  results["BitBtn5"] = bench.Measure(
      "BitBtn5", clicks, [&bench] { bench.ClickUntimed("BitBtn2"); });
  bench.Finish();

  std::printf(
      "button   (ms, %d clicks each)  to box shown: median    p95   first"
      "   to box painted: median    p95   outcome\n",
      clicks);
  bool all_met = true;
  for (const char* name :
       {"Button1", "BitBtn1", "BitBtn6", "Button3", "BitBtn3", "BitBtn2",
        "BitBtn5", "BitBtn7", "BitBtn8", "BitBtn9"}) {
    const Timings& t = results[name];
    const double p95 = Percentile(t.shown_ms, 0.95);
    all_met = all_met && p95 < 16.0;
    char painted[64];
    if (t.painted_ms.empty()) {
      std::snprintf(painted, sizeof painted, "%23s", "-      -");
    } else {
      std::snprintf(painted, sizeof painted, "%16.2f %6.2f",
                    Median(t.painted_ms), Percentile(t.painted_ms, 0.95));
    }
    std::printf("%-8s %35.2f %6.2f %7.2f %s   %s\n", name, Median(t.shown_ms),
                p95, t.shown_ms.front(), painted,
                t.outcome.toUtf8().constData());
  }
  std::printf("click to box shown (p95) under one frame (16 ms): %s\n",
              all_met ? "met for every button" : "MISSED");
  return 0;
}
