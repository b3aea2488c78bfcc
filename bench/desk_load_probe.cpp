// One program on the desk, for scripts/bench-desk: times a run of ReadCard
// calls, or writes guest cards of its own lock number over and over and
// counts the answers that are not its own card.
//   desk_load_probe round-trip CALLS   -> "us_per_call 12.3"
//   desk_load_probe load CALLS LOCKNO  -> "answered 1000 failed 0 mixed 0"
//   desk_load_probe trickle CALLS MS   -> "answered 30": a ReadCard every MS
//                                         milliseconds, as a desk works
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "abi/quabel.h"

namespace {

constexpr int kPort = 1;
constexpr int kDemoHotel = 74565;
constexpr int kWarmUpCalls = 100;

int RoundTrip(int calls) {
  std::array<char, QUABEL_CARD_DATA_BUFFER_SIZE> card{};
  for (int i = 0; i < kWarmUpCalls; ++i) ReadCard(kPort, card.data());
  const auto started = std::chrono::steady_clock::now();
  for (int i = 0; i < calls; ++i) ReadCard(kPort, card.data());
  const std::chrono::duration<double, std::micro> took =
      std::chrono::steady_clock::now() - started;
  std::printf("us_per_call %.2f\n", took.count() / calls);
  return 0;
}

int Load(int calls, const char* lock_number) {
  int answered = 0;
  int failed = 0;
  int mixed = 0;
  for (int i = 0; i < calls; ++i) {
    std::array<char, QUABEL_TEXT_BUFFER_SIZE> card{};
    const int status = GuestCard(kPort, kDemoHotel, 0, 1, 0, 0, "2612151200",
                                 "2612201200", lock_number, card.data());
    ++answered;
    if (status != QUABEL_OK) {
      ++failed;
      continue;
    }
    std::array<char, QUABEL_SHORT_BUFFER_SIZE> lock{};
    if (GetGuestLockNoByCardDataStr(kDemoHotel, card.data(), lock.data()) !=
            QUABEL_OK ||
        std::string_view(lock.data()) != lock_number) {
      ++mixed;
    }
  }
  std::printf("answered %d failed %d mixed %d\n", answered, failed, mixed);
  return 0;
}

int Trickle(int calls, int interval_ms) {
  std::array<char, QUABEL_CARD_DATA_BUFFER_SIZE> card{};
  const auto started = std::chrono::steady_clock::now();
  for (int i = 0; i < calls; ++i) {
    // On a fixed beat, however long the call took.
    std::this_thread::sleep_until(started +
                                  std::chrono::milliseconds(interval_ms) * i);
    ReadCard(kPort, card.data());
  }
  std::printf("answered %d\n", calls);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || initializeUSB(kPort) != QUABEL_OK) {
    std::fprintf(stderr,
                 "usage: desk_load_probe round-trip|load|trickle CALLS "
                 "[LOCKNO|MS], with an encoder to open\n");
    return 2;
  }
  const int calls = std::atoi(argv[2]);
  if (std::string_view(argv[1]) == "round-trip") return RoundTrip(calls);
  if (std::string_view(argv[1]) == "trickle") {
    return Trickle(calls, argc > 3 ? std::atoi(argv[3]) : 200);
  }
  return Load(calls, argc > 3 ? argv[3] : "0101");
}
