/*
 * Hands calls and encoder states from the reporting thread to the reader. Calls queue up in the
 * inbox, while a newer state replaces one not yet taken and sends no second wake-up.
 */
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
  // The number is drawn before FromServed answers, so a call it turns down leaves a gap.
  std::optional<MonitoredCall> call =
      FromServed(served, next_sequence_.fetch_add(1));
  if (!call) return;
  if (!inbox_.Put(std::move(*call))) return;
  Wake();
}

void MonitorFeed::EncoderChanged(const desk::EncoderState& state) {
  bool was_empty = false;
  {
    std::lock_guard lock(state_mutex_);
    was_empty = !state_.has_value();
    state_ = state;
  }
  // Comes after state_mutex_ is released, so the callback does not run under that lock.
  if (was_empty) Wake();
}

std::optional<desk::EncoderState> MonitorFeed::TakeState() {
  std::lock_guard lock(state_mutex_);
  return std::exchange(state_, std::nullopt);
}

void MonitorFeed::Wake() {
  std::lock_guard lock(wake_mutex_);
  if (wake_) wake_();
}

void MonitorFeed::Logged(std::string_view line) {
  std::fprintf(stderr, "quabel-monitor: %.*s\n", static_cast<int>(line.size()),
               line.data());
}

}  // namespace monitor
