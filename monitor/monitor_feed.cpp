#include "monitor/monitor_feed.h"

#include <cstdio>
#include <optional>
#include <utility>

namespace monitor {

void MonitorFeed::SetWake(std::function<void()> wake) {
  std::lock_guard lock(wake_mutex_);
  wake_ = std::move(wake);
  if (wake_) wake_();
}

void MonitorFeed::Served(const desk::ServedCall& served) {
  // Controls are left out before they take a number.
  if (served.control) return;
  std::optional<MonitoredCall> call =
      FromServed(served, next_sequence_.fetch_add(1));
  if (!call) return;
  if (!inbox_.Put(std::move(*call))) return;
  std::lock_guard lock(wake_mutex_);
  if (wake_) wake_();
}

void MonitorFeed::Logged(std::string_view line) {
  std::fprintf(stderr, "quabel-monitor: %.*s\n", static_cast<int>(line.size()),
               line.data());
}

}  // namespace monitor
