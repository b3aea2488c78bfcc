// What every probe and runner of the bench reports: medians and
// percentiles of its samples, and whether a ratio met its target.
#ifndef BENCH_STATISTICS_H_
#define BENCH_STATISTICS_H_

#include <algorithm>
#include <cstddef>
#include <vector>

namespace bench {

// 0 for no samples.
inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The nearest sample at fraction `p` of the sorted samples; 0 for none.
inline double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(
      std::min<double>(values.size() - 1, p * (values.size() - 1) + 0.5));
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

}  // namespace bench

#endif  // BENCH_STATISTICS_H_
