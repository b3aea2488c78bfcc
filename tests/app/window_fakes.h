// Test doubles for the window's surroundings: the shared recording fakes,
// whose report box also notes whether Qt's busy cursor was set while it
// showed; and the check that a test left no window open.
#ifndef TESTS_APP_WINDOW_FAKES_H_
#define TESTS_APP_WINDOW_FAKES_H_

#include <QApplication>
#include <QStringList>
#include <QWidget>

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

}  // namespace app_test

#endif  // TESTS_APP_WINDOW_FAKES_H_
