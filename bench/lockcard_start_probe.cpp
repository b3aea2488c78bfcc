// The program exactly as lockcard_demo runs it, except that it quits as soon
// as the main window has painted its first frame.
#include <QWidget>

#include "app/program.h"
#include "bench/first_paint.h"

int main(int argc, char** argv) {
  return app::RunProgram(argc, argv, [](QWidget& main_window) {
    bench::QuitAfterFirstPaint(main_window);
  });
}
