// What every probe and runner of the bench reports: medians and
// percentiles of its samples, and whether a ratio met its target; and how
// the start runners take their samples.
#ifndef BENCH_STATISTICS_H_
#define BENCH_STATISTICS_H_

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace bench {

// 0 for no samples.
inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::ranges::sort(values);
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The nearest sample at fraction `p` of the sorted samples; 0 for none.
inline double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::ranges::sort(values);
  const auto last = static_cast<double>(values.size() - 1);
  const auto index =
      static_cast<std::size_t>(std::min<double>(last, p * last + 0.5));
  return values[index];
}

// One member of every record, as samples.
template <typename Record, typename Field>
std::vector<double> Column(const std::vector<Record>& records, Field field) {
  std::vector<double> values;
  values.reserve(records.size());
  for (const Record& record : records) {
    values.push_back(static_cast<double>(record.*field));
  }
  return values;
}

inline const char* Verdict(double ratio, double limit) {
  return ratio <= limit ? "met" : "MISSED";
}

// The number of runs, the first of the `wanted` arguments after the
// program's name; -1, after printing the usage `arguments`, where they are
// not all there.
inline int RunsArgument(int argc, char** argv, int wanted,
                        const char* arguments) {
  if (argc != wanted + 1) {
    std::fprintf(stderr, "usage: %s %s\n", argv[0], arguments);
    return -1;
  }
  return std::max(0, std::atoi(argv[1]));
}

// Starts the program (0) and its bare reference (1) in turn, `runs` times
// each, after one start each that is not kept: it fills the page cache and
// the font caches. The two alternate, so a busy moment of the machine hits
// both alike. `start(which, warming)` gives a run, or none to stop there;
// false then.
template <typename Run, typename Start>
bool AlternateStarts(int runs, const Start& start,
                     std::vector<Run> (&results)[2]) {
  for (int round = -1; round < runs; ++round) {
    for (int which = 0; which < 2; ++which) {
      const std::optional<Run> run = start(which, round < 0);
      if (!run) return false;
      if (round >= 0) results[which].push_back(*run);
    }
  }
  return true;
}

// One line: the program's median beside the bare reference's, their ratio
// and whether it met `limit`.
inline void PrintRatio(const char* what, int runs, const char* unit,
                       double program, const char* bare_name, double bare,
                       double limit) {
  const double ratio = program / bare;
  std::printf(
      "%s (median of %d)   program %6.1f %-3s  %s %6.1f %-3s  ratio %.2f   "
      "target <= %.2f: %s\n",
      what, runs, program, unit, bare_name, bare, unit, ratio, limit,
      Verdict(ratio, limit));
}

}  // namespace bench

#endif  // BENCH_STATISTICS_H_
