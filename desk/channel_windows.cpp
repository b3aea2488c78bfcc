// The named-pipe side of the channel. A pipe's name holds the user's SID,
// and a host makes its pipe for the user alone and for this machine alone;
// a program checks that the pipe it opened is the user's before it speaks.
#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "desk/channel.h"
#include "desk/pipe_windows.h"

namespace desk {
namespace {

using Clock = std::chrono::steady_clock;

// How long one wait lasts while the host is there but between two
// connections. It makes the next pipe at once, but a loaded machine may not
// let it for a while: the program waits again as long as the pipe is there,
// since only a host that is gone is "not connected".
constexpr DWORD kBusyWaitMs = 1000;

struct LocalFreer {
  void operator()(void* memory) const { LocalFree(memory); }
};

std::string ReadUserSid() {
  HANDLE raw_token = nullptr;
  if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw_token) == 0) {
    return {};
  }
  const OwnedHandle token(raw_token);
  DWORD size = 0;
  GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
  if (size == 0) return {};
  std::vector<char> user(size);
  if (GetTokenInformation(token.get(), TokenUser, user.data(), size, &size) ==
      0) {
    return {};
  }
  char* text = nullptr;
  if (ConvertSidToStringSidA(
          reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid, &text) ==
      0) {
    return {};
  }
  const std::unique_ptr<char, LocalFreer> owned(text);
  return text;
}

// Whether the user owns the pipe, so no one else's pipe that took the name
// first hears our calls.
bool OwnedByUser(HANDLE pipe) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(pipe, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION,
                      &owner, nullptr, nullptr, nullptr,
                      &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  const std::unique_ptr<void, LocalFreer> owned(descriptor);
  PSID user = nullptr;
  if (ConvertStringSidToSidA(UserSid().c_str(), &user) == 0) return false;
  const std::unique_ptr<void, LocalFreer> owned_user(user);
  return owner != nullptr && EqualSid(owner, user) != 0;
}

}  // namespace

const std::string& UserSid() {
  static const std::string kSid = ReadUserSid();
  return kSid;
}

PSECURITY_DESCRIPTOR UserOnlyDescriptor() {
  // Owned by the user; a protected access list with one entry: all access
  // for the user, none for anyone else.
  const std::string text = "O:" + UserSid() + "D:P(A;;GA;;;" + UserSid() + ")";
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (UserSid().empty() ||
      ConvertStringSecurityDescriptorToSecurityDescriptorA(
          text.c_str(), SDDL_REVISION_1, &descriptor, nullptr) == 0) {
    return nullptr;
  }
  return descriptor;
}

DWORD MillisecondsLeft(Clock::time_point deadline) {
  if (deadline == Clock::time_point::max()) return INFINITE;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - Clock::now());
  return static_cast<DWORD>(
      std::clamp<std::int64_t>(left.count(), 0, INFINITE - 1));
}

PipeIo TransferPipe(HANDLE pipe, bool write, char* data, DWORD size,
                    DWORD& moved, DWORD limit_ms, HANDLE stop) {
  moved = 0;
  const OwnedHandle done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!done) return PipeIo::kFailed;
  OVERLAPPED overlapped{};
  overlapped.hEvent = done.get();
  const BOOL started = write ? WriteFile(pipe, data, size, nullptr, &overlapped)
                             : ReadFile(pipe, data, size, nullptr, &overlapped);
  if (started == 0 && GetLastError() != ERROR_IO_PENDING)
    return PipeIo::kFailed;
  const std::array<HANDLE, 2> events = {done.get(), stop};
  const DWORD woke = WaitForMultipleObjects(stop != nullptr ? 2 : 1,
                                            events.data(), FALSE, limit_ms);
  PipeIo end = PipeIo::kDone;
  if (woke != WAIT_OBJECT_0) {
    end = woke == WAIT_OBJECT_0 + 1 ? PipeIo::kStopped : PipeIo::kTimedOut;
    CancelIoEx(pipe, &overlapped);
  }
  // Waits for the cancelled transfer too: `overlapped` lives on our stack.
  // One that finished before the cancel counts as done.
  if (GetOverlappedResult(pipe, &overlapped, &moved, TRUE) != 0) {
    return PipeIo::kDone;
  }
  return end == PipeIo::kDone ? PipeIo::kFailed : end;
}

std::int32_t CurrentProcessId() {
  return static_cast<std::int32_t>(GetCurrentProcessId());
}

