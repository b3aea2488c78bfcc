#include "monitor/monitor_start.h"

#include "desk/channel.h"
#include "monitor/monitor_texts.h"
#include "options/command_line.h"

namespace monitor {
namespace {

StartDecision Refusal(std::string text) {
  StartDecision refused;
  refused.action = StartDecision::Action::kRefuse;
  refused.text = std::move(text);
  refused.status = kUsageStatus;
  return refused;
}

StartDecision Tell(std::string text) {
  StartDecision told;
  told.action = StartDecision::Action::kTell;
  told.text = std::move(text);
  return told;
}

}  // namespace

int CarryOut(const StartDecision& decision, const StartWays& ways) {
  switch (decision.action) {
    case StartDecision::Action::kTell:
      ways.tell(decision.text);
      return 0;
    case StartDecision::Action::kRefuse:
      ways.refuse(decision.text);
      return decision.status;
    case StartDecision::Action::kOpen:
      return ways.open(decision.path);
    case StartDecision::Action::kHost:
      break;
  }
  return ways.host(decision.host_name);
}

StartDecision DecideStart(const std::vector<std::string>& arguments,
                          const char* quabel_encoder) {
  for (const std::string& argument : arguments) {
    if (argument == "--help" || argument == "-h" || argument == "/?") {
      return Tell(MonitorUsage());
    }
    if (argument == "--version") {
      return Tell(options::VersionText("quabel-monitor"));
    }
  }
  std::string path;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--open" && path.empty()) {
      if (i + 1 == arguments.size()) {
        return Refusal("--open needs the saved trace's file\n" +
                       MonitorUsage());
      }
      path = arguments[++i];
      // An empty name opens nothing; say so rather than take it for none.
      if (path.empty()) return Refusal("--open needs a file name");
      continue;
    }
    return Refusal("unknown argument " + argument + "\n" + MonitorUsage());
  }
  if (!path.empty()) {
    StartDecision open;
    open.action = StartDecision::Action::kOpen;
    open.path = std::move(path);
    return open;
  }
  const desk::EncoderChoice choice = desk::ChooseEncoder(quabel_encoder);
  if (choice.mode == desk::EncoderChoice::Mode::kPrivate) {
    return Refusal(
        "QUABEL_ENCODER=private keeps a program on its own encoder; a monitor "
        "hosts one for others");
  }
  StartDecision host;
  host.host_name = choice.host_name;
  return host;
}

std::string MonitorUsage() {
  return "usage: quabel-monitor [--open FILE]\n" + std::string(kMonitorHelp);
}

std::string NotSimulatedText(std::string_view path) {
  return std::string(path) +
         " has no simulator controls: the monitor hosts the simulated encoder "
         "only";
}

}  // namespace monitor
