// The shared recording fakes, as the window tests use them: the report box
// also notes whether Qt's busy cursor was set while it showed.
#ifndef TESTS_APP_WINDOW_FAKES_H_
#define TESTS_APP_WINDOW_FAKES_H_

#include <QApplication>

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

}  // namespace app_test

#endif  // TESTS_APP_WINDOW_FAKES_H_
