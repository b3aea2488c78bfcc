// Ctrl+C and SIGTERM stop the host.
#include <csignal>

#include "cli/serve_stop.h"

namespace cli {
namespace {

desk::Host* serving = nullptr;

extern "C" void StopServing(int /*signal*/) {
  if (serving != nullptr) serving->Stop();
}

}  // namespace

void StopOnRequest(desk::Host* host) {
  serving = host;
  if (host == nullptr) return;
  struct sigaction stop {};
  stop.sa_handler = StopServing;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGINT, &stop, nullptr);
  sigaction(SIGTERM, &stop, nullptr);
}

}  // namespace cli
