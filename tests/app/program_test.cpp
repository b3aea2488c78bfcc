// The whole program as main() runs it, in a real X window on a screen of
// the size the test is started with. PANEL_AT_START says what the screen
// leaves room for: "shown", the encoder panel opens at start without
// covering the main window; "hidden", it stays away until F12 on the main
// window brings it. Either way closing the panel leaves the program
// running, and closing the main window ends it with status 0.
#include "app/program.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

QWidget* Panel() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->objectName() == QLatin1String("EncoderPanel")) return window;
  }
  return nullptr;
}

bool Fail(const char* why) {
  std::fprintf(stderr, "FAIL: %s\n", why);
  return false;
}

bool CheckAtStart(QWidget& main_window, QWidget& panel, bool shown) {
  // The window as a whole, frame included, sits in the middle of the
  // screen's free area (to the pixel that an odd size leaves over).
  const QPoint offset = main_window.frameGeometry().center() -
                        main_window.screen()->availableGeometry().center();
  if (std::abs(offset.x()) > 1 || std::abs(offset.y()) > 1) {
    return Fail("the main window is not centred");
  }
  if (!shown) {
    if (panel.isVisible()) return Fail("the panel showed without room");
    main_window.activateWindow();
    if (!QTest::qWaitForWindowActive(&main_window)) {
      return Fail("the main window never became active");
    }
    QTest::keyClick(&main_window, Qt::Key_F12);
    if (!panel.isVisible()) return Fail("F12 did not show the panel");
    return true;
  }
  if (!panel.isVisible()) return Fail("no panel at start");
  if (!QTest::qWaitForWindowExposed(&panel)) return Fail("panel not exposed");
  if (panel.frameGeometry().intersects(main_window.frameGeometry())) {
    return Fail("the panel covers the main window");
  }
  if (!main_window.screen()->availableGeometry().contains(
          panel.frameGeometry())) {
    return Fail("the panel is partly off the screen");
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const char* expected = std::getenv("PANEL_AT_START");
  if (expected == nullptr || (std::strcmp(expected, "shown") != 0 &&
                              std::strcmp(expected, "hidden") != 0)) {
    std::fprintf(stderr, "set PANEL_AT_START to shown or hidden\n");
    return 2;
  }
  const bool shown = std::strcmp(expected, "shown") == 0;
  bool passed = false;
  const int status = app::RunProgram(argc, argv, [&](QWidget& main_window) {
    auto* poll = new QTimer(&main_window);
    QObject::connect(poll, &QTimer::timeout, [&, poll] {
      // The panel is built and placed in one go once the main window has
      // painted, so once it exists its start is decided.
      QWidget* panel = Panel();
      if (panel == nullptr) return;
      poll->stop();
      passed = CheckAtStart(main_window, *panel, shown);
      panel->close();
      if (!main_window.isVisible()) passed = Fail("closing the panel ended");
      main_window.close();
    });
    poll->start(10);
    // A panel that is never built must not hang the run.
    QTimer::singleShot(20000, &main_window, [&] {
      Fail("no panel was built");
      main_window.close();
    });
  });
  if (status != 0) std::fprintf(stderr, "FAIL: exit status %d\n", status);
  return passed && status == 0 ? 0 : 1;
}
