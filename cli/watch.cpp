/*
 * Joins a running host and prints what it reports until a signal arrives or the host ends.
 * RunWatch settles the arguments and the choice of host first, then joins, installs the signal
 * handlers and loops. The handler and the loop share one flag, which the loop tests between
 * bounded waits.
 */
#include "cli/watch.h"

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "cli/program.h"
#include "desk/channel.h"
#include "desk/watch.h"
#include "monitor/call_export.h"
#include "monitor/encoder_state_text.h"
#include "monitor/monitored_call.h"

namespace cli {
namespace {

// A volatile sig_atomic_t is what a signal handler may portably write while the loop reads it.
volatile std::sig_atomic_t stop_watching = 0;

// Does no more than set the flag; printing or cleaning up is not allowed in a handler, so the loop
// does the leaving.
extern "C" void StopWatching(int /*signal*/) { stop_watching = 1; }

// How often the watch looks whether it was asked to stop.
constexpr std::chrono::milliseconds kTurn{200};

}  // namespace

std::string WatchHelp() {
  return "usage: quabel watch [--json]\n"
         "\nPrints every call that the running host serves (quabel serve or "
         "an encoder\nmonitor), as it is served: the process and program "
         "that made it, then its\nlines as the trace shows them; with "
         "--json, one JSON object per line with\nthe members of quabel "
         "--json and seq, pid, program, start and through.\nCalls into the "
         "maker's library that the spy records show too. The\nencoder's "
         "faults show when they change (\"encoder\" in JSON), and a call\n"
         "they hold once a second while it waits (\"waiting\" within it).\n"
         "QUABEL_ENCODER=NAME watches the host NAME. Says on standard error "
         "when it\nhas joined the host; ends on Ctrl+C, SIGTERM, or when the "
         "host ends.\n";
}

int RunWatch(std::span<const std::string> args,
             const std::function<void(std::string_view)>& out,
             const std::function<void(std::string_view)>& err) {
  bool json = false;
  // Words are judged in order, so "--json --help" prints the help, while an unknown word before
  // "--help" ends in the usage error. Repeating --json changes nothing.
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      out(WatchHelp());
      return kExitSuccess;
    }
    if (arg != "--json") {
      err("quabel watch: unknown argument " + arg + "\n" + WatchHelp());
      return kExitUsage;
    }
    json = true;
  }
  // getenv gives null when the variable is unset, which selects the default host.
  const desk::EncoderChoice choice =
      desk::ChooseEncoder(std::getenv("QUABEL_ENCODER"));
  if (choice.mode == desk::EncoderChoice::Mode::kPrivate) {
    err("quabel watch: QUABEL_ENCODER=private is no host to watch\n");
    return kExitUsage;
  }
  std::optional<desk::Watcher> watcher = desk::Watcher::Join(choice.host_name);
  if (!watcher) {
    err("quabel watch: no host serves the encoder '" + choice.host_name +
        "'; start quabel serve or quabel-monitor\n");
    return kExitLoad;
  }
  // Cleared before the handlers are installed: a stop left from an earlier run must not end this
  // one, and a signal arriving after installation must not be wiped out.
  stop_watching = 0;
  std::signal(SIGINT, StopWatching);
  std::signal(SIGTERM, StopWatching);
  err("quabel watch: watching the encoder '" + choice.host_name +
      "' (host process " + std::to_string(watcher->host_pid()) + ")\n");

  // Numbers the calls printed by this watch, starting at 1, so it does not tell how many the host
  // served before.
  std::uint64_t sequence = 1;
  desk::ServedCall served;
  desk::EncoderState state;
  for (;;) {
    // Tested before each wait, so a quiet host delays the exit by about one turn of 200 ms.
    if (stop_watching != 0) return kExitSuccess;
    switch (watcher->Next(kTurn, served, state)) {
      case desk::Watcher::Outcome::kState:
        out(json ? monitor::EncoderStateAsJsonLine(state)
                 : monitor::EncoderStateAsText(state));
        break;
      case desk::Watcher::Outcome::kQuiet:
        break;
      // The host's end is a normal way for a watch to finish, so it counts as success.
      case desk::Watcher::Outcome::kGone:
        err("quabel watch: the host has ended\n");
        return kExitSuccess;
      case desk::Watcher::Outcome::kCall:
        // A record that yields no call is passed over without using up a number, so the printed
        // sequence has no gaps.
        if (std::optional<monitor::MonitoredCall> call =
                monitor::FromServed(served, sequence)) {
          ++sequence;
          out(json ? monitor::CallAsJsonLine(*call)
                   : monitor::CallAsText(*call) + "\n");
        }
        break;
    }
  }
}

}  // namespace cli
