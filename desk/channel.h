// The channel between a program and the desk's host: where a host of a
// given name listens, and one connection to it. Linux: a Unix-domain socket
// in the user's runtime folder, in a folder of its own that only the user
// may enter. Windows: a named pipe whose name holds the user's SID, open to
// that user alone and to no other machine. Every wait is bounded, so a host
// that goes away never stops the program; only the answer to a call waits
// as long as a live host takes to give it.
#ifndef DESK_CHANNEL_H_
#define DESK_CHANNEL_H_

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "desk/protocol.h"

namespace desk {

inline constexpr std::string_view kDefaultHostName = "desk";

// A wait without a time limit: a live host answers a call when its encoder
// does, as the maker's library would, and only the host's going ends the
// wait sooner.
inline constexpr std::chrono::milliseconds kNoLimit =
    std::chrono::milliseconds::max();
// When a wait of `limit` that starts now ends; never, for kNoLimit.
std::chrono::steady_clock::time_point DeadlineAfter(
    std::chrono::milliseconds limit);
inline constexpr std::string_view kPrivateChoice = "private";

// Which encoder a process uses, from QUABEL_ENCODER.
struct EncoderChoice {
  enum class Mode {
    kDefault,  // unset or empty: the default host if one runs, else our own
    kPrivate,  // "private": always our own
    kNamed,    // a name: that host only
  };
  Mode mode = Mode::kDefault;
  std::string host_name = std::string(kDefaultHostName);
};

EncoderChoice ChooseEncoder(const char* quabel_encoder);

// A host name is 1 to 64 letters, digits, '.', '_' or '-', not starting
// with '.', and not "private".
bool IsValidHostName(std::string_view name);

// A path in the file system, or why there is none.
struct Place {
  std::string path;
  std::string error;  // empty when `path` holds

  bool ok() const { return error.empty(); }
};

// Whether looking for the sockets' folder makes it where it is missing: a
// host makes it, a program only looks.
enum class Making { kMake, kLookOnly };

// The folder that holds the hosts' sockets, checked to be the user's alone;
// on Windows, the start of the user's pipe names.
Place SocketFolder(Making making);
// Where the host `name` listens: a socket's path, or a pipe's name.
Place SocketPath(std::string_view name, Making making);

// This process's id and its program's name, as a host's records show them.
std::int32_t CurrentProcessId();
std::string CurrentProgramName();

// One connection to a host; closed when destroyed.
class Connection {
 public:
  // Connects to the host listening at `path`; none when no host listens
  // there (this never waits for one).
  static std::optional<Connection> Open(const std::string& path);

  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  // False when the host is gone or does not take the bytes in time. Either
  // limit may be kNoLimit.
  bool Send(std::string_view bytes, std::chrono::milliseconds limit);
  // The next message; none when the host is gone, does not answer within
  // `limit`, or sends what is not a message.
  std::optional<Message> Receive(std::chrono::milliseconds limit);
  // Whether something came to be received (a message, or the host's going)
  // within `limit`; a quiet host is no failure, so this never closes.
  bool Wait(std::chrono::milliseconds limit);

 private:
  void Close();

#ifdef _WIN32
  explicit Connection(void* pipe) : pipe_(pipe) {}
  void* pipe_ = nullptr;  // the pipe's HANDLE, opened for overlapped I/O
#else
  explicit Connection(int fd) : fd_(fd) {}
  int fd_ = -1;
#endif
  FrameReader reader_;
};

}  // namespace desk

#endif  // DESK_CHANNEL_H_
