// The rows of a monitor window's process filter, the same in every front
// end: "All processes" first, then each process with kept calls in the
// order it came, told by the history as its first call comes and its last
// goes. The chosen row stays while it is chosen, even when its process's
// last call has gone, so the filter never changes under its user: the
// table then shows no calls, and the row goes once another is chosen.
// Should that process id call again meanwhile, the choice moves with it
// to its new row. A window applies the edits to its list as they come, so
// a batch costs the rows it changes, however long the day.
#ifndef MONITOR_PROCESS_CHOICES_H_
#define MONITOR_PROCESS_CHOICES_H_

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "monitor/call_history.h"
#include "monitor/monitored_call.h"

namespace monitor {

class ProcessChoices : public CallHistory::ProcessWatcher {
 public:
  // One change to the window's list, in the order they are to be made.
  struct Edit {
    enum class Kind {
      kAppend,  // a row for `pid` showing `text`, at the end
      kRemove,  // the row `row`
    };
    Kind kind = Kind::kAppend;
    std::size_t row = 0;
    std::int32_t pid = 0;
    std::string text;

    friend bool operator==(const Edit&, const Edit&) = default;
  };

  void Came(const CallHistory::Process& process) override;
  void Went(std::int32_t pid) override;

  // The user chose the row `row` of the list (0: all processes); a row
  // past the end chooses all processes.
  void Choose(std::size_t row);
  // The edits since the last take, oldest first; after them, the window's
  // list has the rows this holds and `chosen_row` is the one to show.
  std::vector<Edit> TakeEdits();

  // The chosen row, 0 for all processes.
  std::size_t chosen_row() const;
  // The calls the chosen row shows.
  CallFilter filter() const;
  // The rows below "All processes", as the window shows them.
  std::size_t process_rows() const { return rows_.size(); }

 private:
  struct Row {
    std::uint64_t order = 0;  // rises row by row
    std::int32_t pid = 0;
  };
  // The list's row of the process row `at`.
  static std::size_t ListRow(std::size_t at) { return at + 1; }
  // Where the row of the order `order` is among rows_.
  std::size_t At(std::uint64_t order) const;
  void Remove(std::size_t at);

  std::deque<Row> rows_;
  // The order of the row of each process that has kept calls.
  std::unordered_map<std::int32_t, std::uint64_t> live_;
  std::uint64_t next_order_ = 0;
  std::optional<std::uint64_t> chosen_;  // the chosen row's order
  std::vector<Edit> edits_;
};

}  // namespace monitor

#endif  // MONITOR_PROCESS_CHOICES_H_
