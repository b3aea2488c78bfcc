/*
 * Folds monitored calls into one row per function and prints such rows as a table. Summarise makes
 * a single pass, adding into two arrays indexed by function id, then copies the functions that had
 * calls out in the order of kFunctions. SummaryText only formats what it is given.
 */
#include "monitor/call_summary.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <tuple>

#include "abi/quabel_calls.h"

namespace monitor {

std::int64_t Nanoseconds(double ms) { return std::llround(ms * 1e6); }

double Milliseconds(std::int64_t ns) { return static_cast<double>(ns) / 1e6; }

std::vector<FunctionSummary> Summarise(const std::vector<MonitoredCall>& calls,
                                       const CallFilter& filter) {
  std::array<FunctionSummary, quabel::kFunctionCount> by_function{};
  std::array<std::int64_t, quabel::kFunctionCount> total_ns{};
  // The host's calls that no spy's row has claimed yet.
  std::map<std::tuple<std::int32_t, quabel::FunctionId, std::int32_t>,
           std::size_t>
      unclaimed;
  for (const MonitoredCall& call : calls) {
    if (!filter.Shows(call)) continue;
    const std::optional<quabel::FunctionId> id =
        quabel::FindFunction(call.call.function);
    if (!id) continue;
    FunctionSummary& row = by_function.at(static_cast<std::size_t>(*id));
    const auto key = std::make_tuple(call.pid, *id, call.call.status);
    if (call.through_spy) {
      ++row.through_spy;
      // A spy's row uses up one earlier host row with the same key and adds no call or time. With
      // host, host, spy, spy under one key, the count goes 1, 2, 1, 0, so calls is 2 and
      // through_spy is 2. A spy's row that comes before its host's row finds nothing to claim and
      // counts as a call itself.
      if (auto found = unclaimed.find(key);
          found != unclaimed.end() && found->second > 0) {
        --found->second;
        continue;
      }
    } else {
      ++unclaimed[key];
    }
    ++row.calls;
    if (call.call.status != 0) ++row.failures;
    total_ns.at(static_cast<std::size_t>(*id)) += Nanoseconds(call.ms);
    row.longest_ms = std::max(row.longest_ms, call.ms);
  }
  std::vector<FunctionSummary> rows;
  for (const quabel::Function& function : quabel::kFunctions) {
    FunctionSummary& row =
        by_function.at(static_cast<std::size_t>(function.id));
    // Testing calls is enough: a claimed spy row implies a host row already counted here.
    if (row.calls == 0) continue;
    row.function = std::string(function.name);
    row.total_ms =
        Milliseconds(total_ns.at(static_cast<std::size_t>(function.id)));
    rows.push_back(row);
  }
  return rows;
}

std::string SummaryText(const std::vector<FunctionSummary>& rows) {
  std::string text;
  char line[160];
  std::snprintf(line, sizeof line, "%-28s %7s %9s %9s %11s %10s %10s\n",
                "function", "calls", "non-zero", "via spy", "total ms",
                "mean ms", "longest ms");
  text += line;
  for (const FunctionSummary& row : rows) {
    std::snprintf(line, sizeof line,
                  "%-28s %7zu %9zu %9zu %11.3f %10.3f %10.3f\n",
                  row.function.c_str(), row.calls, row.failures,
                  row.through_spy, row.total_ms, row.mean_ms(), row.longest_ms);
    text += line;
  }
  return text;
}

}  // namespace monitor
