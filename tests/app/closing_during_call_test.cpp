// The whole program as main() runs it, on a simulated encoder that does not
// answer: closing the main window while a call hangs ends the program at
// once with status 0. Should closing not end it, the run either hangs (and
// the test's time runs out) or returns here, which fails.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <optional>

#include "app/program.h"
#include "cardlib/library_loader.h"
#include "cardlib/simulator_controls.h"
#include "tests/fixtures/build_paths.h"

int main(int argc, char** argv) {
  // The same file the program binds, so the same simulated encoder.
  const cardlib::LoadResult loaded =
      cardlib::LoadCardLibrary(build_paths::kSimulatedEncoder);
  if (!loaded.library) return 2;
  const std::optional<cardlib::SimulatorControls> controls =
      cardlib::SimulatorControls::Of(*loaded.library);
  if (!controls) return 2;
  controls->SetNoAnswer(true);

  app::RunProgram(argc, argv, [&](QWidget& main_window) {
    QTimer::singleShot(0, &main_window, [&] {
      // Once the call is said to hang, the window is closed.
      auto* poll = new QTimer(&main_window);
      QObject::connect(poll, &QTimer::timeout, [&] {
        if (main_window.findChild<QLabel*>("UnansweredNote") != nullptr) {
          main_window.close();
        }
      });
      poll->start(50);
      QTest::mouseClick(main_window.findChild<QPushButton*>("BitBtn6"),
                        Qt::LeftButton);
    });
  });
  std::fprintf(stderr, "FAIL: the program went on after the window closed\n");
  return 1;
}
