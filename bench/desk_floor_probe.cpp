// The floor under the desk's round trip, for scripts/bench-desk: the bytes
// of one ReadCard call and its answer bounced over a Unix stream socket
// between two bare programs that do nothing else, blocking reads and
// writes only. The sizes are the very frames the desk sends for the card
// the encoder starts with.
//   desk_floor_probe processes CALLS  -> "us_per_call 12.3 bytes 40 172":
//                                        a forked child answers
//   desk_floor_probe threads CALLS    -> the same, a thread answers
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "abi/quabel.h"
#include "desk/protocol.h"
#include "simulator/device.h"

namespace {

constexpr int kWarmUpCalls = 100;

struct Sizes {
  std::size_t request = 0;
  std::size_t reply = 0;
};

// The call as a program sends it (its output buffer's room, no bytes) and
// the answer with the card the encoder starts with.
Sizes ReadCardFrames() {
  simulator::Device device;
  device.initializeUSB(1);
  std::array<char, QUABEL_CARD_DATA_BUFFER_SIZE> card{};
  const int status = device.ReadCard(1, card.data());
  const desk::Message request{
      desk::MessageKind::kCall,
      0,
      "ReadCard",
      {desk::Value::Number(1),
       desk::Value::Buffer(QUABEL_CARD_DATA_BUFFER_SIZE)}};
  const desk::Message reply{desk::MessageKind::kCallReply,
                            status,
                            {},
                            {desk::Value::Buffer(QUABEL_CARD_DATA_BUFFER_SIZE,
                                                 std::string(card.data()))}};
  return {desk::Encode(request).size(), desk::Encode(reply).size()};
}

// All `size` bytes through `step` (read or write), however many calls the
// socket takes; false when the other end went away.
template <typename Step, typename Bytes>
bool Whole(Step step, int fd, Bytes* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t done = step(fd, bytes, size);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    bytes += done;
    size -= static_cast<std::size_t>(done);
  }
  return true;
}

// Answers every request until the other end closes.
void Answer(int fd, Sizes sizes) {
  std::string request(sizes.request, '\0');
  const std::string reply(sizes.reply, 'R');
  while (Whole(read, fd, request.data(), request.size()) &&
         Whole(write, fd, reply.data(), reply.size())) {
  }
}

// Microseconds per round trip of `calls`, after a warm-up.
double Ask(int fd, Sizes sizes, int calls) {
  const std::string request(sizes.request, 'Q');
  std::string reply(sizes.reply, '\0');
  const auto round_trip = [&] {
    if (!Whole(write, fd, request.data(), request.size()) ||
        !Whole(read, fd, reply.data(), reply.size())) {
      std::fprintf(stderr, "desk_floor_probe: the other end went away\n");
      std::exit(1);
    }
  };
  for (int i = 0; i < kWarmUpCalls; ++i) round_trip();
  const auto started = std::chrono::steady_clock::now();
  for (int i = 0; i < calls; ++i) round_trip();
  const std::chrono::duration<double, std::micro> took =
      std::chrono::steady_clock::now() - started;
  return took.count() / calls;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc == 3 ? argv[1] : "";
  if (mode != "processes" && mode != "threads") {
    std::fprintf(stderr, "usage: desk_floor_probe processes|threads CALLS\n");
    return 2;
  }
  const int calls = std::max(1, std::atoi(argv[2]));
  const Sizes sizes = ReadCardFrames();
  std::array<int, 2> ends{};
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends.data()) != 0) {
    std::perror("socketpair");
    return 1;
  }
  double us_per_call = 0;
  if (mode == "processes") {
    const pid_t child = fork();
    if (child < 0) {
      std::perror("fork");
      return 1;
    }
    if (child == 0) {
      close(ends[0]);
      Answer(ends[1], sizes);
      _exit(0);
    }
    close(ends[1]);
    us_per_call = Ask(ends[0], sizes, calls);
    close(ends[0]);
    waitpid(child, nullptr, 0);
  } else {
    std::thread answerer([&] { Answer(ends[1], sizes); });
    us_per_call = Ask(ends[0], sizes, calls);
    shutdown(ends[0], SHUT_RDWR);
    answerer.join();
    close(ends[0]);
    close(ends[1]);
  }
  std::printf("us_per_call %.2f bytes %zu %zu\n", us_per_call, sizes.request,
              sizes.reply);
  return 0;
}
