// The calls the monitor keeps: the newest, up to a limit, in a compact form
// from which each call is made again when a window shows, selects or saves
// it. What the window asks per batch (the rows one process's filter shows,
// the summary per function, the processes) is kept up to date as calls
// come and go, so a call costs the same after a long day as at its start.
// A process is known while it has a kept call, and a text while a kept
// call or process holds it: a day of one-shot programs, each a process of
// its own, leaves nothing behind once their calls are gone.
#ifndef MONITOR_CALL_HISTORY_H_
#define MONITOR_CALL_HISTORY_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "abi/quabel_calls.h"
#include "monitor/call_summary.h"
#include "monitor/monitored_call.h"

namespace monitor {

// Enough for a long day at the desk; beyond it the oldest calls go.
inline constexpr std::size_t kCallLimit = 20000;

class CallHistory {
 public:
  struct Process {
    std::int32_t pid = 0;
    std::string program;  // as its first kept call named it
  };

  // Told as a process's first kept call comes and as its last goes, while
  // the history changes; a process that comes again after going is told
  // again.
  class ProcessWatcher {
   public:
    virtual ~ProcessWatcher() = default;
    virtual void Came(const Process& process) = 0;
    virtual void Went(std::int32_t pid) = 0;
  };

  explicit CallHistory(std::size_t limit = kCallLimit) : limit_(limit) {}

  // Tells `watcher` (none for nullptr) of the processes from now on; it
  // must outlive the history or be replaced first.
  void WatchProcesses(ProcessWatcher* watcher) { watcher_ = watcher; }

  // Keeps `calls`, oldest first, and drops the oldest beyond the limit;
  // how many were dropped, counting new calls that never fitted.
  std::size_t Add(std::vector<MonitoredCall> calls);
  // The same in steps, for a view that must say what goes before it goes:
  // the new calls that would go at once cut from `calls` (how many), how
  // many of the oldest an `Add` of `count` calls then drops, the dropping,
  // and each call.
  std::size_t Fit(std::vector<MonitoredCall>& calls) const;
  std::size_t DropsFor(std::size_t count) const;
  void DropOldest(std::size_t count);
  void Append(const MonitoredCall& call);  // beyond the limit too
  // Every call goes, and every process with them.
  void Clear();

  std::size_t limit() const { return limit_; }
  std::size_t size() const { return calls_.size(); }
  bool empty() const { return calls_.empty(); }
  // The kept call at `index`, 0 the oldest.
  MonitoredCall At(std::size_t index) const;
  // Every kept call, oldest first.
  std::vector<MonitoredCall> Calls() const;
  // The call numbered `sequence`, while it is kept.
  std::optional<MonitoredCall> Find(std::uint64_t sequence) const;

  // The calls `filter` shows, as rows of a table, oldest first.
  std::size_t ShownCount(const CallFilter& filter) const;
  MonitoredCall Shown(const CallFilter& filter, std::size_t row) const;
  // Of the `count` oldest calls, how many `filter` shows: the rows that
  // dropping them takes from the top of its table.
  std::size_t ShownAmongOldest(const CallFilter& filter,
                               std::size_t count) const;
  void ForEachShown(
      const CallFilter& filter,
      const std::function<void(const MonitoredCall&)>& each) const;

  // What `Summarise` says of the kept calls `filter` shows, kept as they
  // came and went.
  std::vector<FunctionSummary> Summary(const CallFilter& filter) const;
  // Every process with kept calls, in the order they came.
  std::vector<Process> Processes() const;
  // How many texts (programs, functions, argument names, meanings) are
  // interned for the kept calls and processes.
  std::size_t InternedTexts() const { return string_ids_.size(); }

 private:
  struct Kept;
  struct Tally;
  struct ProcessCalls;

  // A text's number, with one more use; Release takes the use back, and
  // the text goes with its last.
  std::uint32_t Intern(std::string_view text);
  void Release(std::uint32_t id);
  const std::string& Text(std::uint32_t id) const;
  std::string Packed(const cardlib::CallRecord& call);
  MonitoredCall Unpacked(const Kept& kept) const;
  // Releases every text `kept` holds.
  void ReleaseTexts(const Kept& kept);
  Kept& BySerial(std::uint64_t serial);
  const Kept& BySerial(std::uint64_t serial) const;
  // The calls of `kept`'s process, which it joins if it has none yet.
  ProcessCalls& ProcessOf(const Kept& kept);
  void Forget(std::unordered_map<std::int32_t, ProcessCalls>::iterator found);
  static void Count(Tally& tally, const Kept& kept);
  static void Uncount(Tally& tally, const Kept& kept);

