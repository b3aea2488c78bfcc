// The Qt encoder monitor as quabel-monitor runs it (hosting the encoder that
// QUABEL_ENCODER names, the panel beside it), for scripts/bench-day. It says
// "ready" once shown and "taken N batches B heap H" each time the calls it
// has taken pass a multiple of BENCH_DAY_BLOCK (default 5000): the batches
// they came in so far, and the bytes its heap holds in use (glibc's count,
// which unlike the resident memory falls again when a large batch is done). For
// each line "click" on standard input it clicks a row of its table as the
// operator would and prints "click_ms X": from the moment the click is queued
// (behind whatever waits for the window already) to the selected call's lines
// painted beneath the table.
#include <malloc.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include "app/monitor_program.h"
#include "app/monitor_window.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr QEvent::Type kClickAsked = QEvent::User;
constexpr int kPatienceMs = 10000;

class ClickAsked : public QEvent {
 public:
  ClickAsked() : QEvent(kClickAsked) {}
  Clock::time_point asked = Clock::now();
};

class DayProbe : public QObject {
 public:
  explicit DayProbe(app::MonitorWindow& window)
      : QObject(&window),
        table_(window.findChild<QTableView*>(QStringLiteral("Calls"))),
        details_(
            window.findChild<QPlainTextEdit*>(QStringLiteral("CallDetails"))) {
    const char* block = std::getenv("BENCH_DAY_BLOCK");
    block_ = block != nullptr ? std::atol(block) : 5000;
    next_ = block_;
    details_->viewport()->installEventFilter(this);
    // A click the window never answers is said so, not waited for.
    patience_.setSingleShot(true);
    connect(&patience_, &QTimer::timeout, this, [this] {
      if (!clicking_) return;
      clicking_ = false;
      std::printf("click_ms none\n");
      std::fflush(stdout);
    });
    connect(details_, &QPlainTextEdit::textChanged, this, [this] {
      if (clicking_) answered_ = true;
    });
    connect(table_->model(), &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) {
              taken_ += last - first + 1;
              ++batches_;
              while (taken_ >= next_) {
                std::printf("taken %ld batches %ld heap %zu\n", next_, batches_,
                            mallinfo2().uordblks);
                std::fflush(stdout);
                next_ += block_;
              }
            });
    // Standard input on a thread of its own: the click is asked for by an
    // event queued to the window's thread, as a real click waits there.
    std::thread([this] {
      std::string line;
      while (std::getline(std::cin, line)) {
        if (line == "click") QCoreApplication::postEvent(this, new ClickAsked);
      }
    }).detach();
    std::printf("ready\n");
    std::fflush(stdout);
  }

 protected:
  bool event(QEvent* event) override {
    if (event->type() != kClickAsked) return QObject::event(event);
    asked_ = static_cast<ClickAsked*>(event)->asked;
    clicking_ = true;
    answered_ = false;
    // Another row each time, so the selection and its lines change.
    row_line_ = row_line_ == 1 ? 3 : 1;
    const int y = table_->verticalHeader()->defaultSectionSize() * row_line_ +
                  table_->verticalHeader()->defaultSectionSize() / 2;
    QTest::mouseClick(table_->viewport(), Qt::LeftButton, {},
                      QPoint(table_->viewport()->width() / 3, y));
    patience_.start(kPatienceMs);
    return true;
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    // The lines beneath the table about to be painted: what the operator
    // waited for is on its way to the screen.
    if (event->type() == QEvent::Paint && clicking_ && answered_) {
      clicking_ = false;
      const std::chrono::duration<double, std::milli> took =
          Clock::now() - asked_;
      std::printf("click_ms %.2f\n", took.count());
      std::fflush(stdout);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QTableView* table_;
  QPlainTextEdit* details_;
  QTimer patience_;
  long block_ = 5000;
  long next_ = 5000;
  long taken_ = 0;
  long batches_ = 0;
  bool clicking_ = false;
  bool answered_ = false;
  int row_line_ = 1;
  Clock::time_point asked_;
};

}  // namespace

int main(int argc, char** argv) {
  return app::RunMonitor(argc, argv, [](app::MonitorWindow& window) {
    new DayProbe(window);  // owned by the window
  });
}
