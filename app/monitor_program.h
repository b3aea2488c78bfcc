// quabel-monitor behind main(): hosts the desk's encoder and shows every
// program's calls into it. Apart from main() so tests run the same code.
#ifndef APP_MONITOR_PROGRAM_H_
#define APP_MONITOR_PROGRAM_H_

#include <functional>

namespace app {

class MonitorWindow;

// Hosts the encoder that QUABEL_ENCODER names (the desk's default when
// unset) until the window is closed, or with --open FILE shows a saved
// trace instead. Returns the exit status: 0 after a normal close or
// --help, 1 when the host cannot start (another process serves that name:
// it is named) or the simulated encoder cannot be loaded, 2 for an
// unknown argument, no display, QUABEL_ENCODER=private or a trace that
// cannot be read or holds a bad line.
// `when_shown`, if set, is called once the window has been shown.
int RunMonitor(
    int argc, char** argv,
    const std::function<void(MonitorWindow& window)>& when_shown = {});

}  // namespace app

#endif  // APP_MONITOR_PROGRAM_H_
