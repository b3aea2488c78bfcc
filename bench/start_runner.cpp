// Starts two probes in turn, many times each, and prints how long each took
// from the moment it was spawned to its first painted frame, and its peak
// resident memory. Both times come from CLOCK_MONOTONIC: taken here right
// before fork(), and printed by the probe once its window has painted.
//
//   start_runner RUNS PROGRAM_PROBE REFERENCE_PROBE
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "bench/statistics.h"

namespace {

using bench::AlternateStarts;
using bench::Column;
using bench::Median;
using bench::Percentile;
using bench::PrintRatio;
using bench::RunsArgument;

struct Run {
  double start_ms = 0;  // spawn to first painted frame
  double exit_ms = 0;   // spawn to exit
  double max_rss_mib = 0;
};

long long MonotonicNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

std::optional<Run> RunOnce(const char* probe) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return std::nullopt;
  const long long spawned = MonotonicNanoseconds();
  const pid_t child = fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    dup2(pipe_fds[1], STDOUT_FILENO);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    execl(probe, probe, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipe_fds[1]);
  std::string output;
  char buffer[256];
  ssize_t got = 0;
  while ((got = read(pipe_fds[0], buffer, sizeof buffer)) > 0) {
    output.append(buffer, static_cast<std::size_t>(got));
  }
  close(pipe_fds[0]);
  int status = 0;
  rusage usage{};
  // wait4 gives this child's own peak, not the largest of all children.
  if (wait4(child, &status, 0, &usage) != child) return std::nullopt;
  const long long exited = MonotonicNanoseconds();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s: exit status %d\n", probe,
                 WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return std::nullopt;
  }
  const std::size_t at = output.find("first_paint_ns ");
  if (at == std::string::npos) {
    std::fprintf(stderr, "%s: no first_paint_ns line\n", probe);
    return std::nullopt;
  }
  const long long painted = std::strtoll(
      output.c_str() + at + std::strlen("first_paint_ns "), nullptr, 10);
  Run run;
  run.start_ms = static_cast<double>(painted - spawned) / 1e6;
  run.exit_ms = static_cast<double>(exited - spawned) / 1e6;
  run.max_rss_mib = static_cast<double>(usage.ru_maxrss) / 1024.0;  // KiB
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs =
      RunsArgument(argc, argv, 3, "RUNS PROGRAM_PROBE REFERENCE_PROBE");
  if (runs < 0) return 2;
  const char* probes[2] = {argv[2], argv[3]};
  std::vector<Run> results[2];
  if (!AlternateStarts(
          runs,
          [&](int which, bool /*warming*/) { return RunOnce(probes[which]); },
          results)) {
    return 1;
  }

  const double start[2] = {Median(Column(results[0], &Run::start_ms)),
                           Median(Column(results[1], &Run::start_ms))};
  const double start_p95[2] = {
      Percentile(Column(results[0], &Run::start_ms), 0.95),
      Percentile(Column(results[1], &Run::start_ms), 0.95)};
  const double exit_ms[2] = {Median(Column(results[0], &Run::exit_ms)),
                             Median(Column(results[1], &Run::exit_ms))};
  const double rss[2] = {Median(Column(results[0], &Run::max_rss_mib)),
                         Median(Column(results[1], &Run::max_rss_mib))};
  PrintRatio("start-up", runs, "ms", start[0], "bare Qt", start[1], 1.20);
  PrintRatio("peak RSS", runs, "MiB", rss[0], "bare Qt", rss[1], 1.15);
  std::printf(
      "  start-up p95             program %6.1f ms   bare Qt %6.1f ms\n"
      "  spawn to exit (median)   program %6.1f ms   bare Qt %6.1f ms\n",
      start_p95[0], start_p95[1], exit_ms[0], exit_ms[1]);
  return 0;
}
