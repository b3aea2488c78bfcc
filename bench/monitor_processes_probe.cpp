// The monitor's kept calls through a day of one-shot programs, each a
// process of its own (a `quabel` run per card, a script's job): what the
// history holds per block of processes once it is full, for
// scripts/bench-day. Toolkit-free: the history as both windows keep it.
//   monitor_processes_probe PROCESSES CALLS NAMES
//     PROCESSES one-shot processes, CALLS calls each (opening the port,
//     reading the card, ...); NAMES "same" (every run is `quabel`) or
//     "own" (each run names itself, as scripts' jobs may)
// Prints per block: the processes the history knows, the texts it holds,
// the heap in use (glibc's mallinfo2) and the time per call.
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "monitor/call_history.h"
#include "monitor/monitored_call.h"

namespace {

constexpr int kBlocks = 10;

monitor::MonitoredCall OneCall(std::int32_t pid, const std::string& program,
                               std::uint64_t sequence) {
  monitor::MonitoredCall call;
  call.sequence = sequence;
  call.pid = pid;
  call.program = program;
  call.ms = 0.05;
  call.call.function = "ReadCard";
  cardlib::TracedValue port;
  port.name = "port";
  port.number = 1;
  cardlib::TracedValue card;
  card.name = "cardHexStr";
  card.buffer_size = 129;
  card.bytes = std::string(92, 'A');
  card.terminated = true;
  call.call.arguments = {port};
  call.call.outputs = {card};
  return call;
}

std::size_t HeapInUse() { return mallinfo2().uordblks; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr,
                 "usage: monitor_processes_probe PROCESSES CALLS same|own\n");
    return 2;
  }
  const long processes = std::atol(argv[1]);
  const int calls = std::atoi(argv[2]);
  const bool own_names = std::string_view(argv[3]) == "own";
  monitor::CallHistory history;
  std::uint64_t sequence = 0;
  const long block = std::max(1L, processes / kBlocks);
  std::printf("%10s %10s %10s %8s %10s %12s\n", "processes", "kept", "known",
              "texts", "heap KiB", "ns per call");
  auto started = std::chrono::steady_clock::now();
  for (long n = 1; n <= processes; ++n) {
    const auto pid = static_cast<std::int32_t>(1000 + n);
    const std::string program =
        own_names ? "job_" + std::to_string(n) : std::string("quabel");
    std::vector<monitor::MonitoredCall> batch;
    batch.reserve(static_cast<std::size_t>(calls));
    for (int i = 0; i < calls; ++i) {
      batch.push_back(OneCall(pid, program, ++sequence));
    }
    history.Add(std::move(batch));
    if (n % block == 0) {
      const std::chrono::duration<double, std::nano> took =
          std::chrono::steady_clock::now() - started;
      std::printf("%10ld %10zu %10zu %8zu %10zu %12.0f\n", n, history.size(),
                  history.Processes().size(), history.InternedTexts(),
                  HeapInUse() / 1024,
                  took.count() / static_cast<double>(block * calls));
      started = std::chrono::steady_clock::now();
    }
  }
  return 0;
}