std::string CurrentProgramName() {
  // The program's file name without ".exe", so a program reads the same in
  // a monitor on either system; kept to plain characters, as a name crosses
  // to the host.
  std::array<wchar_t, MAX_PATH> path{};
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), path.size());
  if (length == 0 || length >= path.size()) return "?";
  std::wstring_view file(path.data(), length);
  file.remove_prefix(file.find_last_of(L"\\/") + 1);
  if (file.size() > 4 &&
      _wcsicmp(file.data() + file.size() - 4, L".exe") == 0) {
    file.remove_suffix(4);
  }
  std::string program;
  for (const wchar_t c : file.substr(0, 32)) {
    program += c >= 0x20 && c < 0x7f ? static_cast<char>(c) : '?';
  }
  return program.empty() ? "?" : program;
}

Place SocketFolder(Making /*making*/) {
  if (UserSid().empty()) return {{}, "cannot learn the user's SID"};
  return {R"(\\.\pipe\quabel-)" + UserSid(), {}};
}

Place SocketPath(std::string_view name, Making making) {
  if (!IsValidHostName(name)) {
    return {{}, "'" + std::string(name) + "' is not a host name"};
  }
  Place folder = SocketFolder(making);
  if (!folder.ok()) return folder;
  return {folder.path + "-" + std::string(name), {}};
}

std::optional<Connection> Connection::Open(const std::string& path) {
  for (;;) {
    // Identification only: the host may learn who we are, never act as us.
    HANDLE pipe = CreateFileA(
        path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
        FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION,
        nullptr);
    if (pipe != INVALID_HANDLE_VALUE) {
      if (!OwnedByUser(pipe)) {
        CloseHandle(pipe);
        return std::nullopt;
      }
      return Connection(pipe);
    }
    // No pipe of that name: no host, and nothing to wait for.
    if (GetLastError() != ERROR_PIPE_BUSY) return std::nullopt;
    // A wait that ran out finds the host still there; any other failure
    // means its pipe is gone.
    if (WaitNamedPipeA(path.c_str(), kBusyWaitMs) == 0 &&
        GetLastError() != ERROR_SEM_TIMEOUT) {
      return std::nullopt;
    }
  }
}

Connection::Connection(Connection&& other) noexcept
    : pipe_(std::exchange(other.pipe_, nullptr)),
      reader_(std::move(other.reader_)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    Close();
    pipe_ = std::exchange(other.pipe_, nullptr);
    reader_ = std::move(other.reader_);
  }
  return *this;
}

Connection::~Connection() { Close(); }

void Connection::Close() {
  if (pipe_ != nullptr) CloseHandle(pipe_);
  pipe_ = nullptr;
}

bool Connection::Send(std::string_view bytes, std::chrono::milliseconds limit) {
  const Clock::time_point deadline = DeadlineAfter(limit);
  std::string unsent(bytes);
  std::size_t offset = 0;
  while (pipe_ != nullptr && offset < unsent.size()) {
    DWORD sent = 0;
    if (TransferPipe(pipe_, true, unsent.data() + offset,
                     static_cast<DWORD>(unsent.size() - offset), sent,
                     MillisecondsLeft(deadline)) != PipeIo::kDone ||
        sent == 0) {
      Close();
    }
    offset += sent;
  }
  return pipe_ != nullptr;
}

std::optional<Message> Connection::Receive(std::chrono::milliseconds limit) {
  const Clock::time_point deadline = DeadlineAfter(limit);
  while (pipe_ != nullptr) {
    FrameReader::Result next = reader_.Next();
    if (auto* message = std::get_if<Message>(&next)) return std::move(*message);
    if (std::holds_alternative<Malformed>(next)) break;
    std::array<char, 4096> chunk{};
    DWORD got = 0;
    if (TransferPipe(pipe_, false, chunk.data(), chunk.size(), got,
                     MillisecondsLeft(deadline)) != PipeIo::kDone ||
        got == 0) {
      break;
    }
    reader_.Feed({chunk.data(), got});
  }
  Close();
  return std::nullopt;
}

bool Connection::Wait(std::chrono::milliseconds limit) {
  // A frame already read, or a closed connection, is there to be received.
  if (pipe_ == nullptr || reader_.pending() > 0) return true;
  // What comes meanwhile is kept for Receive; a pipe gone is something to
  // receive too, as Receive then says.
  std::array<char, 4096> chunk{};
  DWORD got = 0;
  const PipeIo read = TransferPipe(
      pipe_, false, chunk.data(), chunk.size(), got,
      static_cast<DWORD>(std::max<std::int64_t>(limit.count(), 0)));
  reader_.Feed({chunk.data(), got});
  return read != PipeIo::kTimedOut || got > 0;
}

}  // namespace desk
