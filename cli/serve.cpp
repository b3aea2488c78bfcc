/*
 * Runs the encoder host in the foreground until it is asked to stop. RunServe refuses bad
 * arguments and host names first, then starts the host, hooks up the stop request, announces the
 * host and blocks in Run. Each refusal returns its own exit status with a message on `err`.
 */
#include "cli/serve.h"

#include <cstdlib>
#include <memory>
#include <variant>

#include "cli/program.h"
#include "cli/serve_stop.h"
#include "desk/channel.h"
#include "desk/host.h"

namespace cli {
namespace {

// The host's log, one line each on standard error; the calls themselves are
// for a monitor.
class ErrorLog : public desk::HostObserver {
 public:
  // Keeps a reference to `err`, not a copy, so the function must outlive the log.
  explicit ErrorLog(const std::function<void(std::string_view)>& err)
      : err_(err) {}
  void Served(const desk::ServedCall& /*call*/) override {}
  bool WantsCalls() const override { return false; }
  void Logged(std::string_view line) override {
    err_("quabel serve: " + std::string(line) + "\n");
  }

 private:
  const std::function<void(std::string_view)>& err_;
};

}  // namespace

std::string ServeHelp() {
  return "usage: quabel serve\n"
         "\nServes one simulated encoder to every program of yours that "
         "loads the\nsimulated library: a card one writes, the next reads. "
         "QUABEL_ENCODER=NAME\nserves the host NAME instead of the desk's "
         "default one; the programs then\nneed the same QUABEL_ENCODER. "
         "Prints one line once ready, and ends on\nCtrl+C or SIGTERM.\n";
}

int RunServe(std::span<const std::string> args,
             const std::function<void(std::string_view)>& out,
             const std::function<void(std::string_view)>& err) {
  if (!args.empty()) {
    // Only the first word is looked at; words after --help are ignored.
    if (args[0] == "--help" || args[0] == "-h") {
      out(ServeHelp());
      return kExitSuccess;
    }
    err("quabel serve: takes nothing more; QUABEL_ENCODER names the host\n" +
        ServeHelp());
    return kExitUsage;
  }
  const desk::EncoderChoice choice =
      desk::ChooseEncoder(std::getenv("QUABEL_ENCODER"));
  if (choice.mode == desk::EncoderChoice::Mode::kPrivate) {
    err("quabel serve: QUABEL_ENCODER=private keeps each program on its own "
        "encoder; name a host, or leave it unset for the desk's\n");
    return kExitUsage;
  }
  // A name that cannot be one is the user's mistake, not the system's.
  if (!desk::IsValidHostName(choice.host_name)) {
    err("quabel serve: QUABEL_ENCODER='" + choice.host_name +
        "' is not a host name (1 to 64 letters, digits, '.', '_' or '-', not "
        "starting with '.')\n");
    return kExitUsage;
  }
  // Declared before the host so that it is destroyed after it: the host holds this observer while
  // it lives.
  ErrorLog log(err);
  auto started = desk::Host::Start(choice.host_name, log);
  if (const auto* refusal = std::get_if<std::string>(&started)) {
    err("quabel serve: " + *refusal + "\n");
    return kExitLoad;
  }
  std::unique_ptr<desk::Host> host =
      std::move(std::get<std::unique_ptr<desk::Host>>(started));
  // Before the ready line, so that a program that waits for the line and then sends SIGTERM finds
  // the handler in place.
  StopOnRequest(host.get());

  out("quabel serve: the encoder '" + choice.host_name +
      "' is ready (process " + std::to_string(desk::CurrentProcessId()) + ", " +
      host->socket_path() + ")\n");
  host->Run();
  err("quabel serve: stopped\n");
  // After the log line, because the Windows handler holds the closing process until this call; and
  // before `host` is destroyed, so a late request finds no dangling pointer.
  StopOnRequest(nullptr);
  return kExitSuccess;
}

}  // namespace cli
