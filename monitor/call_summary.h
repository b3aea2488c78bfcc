// What the monitor sums up per function at a glance: how often it was
// called, how often it did not answer 0, and how long it took.
#ifndef MONITOR_CALL_SUMMARY_H_
#define MONITOR_CALL_SUMMARY_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "monitor/monitored_call.h"

namespace monitor {

struct FunctionSummary {
  std::string function;
  std::size_t calls = 0;
  std::size_t failures = 0;  // a status other than 0
  // Of the calls, those the spy saw: a call the host served and the spy
  // saw too is one call, counted once.
  std::size_t through_spy = 0;
  double total_ms = 0;
  double longest_ms = 0;

  double mean_ms() const {
    return calls == 0 ? 0 : total_ms / static_cast<double>(calls);
  }
};

// One row per function that was called among the calls `filter` shows, in
// the order of the library's functions. A spy's row that follows the host's
// row of the same process, function and status is that same call (the spy
// stands in front of the simulated encoder, which the host served).
std::vector<FunctionSummary> Summarise(const std::vector<MonitoredCall>& calls,
                                       const CallFilter& filter);

// Times are summed as whole nanoseconds, so a sum kept as calls come and
// go is the sum of the calls kept, to the last digit.
std::int64_t Nanoseconds(double ms);
double Milliseconds(std::int64_t ns);

// The rows as aligned text, a header first.
std::string SummaryText(const std::vector<FunctionSummary>& rows);

}  // namespace monitor

#endif  // MONITOR_CALL_SUMMARY_H_
