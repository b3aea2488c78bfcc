/*
 * Reads the encoder setting, turns time limits into deadlines and checks host names for the socket
 * and pipe code alike.
 */
#include <algorithm>
#include <cstdlib>

#include "desk/channel.h"

namespace desk {

EncoderChoice ChooseEncoder(const char* quabel_encoder) {
  EncoderChoice choice;
  if (quabel_encoder == nullptr || *quabel_encoder == '\0') return choice;
  if (std::string_view(quabel_encoder) == kPrivateChoice) {
    choice.mode = EncoderChoice::Mode::kPrivate;
    return choice;
  }
  choice.mode = EncoderChoice::Mode::kNamed;
  // Taken as it is; SocketPath refuses a bad name at the time of joining.
  choice.host_name = quabel_encoder;
  return choice;
}

std::chrono::steady_clock::time_point DeadlineAfter(
    std::chrono::milliseconds limit) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point now = Clock::now();
  // Adding a huge limit to `now` would overflow, so it becomes the maximum, which the waits read
  // as no end.
  if (limit >= std::chrono::duration_cast<std::chrono::milliseconds>(
                   Clock::time_point::max() - now)) {
    return Clock::time_point::max();
  }
  return now + limit;
}

bool IsValidHostName(std::string_view name) {
  if (name.empty() || name.size() > 64 || name.front() == '.' ||
      name == kPrivateChoice) {
    return false;
  }
  // No slash passes, so a name cannot lead out of the folder it is joined to.
  return std::ranges::all_of(name, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
  });
}

}  // namespace desk
