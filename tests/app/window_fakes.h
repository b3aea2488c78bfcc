// Test doubles for the window's surroundings: the shared recording fakes,
// whose report box also notes whether Qt's busy cursor was set while it
// showed; the check that a test left no window open; and the window on the
// fake library that TForm1's widget tests start from.
#ifndef TESTS_APP_WINDOW_FAKES_H_
#define TESTS_APP_WINDOW_FAKES_H_

#include <QApplication>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <memory>

#include "app/main_window.h"
#include "cardlib/card_calls.h"
#include "tests/fixtures/fake_card_library.h"
#include "tests/fixtures/recording_ui.h"

namespace app_test {

using fakes::FixedClock;
using fakes::Report;

// The log comes first, so it exists before the box that writes into it.
class RecordingReportBox : public fakes::EventLog,
                           public fakes::RecordingReportBox {
 public:
  RecordingReportBox()
      : fakes::RecordingReportBox(
            *this, [] { return QApplication::overrideCursor() != nullptr; }) {}
};

// The titles (or object names) of the top-level windows still visible: a
// test that leaves one open would leave it over the next test's window.
inline QStringList VisibleTopLevelWindows() {
  QStringList open;
  for (const QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->isVisible()) {
      open << (widget->windowTitle().isEmpty() ? widget->objectName()
                                               : widget->windowTitle());
    }
  }
  return open;
}

// TForm1 shown on the in-process fake library, reporting into a recording
// box, at a fixed moment: made anew by each test function's init() with
// OpenWindow() and ended by its cleanup() with CloseWindow(), which fails a
// test that left a window open.
class FakeLibraryWindow {
 protected:
  explicit FakeLibraryWindow(const platform::LocalDateTime& now)
      : clock_(now) {}

  void OpenWindow() {
    fake_ = std::make_unique<fakes::FakeCardLibrary>();
    library_ = std::make_unique<cardlib::CardLibrary>(fake_->table());
    reports_ = std::make_unique<RecordingReportBox>();
    window_ = std::make_unique<TForm1>(*library_, clock_, *reports_);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  }

  void CloseWindow() {
    window_.reset();
    reports_.reset();
    library_.reset();
    fake_.reset();
    const QStringList open = VisibleTopLevelWindows();
    QVERIFY2(open.isEmpty(), qPrintable(open.join(QStringLiteral(", "))));
  }

  FixedClock clock_;
  std::unique_ptr<fakes::FakeCardLibrary> fake_;
  std::unique_ptr<cardlib::CardLibrary> library_;
  std::unique_ptr<RecordingReportBox> reports_;
  std::unique_ptr<TForm1> window_;
};

}  // namespace app_test

#endif  // TESTS_APP_WINDOW_FAKES_H_
