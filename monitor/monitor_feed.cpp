#include "monitor/monitor_feed.h"

#include <cstdio>
#include <optional>

namespace monitor {

void MonitorFeed::Served(const desk::ServedCall& served) {
  // Controls are left out before they take a number.
  if (served.control) return;
  std::optional<MonitoredCall> call =
      FromServed(served, next_sequence_.fetch_add(1));
  if (!call) return;
  if (inbox_.Put(std::move(*call)) && wake_) wake_();
}

void MonitorFeed::Logged(std::string_view line) {
  std::fprintf(stderr, "quabel-monitor: %.*s\n", static_cast<int>(line.size()),
               line.data());
}

}  // namespace monitor
