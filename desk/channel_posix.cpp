// The Unix-domain socket side of the channel.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#include "desk/channel.h"

namespace desk {
namespace {

using Clock = std::chrono::steady_clock;

// Makes `path` as a folder only the user may enter, or checks the one there:
// a folder, not a link, the user's, and closed to everyone else.
std::string OwnFolder(const std::string& path, Making making) {
  if (making == Making::kMake && mkdir(path.c_str(), 0700) != 0 &&
      errno != EEXIST) {
    return "cannot make " + path + ": " + std::strerror(errno);
  }
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0) {
    return "cannot see " + path + ": " + std::strerror(errno);
  }
  if (!S_ISDIR(status.st_mode)) return path + " is not a folder";
  if (status.st_uid != getuid()) return path + " belongs to another user";
  if ((status.st_mode & 077) != 0) return path + " is open to other users";
  return {};
}

// Milliseconds for poll; -1 waits without end.
int Remaining(Clock::time_point deadline) {
  if (deadline == Clock::time_point::max()) return -1;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - Clock::now());
  return static_cast<int>(std::clamp<std::int64_t>(
      left.count(), 0, std::numeric_limits<int>::max()));
}

// Waits for `events` on `fd` until `deadline`; false when the time is up.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    pollfd entry{fd, events, 0};
    const int ready = poll(&entry, 1, Remaining(deadline));
    if (ready > 0) return true;
    if (ready == 0 || errno != EINTR) return false;
  }
}

// After a send or receive that failed with errno: whether to try again,
// having waited for `events` where the socket was not ready.
bool TryAgain(int fd, short events, Clock::time_point deadline) {
  if (errno == EINTR) return true;
  return (errno == EAGAIN || errno == EWOULDBLOCK) &&
         WaitFor(fd, events, deadline);
}

}  // namespace

std::int32_t CurrentProcessId() { return static_cast<std::int32_t>(getpid()); }

std::string CurrentProgramName() {
  // The kernel's name for the program: short, and there for every program
  // (an interpreter shows as itself).
  char name[32] = {};
  const int fd = open("/proc/self/comm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "?";
  const ssize_t got = read(fd, name, sizeof(name) - 1);
  close(fd);
  if (got <= 0) return "?";
  std::string program(name, static_cast<std::size_t>(got));
  if (program.back() == '\n') program.pop_back();
  return program;
}

Place SocketFolder(Making making) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string base;
  if (runtime != nullptr && *runtime == '/') {
    base = runtime;
  } else {
    // No runtime folder (a CI container, a cron job): one of our own in
    // /tmp, checked as strictly as the sockets' folder.
    base = "/tmp/quabel-" + std::to_string(getuid());
    if (std::string error = OwnFolder(base, making); !error.empty()) {
      return {{}, error};
    }
  }
  const std::string folder = base + "/quabel";
  if (std::string error = OwnFolder(folder, making); !error.empty()) {
    return {{}, error};
  }
  return {folder, {}};
}

Place SocketPath(std::string_view name, Making making) {
  if (!IsValidHostName(name)) {
    return {{}, "'" + std::string(name) + "' is not a host name"};
  }
  Place folder = SocketFolder(making);
  if (!folder.ok()) return folder;
  std::string path = folder.path + "/" + std::string(name) + ".socket";
  if (path.size() >= sizeof(sockaddr_un::sun_path)) {
    return {{}, path + " is too long for a socket"};
  }
  return {std::move(path), {}};
}

std::optional<Connection> Connection::Open(const std::string& path) {
  sockaddr_un address{};
  if (path.size() >= sizeof(address.sun_path)) return std::nullopt;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  // Without a host, every call of a program looks for one: a look at the
  // folder costs a fraction of a socket made and refused.
  struct stat socket_file {};
  if (stat(path.c_str(), &socket_file) != 0 || !S_ISSOCK(socket_file.st_mode)) {
    return std::nullopt;
  }
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return std::nullopt;
  // A Unix socket connects at once or not at all; a full backlog counts as
  // no host, so this never waits.
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address),
              sizeof(address)) != 0) {
    close(fd);
    return std::nullopt;
  }
  // Blocking from now on, so the wait for an answer is the read itself;
  // every bounded wait says MSG_DONTWAIT and polls.
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    close(fd);
    return std::nullopt;
  }
  return Connection(fd);
}

Connection::Connection(Connection&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), reader_(std::move(other.reader_)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    reader_ = std::move(other.reader_);
  }
  return *this;
}

Connection::~Connection() { Close(); }

void Connection::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

bool Connection::Send(std::string_view bytes, std::chrono::milliseconds limit) {
  const Clock::time_point deadline = DeadlineAfter(limit);
  while (fd_ >= 0 && !bytes.empty()) {
    const ssize_t sent =
        send(fd_, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sent > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(sent));
    } else if (sent == 0 || !TryAgain(fd_, POLLOUT, deadline)) {
      Close();
    }
  }
  return fd_ >= 0;
}

std::optional<Message> Connection::Receive(std::chrono::milliseconds limit) {
  const Clock::time_point deadline = DeadlineAfter(limit);
  // Without a limit the read waits as long as the host takes: one system
  // call per answer.
  const int flags = limit == kNoLimit ? 0 : MSG_DONTWAIT;
  while (fd_ >= 0) {
    FrameReader::Result next = reader_.Next();
    if (auto* message = std::get_if<Message>(&next)) return std::move(*message);
    if (std::holds_alternative<Malformed>(next)) break;
    std::array<char, 4096> chunk;  // recv fills what it returns
    const ssize_t got = recv(fd_, chunk.data(), chunk.size(), flags);
    if (got > 0) {
      reader_.Feed({chunk.data(), static_cast<std::size_t>(got)});
    } else if (got == 0 || !TryAgain(fd_, POLLIN, deadline)) {
      break;
    }
  }
  Close();
  return std::nullopt;
}

bool Connection::Wait(std::chrono::milliseconds limit) {
  // A frame already read, or a closed connection, is there to be received.
  if (fd_ < 0 || reader_.pending() > 0) return true;
  return WaitFor(fd_, POLLIN, DeadlineAfter(limit));
}

}  // namespace desk
