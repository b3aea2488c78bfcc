// Test doubles for the window's surroundings: a clock that stands still and
// a report box that records instead of showing; and the check that a test
// left no window open.
#ifndef TESTS_APP_WINDOW_FAKES_H_
#define TESTS_APP_WINDOW_FAKES_H_

#include <QApplication>
#include <QStringList>
#include <QWidget>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui.h"

namespace app_test {

class FixedClock : public platform::Clock {
 public:
  explicit FixedClock(platform::LocalDateTime now) : now_(now) {}
  platform::LocalDateTime Now() const override { return now_; }

 private:
  platform::LocalDateTime now_;
};

struct Report {
  std::string text;
  std::string caption;
  platform::ReportIcon icon;
  bool cursor_busy;  // an override cursor was set while the box showed
};

class RecordingReportBox : public platform::ReportBox {
 public:
  void Show(std::string_view text, std::string_view caption,
            platform::ReportIcon icon) override {
    reports.push_back({std::string(text), std::string(caption), icon,
                       QApplication::overrideCursor() != nullptr});
  }

  std::vector<Report> reports;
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

}  // namespace app_test

#endif  // TESTS_APP_WINDOW_FAKES_H_
