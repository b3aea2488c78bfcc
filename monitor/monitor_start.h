// How quabel-monitor starts, the same on every system: what its command
// line and QUABEL_ENCODER ask for, the texts it refuses with, and the exit
// statuses. The front ends only say it their way (a message box, standard
// error) and make the windows.
#ifndef MONITOR_MONITOR_START_H_
#define MONITOR_MONITOR_START_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace monitor {

// Exit statuses: 0 after a normal close, --help or --version.
inline constexpr int kCannotStartStatus = 1;  // no host, no simulated encoder
// A mistake in the command line or QUABEL_ENCODER, no display, or a saved
// trace that cannot be read or holds a bad line.
inline constexpr int kUsageStatus = 2;

struct StartDecision {
  enum class Action {
    kTell,    // print `text` (help, version) and end with status 0
    kRefuse,  // say `text` and end with `status`
    kHost,    // host the encoder `host_name`, or watch its host
    kOpen,    // show the saved trace at `path`: no host, no encoder
  };
  Action action = Action::kHost;
  std::string text;
  int status = 0;
  std::string host_name;
  std::string path;
};

// `arguments` without the program's name (and without the toolkit's own
// options, which the toolkit takes first); `quabel_encoder` as the
// environment has it, or nullptr. --help and --version win wherever they
// stand; a saved trace needs no encoder, so QUABEL_ENCODER does not matter
// to it.
StartDecision DecideStart(const std::vector<std::string>& arguments,
                          const char* quabel_encoder);

// How a front end carries a start out, its own way.
struct StartWays {
  std::function<void(const std::string& text)> tell;    // help, version
  std::function<void(const std::string& text)> refuse;  // a mistake
  // Each returns the exit status once its window is closed.
  std::function<int(const std::string& path)> open;
  std::function<int(const std::string& host_name)> host;
};

// Carries `decision` out the front end's `ways`; returns the exit status.
int CarryOut(const StartDecision& decision, const StartWays& ways);

// The usage line and what the monitor does.
std::string MonitorUsage();

// When the library loaded is not the simulated encoder, which the monitor
// needs for its faults.
std::string NotSimulatedText(std::string_view path);

// Where Qt has no display to show the window on.
inline constexpr std::string_view kNoDisplayText =
    "no display (DISPLAY and WAYLAND_DISPLAY are unset); without a window, "
    "run quabel serve, or quabel replay for a saved trace";

}  // namespace monitor

#endif  // MONITOR_MONITOR_START_H_
