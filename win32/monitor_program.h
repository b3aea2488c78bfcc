// quabel-monitor.exe behind wWinMain: hosts the desk's encoder and shows
// every program's calls into it, with the encoder panel beside.
#ifndef WIN32_MONITOR_PROGRAM_H_
#define WIN32_MONITOR_PROGRAM_H_

#include <functional>
#include <string>
#include <vector>

namespace win32 {

class MonitorWindow;

// Hosts the encoder that QUABEL_ENCODER names (the desk's default when
// unset) until the window is closed, or with --open FILE shows a saved
// trace instead. Returns the exit status: 0 after a normal close or
// --help, 1 when the host cannot start (another process serves that name:
// it is named) or the simulated encoder cannot be loaded, 2 for an
// unknown argument, QUABEL_ENCODER=private or a trace that cannot be read
// or holds a bad line. Each failure is told in a message box and on
// standard error. `arguments` as the program got them, its name first;
// `when_shown`, if set, is called once the window has been shown.
int RunMonitor(
    const std::vector<std::string>& arguments,
    const std::function<void(MonitorWindow& window)>& when_shown = {});

}  // namespace win32

#endif  // WIN32_MONITOR_PROGRAM_H_
