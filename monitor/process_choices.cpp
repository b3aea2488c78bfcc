#include "monitor/process_choices.h"

#include <algorithm>
#include <utility>

#include "monitor/trace_rows.h"

namespace monitor {

void ProcessChoices::Came(const CallHistory::Process& process) {
  // A process id that went while chosen calls again: the choice follows it
  // to its new row, at the end as it came now, named as it names itself.
  const bool chosen_again =
      chosen_ && rows_.at(At(*chosen_)).pid == process.pid;
  if (chosen_again) Remove(At(*chosen_));
  const std::uint64_t order = next_order_++;
  rows_.push_back({order, process.pid});
  live_[process.pid] = order;
  edits_.push_back({Edit::Kind::kAppend, ListRow(rows_.size() - 1), process.pid,
                    ProcessText(process.pid, process.program)});
  if (chosen_again) chosen_ = order;
}

void ProcessChoices::Went(std::int32_t pid) {
  const auto found = live_.find(pid);
  if (found == live_.end()) return;
  const std::uint64_t order = found->second;
  live_.erase(found);
  if (chosen_ != order) Remove(At(order));
}

void ProcessChoices::Choose(std::size_t row) {
  std::optional<std::uint64_t> chosen;
  if (row > 0 && row <= rows_.size()) chosen = rows_.at(row - 1).order;
  if (chosen_ && chosen_ != chosen) {
    const std::size_t at = At(*chosen_);
    const auto live = live_.find(rows_.at(at).pid);
    if (live == live_.end() || live->second != *chosen_) Remove(at);
  }
  chosen_ = chosen;
}

std::vector<ProcessChoices::Edit> ProcessChoices::TakeEdits() {
  return std::exchange(edits_, {});
}

std::size_t ProcessChoices::chosen_row() const {
  return chosen_ ? ListRow(At(*chosen_)) : 0;
}

CallFilter ProcessChoices::filter() const {
  if (!chosen_) return {};
  return {rows_.at(At(*chosen_)).pid};
}

std::size_t ProcessChoices::At(std::uint64_t order) const {
  const auto found = std::ranges::lower_bound(rows_, order, {}, &Row::order);
  return static_cast<std::size_t>(found - rows_.begin());
}

void ProcessChoices::Remove(std::size_t at) {
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(at));
  edits_.push_back({Edit::Kind::kRemove, ListRow(at), 0, {}});
}

}  // namespace monitor
