// The program as main() runs it, clicked through once as an operator on a
// first walk does: open the port, read the hotel identifier from the card,
// the version and the buzzer, read the card, make a guest card, decode it,
// erase it. Each box is answered with OK and printed ("BitBtn2: text").
// Started with --library naming the spy, its log is a trace of the
// window's calls, which the trace stories replay. Exits 1 when a button is
// missing.
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <cstdio>

#include "app/program.h"
#include "tests/app/modal_answer.h"

int main(int argc, char** argv) {
  bool walked = false;
  const int status = app::RunProgram(argc, argv, [&](QWidget& main_window) {
    QTimer::singleShot(0, &main_window, [&] {
      for (const char* name :
           {"Button1", "Button3", "BitBtn6", "BitBtn1", "BitBtn3", "BitBtn2",
            "BitBtn7", "BitBtn8", "BitBtn9", "BitBtn5"}) {
        auto* button = main_window.findChild<QPushButton*>(name);
        if (button == nullptr) {
          std::fprintf(stderr, "FAIL: no button %s\n", name);
          main_window.close();
          return;
        }
        const SeenBox box = ClickAndAnswer(button);
        std::printf("%s: %s\n", name,
                    box.seen ? qPrintable(box.text) : "(no box)");
      }
      walked = true;
      main_window.close();
    });
  });
  return status == 0 && walked ? 0 : 1;
}
