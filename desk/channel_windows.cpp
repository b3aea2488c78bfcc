// Windows has no desk host yet: every program keeps its own encoder, and a
// host named in QUABEL_ENCODER is never there.
#include <process.h>

#include <utility>

#include "desk/channel.h"

namespace desk {

std::int32_t CurrentProcessId() { return static_cast<std::int32_t>(_getpid()); }

std::string CurrentProgramName() { return "?"; }

Place SocketFolder(Making /*making*/) {
  return {{}, "no desk host on Windows yet"};
}

Place SocketPath(std::string_view /*name*/, Making making) {
  return SocketFolder(making);
}

std::optional<Connection> Connection::Open(const std::string& /*path*/) {
  return std::nullopt;
}

Connection::Connection(Connection&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), reader_(std::move(other.reader_)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
  fd_ = std::exchange(other.fd_, -1);
  reader_ = std::move(other.reader_);
  return *this;
}

Connection::~Connection() = default;

void Connection::Close() { fd_ = -1; }

// Members, as on POSIX, where they use the connection.
// NOLINTNEXTLINE(readability-convert-member-functions-to-static)
bool Connection::Send(std::string_view /*bytes*/,
                      std::chrono::milliseconds /*limit*/) {
  return false;
}

// NOLINTNEXTLINE(readability-convert-member-functions-to-static)
std::optional<Message> Connection::Receive(
    std::chrono::milliseconds /*limit*/) {
  return std::nullopt;
}

// NOLINTNEXTLINE(readability-convert-member-functions-to-static)
bool Connection::Wait(std::chrono::milliseconds /*limit*/) { return true; }

}  // namespace desk
