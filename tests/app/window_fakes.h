// Test doubles for the window's surroundings: a clock that stands still and
// a report box that records instead of showing.
#ifndef TESTS_APP_WINDOW_FAKES_H_
#define TESTS_APP_WINDOW_FAKES_H_

#include <QApplication>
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

}  // namespace app_test

#endif  // TESTS_APP_WINDOW_FAKES_H_
