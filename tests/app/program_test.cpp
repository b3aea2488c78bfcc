// The whole program as main() runs it, in a real X window: the encoder panel
// opens beside the main window without covering it, closing the panel
// leaves the program running, and closing the main window ends the program
// with status 0.
#include "app/program.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {

QWidget* VisiblePanel() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->objectName() == QLatin1String("EncoderPanel") &&
        window->isVisible()) {
      return window;
    }
  }
  return nullptr;
}

bool Fail(const char* why) {
  std::fprintf(stderr, "FAIL: %s\n", why);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  bool passed = false;
  const int status = app::RunProgram(argc, argv, [&](QWidget& main_window) {
    auto* poll = new QTimer(&main_window);
    QObject::connect(poll, &QTimer::timeout, [&, poll] {
      QWidget* panel = VisiblePanel();
      if (panel == nullptr) return;
      poll->stop();
      passed = true;
      if (panel->frameGeometry().intersects(main_window.frameGeometry())) {
        passed = Fail("the panel covers the main window");
      }
      panel->close();
      if (!main_window.isVisible()) passed = Fail("closing the panel ended");
      main_window.close();
    });
    poll->start(10);
    // A panel that never appears must not hang the run.
    QTimer::singleShot(20000, &main_window, [&] {
      Fail("no panel appeared");
      main_window.close();
    });
  });
  if (status != 0) std::fprintf(stderr, "FAIL: exit status %d\n", status);
  return passed && status == 0 ? 0 : 1;
}
