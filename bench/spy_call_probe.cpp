// Times calls into one lock-card library, loaded from the path given: the
// simulated encoder itself, or the spy in front of it (which reads its own
// settings from the environment). scripts/bench-spy runs it once per set-up
// and compares. Prints one line per function: "name nanoseconds-per-call".
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cardlib/library_loader.h"

namespace {

template <typename Call>
double NanosecondsPerCall(int calls, Call&& call) {
  constexpr int kRounds = 7;
  for (int i = 0; i < calls / 10; ++i) call();  // warm caches and the spy
  std::array<double, kRounds> rounds{};
  for (double& round : rounds) {
    const auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) call();
    const std::chrono::duration<double, std::nano> took =
        std::chrono::steady_clock::now() - started;
    round = took.count() / calls;
  }
  std::ranges::sort(rounds);
  return rounds[kRounds / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: spy_call_probe LIBRARY CALLS\n");
    return 2;
  }
  cardlib::LoadResult loaded = cardlib::LoadCardLibrary(argv[1]);
  if (!loaded.library) {
    std::fprintf(stderr, "%s\n", loaded.error->Message().c_str());
    return 1;
  }
  const int calls = std::max(10, std::atoi(argv[2]));
  const cardlib::CardLibraryTable& library = loaded.library->table();
  if (library.initializeUSB(1) != 0) return 1;
  std::vector<char> card(QUABEL_CARD_DATA_BUFFER_SIZE);
  std::vector<char> written(QUABEL_TEXT_BUFFER_SIZE);
  std::printf("initializeUSB %.0f\n", NanosecondsPerCall(calls, [&] {
                return library.initializeUSB(1);
              }));
  std::printf("ReadCard %.0f\n", NanosecondsPerCall(calls, [&] {
                return library.ReadCard(1, card.data());
              }));
  std::printf("GuestCard %.0f\n", NanosecondsPerCall(calls, [&] {
                return library.GuestCard(1, 74565, 0, 1, 0, 0, "2612151200",
                                         "2612161200", "0315", written.data());
              }));
  return 0;
}
