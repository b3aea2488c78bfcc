// The whole program behind main(): checks for a screen, binds the lock-card
// library, shows the main window with the encoder panel beside it (where
// the screen has room for both) and runs until the window is closed. Kept
// apart from main() so that a start-up probe can run exactly the same code
// and stop once the window is up.
#ifndef APP_PROGRAM_H_
#define APP_PROGRAM_H_

#include <functional>

class QWidget;

namespace app {

// Whether Qt has somewhere to show windows: a display in the environment,
// or a platform or display named among Qt's options in `argv`.
bool HasDisplay(int argc, char** argv);
// False on the platforms that draw nowhere, where a message box could
// never be closed.
bool ShowsWindows();

// Reads the command line (--library PATH, --help, --version, then Qt's own
// options). Returns the program's exit status: 0 after a normal close or
// the help or version text, 1 when the library cannot be bound, 2 without a
// display or with an argument neither we nor Qt know. `when_shown`, if set, is
// called once right after the main window has been shown, before the event
// loop starts; the encoder panel follows the window's first frame.
int RunProgram(
    int argc, char** argv,
    const std::function<void(QWidget& main_window)>& when_shown = {});

}  // namespace app

#endif  // APP_PROGRAM_H_
