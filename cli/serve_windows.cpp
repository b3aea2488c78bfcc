// Ctrl+C, Ctrl+Break, the console closing and the user logging off stop
// the host; Run() then returns and the program ends cleanly.
#include <windows.h>

#include <atomic>

#include "cli/serve_stop.h"

namespace cli {
namespace {

std::atomic<desk::Host*> serving{nullptr};

// Runs on a thread of its own; the host's Stop() is safe from any thread.
BOOL WINAPI StopServing(DWORD /*event*/) {
  desk::Host* host = serving.load();
  if (host == nullptr) return FALSE;
  host->Stop();
  // A closing console ends the process once this returns: give Run() the
  // moment it needs to end first.
  while (serving.load() != nullptr) Sleep(10);
  return TRUE;
}

}  // namespace

void StopOnRequest(desk::Host* host) {
  serving = host;
  if (host != nullptr) SetConsoleCtrlHandler(StopServing, TRUE);
}

}  // namespace cli