  // Compact: every text that repeats is a number into `strings_`, and the
  // arguments and outputs are one packed string.
  struct Kept {
    std::uint64_t sequence = 0;
    // A host's call: 1 + the serial of the spy's call that is the same
    // call, 0 while none is.
    std::uint64_t claimed_by = 0;
    std::int64_t ns = 0;   // how long the encoder took
    std::uint64_t at = 0;  // when it began, packed
    std::int32_t pid = 0;
    std::int32_t status = 0;
    std::uint32_t program = 0;
    std::uint32_t function = 0;
    std::uint32_t meaning = 0;  // 1 + its string, 0 for none
    std::uint32_t thread_id = 0;
    std::uint32_t dropped = 0;
    std::uint8_t function_id = kNoFunction;
    bool through_spy = false;
    bool claimed = false;  // a spy's call that a host's call is
    bool called = true;
    std::string values;
  };
  static constexpr std::uint8_t kNoFunction = 0xFF;

  // One function's counted calls of one process.
  struct Tally {
    std::size_t calls = 0;
    std::size_t failures = 0;
    std::size_t through_spy = 0;
    std::int64_t total_ns = 0;
    // How many counted calls took each time: the longest stays known as
    // calls leave, and times repeat, so a time is kept once.
    std::map<std::int64_t, std::uint32_t> lengths;
  };

  // Call serials, oldest first, taken from either end: a vector whose taken
  // front is cut away once it is half of it. A process of a few calls, as
  // a one-shot program is, costs a few numbers where a deque costs a block.
  class Serials {
   public:
    void push_back(std::uint64_t serial) { items_.push_back(serial); }
    void pop_back() { items_.pop_back(); }
    void pop_front() {
      if (++head_ * 2 >= items_.size()) {
        items_.erase(items_.begin(),
                     items_.begin() + static_cast<std::ptrdiff_t>(head_));
        head_ = 0;
      }
    }
    std::uint64_t operator[](std::size_t i) const { return items_[head_ + i]; }
    std::uint64_t at(std::size_t i) const { return items_.at(head_ + i); }
    std::uint64_t back() const { return items_.back(); }
    std::size_t size() const { return items_.size() - head_; }
    bool empty() const { return size() == 0; }

   private:
    std::vector<std::uint64_t> items_;
    std::size_t head_ = 0;  // how many at the front are taken
  };

  struct ProcessCalls {
    std::uint32_t program = 0;                // as its first kept call named it
    std::list<std::int32_t>::iterator order;  // its place in order_
    Serials serials;                          // its kept calls, oldest first
    std::array<Tally, quabel::kFunctionCount> tallies;
    // Its host's calls that no spy's call is yet, per function and status,
    // oldest first: a spy's call is the newest of them.
    std::unordered_map<std::uint64_t, Serials> unclaimed;
  };

  std::size_t limit_;
  std::deque<Kept> calls_;
  std::uint64_t front_serial_ = 0;  // the serial of calls_.front()
  std::unordered_map<std::int32_t, ProcessCalls> processes_;
  std::list<std::int32_t> order_;  // the processes' pids, as they came
  ProcessWatcher* watcher_ = nullptr;

  // Looks a text up by any string's view of it.
  struct TextHash {
    // The standard library's name for it.
    using is_transparent = void;  // NOLINT(readability-identifier-naming)
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>{}(text);
    }
  };
  struct Interned {
    std::uint32_t id = 0;
    std::size_t uses = 0;
  };
  using TextIds =
      std::unordered_map<std::string, Interned, TextHash, std::equal_to<>>;
  TextIds string_ids_;
  // By number: the map's entries, which stay where they are as it grows;
  // null for a number free for the next new text.
  std::vector<TextIds::value_type*> strings_;
  std::vector<std::uint32_t> free_ids_;
};

}  // namespace monitor

#endif  // MONITOR_CALL_HISTORY_H_
