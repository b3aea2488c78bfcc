// Ctrl+C, Ctrl+Break, the console closing and the user logging off stop
// the host; Run() then returns and the program ends cleanly.
#include <windows.h>

#include <atomic>

#include "cli/serve_stop.h"

namespace cli {
namespace {

std::atomic<desk::Host*> serving{nullptr};
// Set once the host no longer serves.
HANDLE served_out = nullptr;

// Runs on a thread of its own; the host's Stop() is safe from any thread.
BOOL WINAPI StopServing(DWORD /*event*/) {
  desk::Host* host = serving.load();
  if (host == nullptr) return FALSE;
  host->Stop();
  // A closing console ends the process once this returns: Run() ends
  // first, its log line written.
  WaitForSingleObject(served_out, INFINITE);
  return TRUE;
}

}  // namespace

void StopOnRequest(desk::Host* host) {
  if (host == nullptr) {
    serving = nullptr;
    if (served_out != nullptr) SetEvent(served_out);
    return;
  }
  served_out = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  serving = host;
  SetConsoleCtrlHandler(StopServing, TRUE);
}

}  // namespace cli
