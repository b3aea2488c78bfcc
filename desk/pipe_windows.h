// What the Windows channel and host share about named pipes: the user's
// SID, the pipe's access list, and one read or write that waits no longer
// than it is allowed.
#ifndef DESK_PIPE_WINDOWS_H_
#define DESK_PIPE_WINDOWS_H_

#include <windows.h>

#include <chrono>
#include <memory>
#include <string>

namespace desk {

struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using OwnedHandle = std::unique_ptr<void, HandleCloser>;

// The current user's SID as text ("S-1-5-..."); empty when the system does
// not say.
const std::string& UserSid();

// The security descriptor a host's pipe gets: the user owns it and alone
// may open it. Freed with LocalFree.
PSECURITY_DESCRIPTOR UserOnlyDescriptor();

enum class PipeIo { kDone, kFailed, kTimedOut, kStopped };

// One ReadFile (or WriteFile when `write`) of up to `size` bytes on a pipe
// opened for overlapped I/O; `moved` says how many bytes went. Waits at
// most `limit` (INFINITE for no limit) and ends early, the transfer
// cancelled, when `stop` (if any) is set.
PipeIo TransferPipe(HANDLE pipe, bool write, char* data, DWORD size,
                    DWORD& moved, DWORD limit_ms, HANDLE stop = nullptr);

// What is left until `deadline`, in milliseconds.
DWORD MillisecondsLeft(std::chrono::steady_clock::time_point deadline);

}  // namespace desk

#endif  // DESK_PIPE_WINDOWS_H_
