#include "monitor/call_history.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace monitor {
namespace {

// A process's unclaimed host calls are kept per function and status.
std::uint64_t ClaimKey(std::uint8_t function_id, std::int32_t status) {
  return (static_cast<std::uint64_t>(function_id) << 32U) |
         static_cast<std::uint32_t>(status);
}

template <typename T>
void Put(std::string& out, T value) {
  char bytes[sizeof value];
  std::memcpy(bytes, &value, sizeof value);
  out.append(bytes, sizeof value);
}

template <typename T>
T Take(std::string_view& in) {
  T value{};
  std::memcpy(&value, in.data(), sizeof value);
  in.remove_prefix(sizeof value);
  return value;
}

// A moment as the trace shows it, in one number: 10 bits of milliseconds,
// 6 of seconds, 6 of minutes, 5 of hours, 5 of days, 4 of months, the year
// above.
std::uint64_t PackedMoment(const platform::LocalDateTime& at) {
  auto field = [](int value) { return static_cast<std::uint64_t>(value); };
  return (field(at.year) << 36U) | (field(at.month) << 32U) |
         (field(at.day) << 27U) | (field(at.hour) << 22U) |
         (field(at.minute) << 16U) | (field(at.second) << 10U) |
         field(at.millisecond);
}

platform::LocalDateTime MomentOf(std::uint64_t at) {
  auto field = [at](unsigned shift, std::uint64_t mask) {
    return static_cast<int>((at >> shift) & mask);
  };
  return {field(36, 0xFFFFF), field(32, 0xF),  field(27, 0x1F), field(22, 0x1F),
          field(16, 0x3F),    field(10, 0x3F), field(0, 0x3FF)};
}

enum ValueFlag : std::uint8_t {
  kHasNumber = 1,
  kTerminated = 2,
  kOverran = 4,
};

}  // namespace

std::uint32_t CallHistory::Intern(std::string_view text) {
  auto found = string_ids_.find(text);
  if (found == string_ids_.end()) {
    auto id = static_cast<std::uint32_t>(strings_.size());
    if (free_ids_.empty()) {
      strings_.push_back(nullptr);
    } else {
      id = free_ids_.back();
      free_ids_.pop_back();
    }
    found = string_ids_.emplace(std::string(text), Interned{id, 0}).first;
    strings_[id] = &*found;
  }
  ++found->second.uses;
  return found->second.id;
}

void CallHistory::Release(std::uint32_t id) {
  TextIds::value_type* entry = strings_.at(id);
  if (--entry->second.uses > 0) return;
  strings_[id] = nullptr;
  free_ids_.push_back(id);
  string_ids_.erase(string_ids_.find(entry->first));
}

const std::string& CallHistory::Text(std::uint32_t id) const {
  return strings_.at(id)->first;
}

void CallHistory::ReleaseTexts(const Kept& kept) {
  Release(kept.program);
  Release(kept.function);
  if (kept.meaning != 0) Release(kept.meaning - 1);
  // The argument names, as Packed wrote them.
  std::string_view in = kept.values;
  const auto values = Take<std::uint32_t>(in) + Take<std::uint32_t>(in);
  for (std::uint32_t i = 0; i < values; ++i) {
    Release(Take<std::uint32_t>(in));
    const auto flags = Take<std::uint8_t>(in);
    if ((flags & kHasNumber) != 0) Take<std::int32_t>(in);
    Take<std::uint64_t>(in);
    in.remove_prefix(Take<std::uint32_t>(in));
  }
}

std::string CallHistory::Packed(const cardlib::CallRecord& call) {
  std::string out;
  Put(out, static_cast<std::uint32_t>(call.arguments.size()));
  Put(out, static_cast<std::uint32_t>(call.outputs.size()));
  for (const auto* values : {&call.arguments, &call.outputs}) {
    for (const cardlib::TracedValue& value : *values) {
      std::uint8_t flags = 0;
      if (value.number) flags |= kHasNumber;
      if (value.terminated) flags |= kTerminated;
      if (value.overran) flags |= kOverran;
      Put(out, Intern(value.name));
      Put(out, flags);
      if (value.number) Put(out, *value.number);
      Put(out, static_cast<std::uint64_t>(value.buffer_size));
      Put(out, static_cast<std::uint32_t>(value.bytes.size()));
      out += value.bytes;
    }
  }
  out.shrink_to_fit();
  return out;
}

MonitoredCall CallHistory::Unpacked(const Kept& kept) const {
  MonitoredCall call;
  call.sequence = kept.sequence;
  call.pid = kept.pid;
  call.program = Text(kept.program);
  call.at = MomentOf(kept.at);
  call.ms = Milliseconds(kept.ns);
  call.through_spy = kept.through_spy;
  call.thread_id = kept.thread_id;
  call.dropped = kept.dropped;
  if (kept.meaning != 0) call.meaning = Text(kept.meaning - 1);
  call.call.function = Text(kept.function);
  call.call.status = kept.status;
  call.call.called = kept.called;
  std::string_view in = kept.values;
  const auto arguments = Take<std::uint32_t>(in);
  const auto outputs = Take<std::uint32_t>(in);
  call.call.arguments.resize(arguments);
  call.call.outputs.resize(outputs);
  for (auto* values : {&call.call.arguments, &call.call.outputs}) {
    for (cardlib::TracedValue& value : *values) {
      value.name = Text(Take<std::uint32_t>(in));
      const auto flags = Take<std::uint8_t>(in);
      if ((flags & kHasNumber) != 0) value.number = Take<std::int32_t>(in);
      value.terminated = (flags & kTerminated) != 0;
      value.overran = (flags & kOverran) != 0;
      value.buffer_size = Take<std::uint64_t>(in);
      const auto size = Take<std::uint32_t>(in);
      value.bytes = std::string(in.substr(0, size));
      in.remove_prefix(size);
    }
  }
  return call;
}

CallHistory::Kept& CallHistory::BySerial(std::uint64_t serial) {
  return calls_.at(serial - front_serial_);
}

const CallHistory::Kept& CallHistory::BySerial(std::uint64_t serial) const {
  return calls_.at(serial - front_serial_);
}

void CallHistory::Count(Tally& tally, const Kept& kept) {
  ++tally.calls;
  if (kept.status != 0) ++tally.failures;
  tally.total_ns += kept.ns;
  ++tally.lengths[kept.ns];
}

void CallHistory::Uncount(Tally& tally, const Kept& kept) {
  --tally.calls;
  if (kept.status != 0) --tally.failures;
  tally.total_ns -= kept.ns;
  const auto length = tally.lengths.find(kept.ns);
  if (--length->second == 0) tally.lengths.erase(length);
}

std::size_t CallHistory::DropsFor(std::size_t count) const {
  const std::size_t after = calls_.size() + count;
  return after > limit_ ? std::min(after - limit_, calls_.size()) : 0;
}

CallHistory::ProcessCalls& CallHistory::ProcessOf(const Kept& kept) {
  const auto [found, came] = processes_.try_emplace(kept.pid);
  ProcessCalls& process = found->second;
  if (came) {
    process.program = Intern(Text(kept.program));
    process.order = order_.insert(order_.end(), kept.pid);
    if (watcher_ != nullptr) watcher_->Came({kept.pid, Text(kept.program)});
  }
  return process;
}

void CallHistory::Forget(
    std::unordered_map<std::int32_t, ProcessCalls>::iterator found) {
  const std::int32_t pid = found->first;
  Release(found->second.program);
  order_.erase(found->second.order);
  processes_.erase(found);
  if (watcher_ != nullptr) watcher_->Went(pid);
}

std::size_t CallHistory::Fit(std::vector<MonitoredCall>& calls) const {
  // Calls that would go at once are never kept.
  if (calls.size() <= limit_) return 0;
  const std::size_t cut = calls.size() - limit_;
  calls.erase(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(cut));
  return cut;
}

std::size_t CallHistory::Add(std::vector<MonitoredCall> calls) {
  const std::size_t dropped = Fit(calls);
  const std::size_t oldest = DropsFor(calls.size());
  DropOldest(oldest);
  for (const MonitoredCall& call : calls) Append(call);
  return dropped + oldest;
}

void CallHistory::Append(const MonitoredCall& call) {
  Kept kept;
  kept.sequence = call.sequence;
  kept.ns = Nanoseconds(call.ms);
  kept.at = PackedMoment(call.at);
  kept.pid = call.pid;
  kept.status = call.call.status;
  kept.program = Intern(call.program);
  kept.function = Intern(call.call.function);
  if (call.meaning) kept.meaning = Intern(*call.meaning) + 1;
  kept.thread_id = call.thread_id;
  kept.dropped = call.dropped;
  kept.through_spy = call.through_spy;
  kept.called = call.call.called;
  kept.values = Packed(call.call);
  if (const std::optional<quabel::FunctionId> id =
          quabel::FindFunction(call.call.function)) {
    kept.function_id = static_cast<std::uint8_t>(*id);
  }

  const std::uint64_t serial = front_serial_ + calls_.size();
  ProcessCalls& process = ProcessOf(kept);
  process.serials.push_back(serial);
  if (kept.function_id != kNoFunction) {
    Tally& tally = process.tallies.at(kept.function_id);
    const auto key = ClaimKey(kept.function_id, kept.status);
    if (!kept.through_spy) {
      process.unclaimed[key].push_back(serial);
      Count(tally, kept);
    } else {
      ++tally.through_spy;
      // A key is there only while it has host calls: nothing stays behind.
      const auto unclaimed = process.unclaimed.find(key);
      if (unclaimed == process.unclaimed.end()) {
        Count(tally, kept);
      } else {
        // The same call as the newest host's call still unclaimed: as
        // counting them up says, and what stays right as the oldest go.
        BySerial(unclaimed->second.back()).claimed_by = serial + 1;
        unclaimed->second.pop_back();
        if (unclaimed->second.empty()) process.unclaimed.erase(unclaimed);
        kept.claimed = true;
      }
    }
  }
  calls_.push_back(std::move(kept));
}

void CallHistory::DropOldest(std::size_t count) {
  count = std::min(count, calls_.size());
  for (std::size_t i = 0; i < count; ++i) {
    const Kept& kept = calls_.front();
    const auto found = processes_.find(kept.pid);
    ProcessCalls& process = found->second;
    process.serials.pop_front();
    if (kept.function_id != kNoFunction) {
      Tally& tally = process.tallies.at(kept.function_id);
      if (kept.through_spy) {
        // The oldest call of its process: no host's call of its own left
        // before it, so it counted as a call of its own.
        --tally.through_spy;
        if (!kept.claimed) Uncount(tally, kept);
      } else {
        Uncount(tally, kept);
        if (kept.claimed_by != 0) {
          // Without its host's call, the spy's call counts for itself.
          Kept& spied = BySerial(kept.claimed_by - 1);
          spied.claimed = false;
          Count(tally, spied);
        } else {
          const auto key = ClaimKey(kept.function_id, kept.status);
          Serials& unclaimed = process.unclaimed[key];
          unclaimed.pop_front();  // the oldest of them
          if (unclaimed.empty()) process.unclaimed.erase(key);
        }
      }
    }
    ReleaseTexts(kept);
    if (process.serials.empty()) Forget(found);
    calls_.pop_front();
    ++front_serial_;
  }
}

void CallHistory::Clear() {
  front_serial_ += calls_.size();
  calls_.clear();
  processes_.clear();
  // Nothing holds a text any more.
  string_ids_.clear();
  strings_.clear();
  free_ids_.clear();
  const std::list<std::int32_t> gone = std::exchange(order_, {});
  if (watcher_ == nullptr) return;
  for (const std::int32_t pid : gone) watcher_->Went(pid);
}

std::vector<CallHistory::Process> CallHistory::Processes() const {
  std::vector<Process> processes;
  processes.reserve(order_.size());
  for (const std::int32_t pid : order_) {
    processes.push_back({pid, Text(processes_.at(pid).program)});
  }
  return processes;
}

MonitoredCall CallHistory::At(std::size_t index) const {
  return Unpacked(calls_.at(index));
}

std::vector<MonitoredCall> CallHistory::Calls() const {
  std::vector<MonitoredCall> calls;
  calls.reserve(calls_.size());
  for (const Kept& kept : calls_) calls.push_back(Unpacked(kept));
  return calls;
}

std::optional<MonitoredCall> CallHistory::Find(std::uint64_t sequence) const {
  if (calls_.empty() || sequence < calls_.front().sequence) return std::nullopt;
  // Numbered one by one as they came, mostly: then where it is at once.
  const std::uint64_t guess = sequence - calls_.front().sequence;
  if (guess < calls_.size() && calls_[guess].sequence == sequence) {
    return Unpacked(calls_[guess]);
  }
  const auto found =
      std::ranges::lower_bound(calls_, sequence, {}, &Kept::sequence);
  if (found == calls_.end() || found->sequence != sequence) {
    return std::nullopt;
  }
  return Unpacked(*found);
}

std::size_t CallHistory::ShownCount(const CallFilter& filter) const {
  if (!filter.pid) return calls_.size();
  const auto found = processes_.find(*filter.pid);
  return found == processes_.end() ? 0 : found->second.serials.size();
}

MonitoredCall CallHistory::Shown(const CallFilter& filter,
                                 std::size_t row) const {
  if (!filter.pid) return At(row);
  return Unpacked(BySerial(processes_.at(*filter.pid).serials.at(row)));
}

std::size_t CallHistory::ShownAmongOldest(const CallFilter& filter,
                                          std::size_t count) const {
  count = std::min(count, calls_.size());
  if (!filter.pid) return count;
  const auto found = processes_.find(*filter.pid);
  if (found == processes_.end()) return 0;
  const Serials& serials = found->second.serials;
  // Walks the rows that go, no further.
  std::size_t shown = 0;
  while (shown < serials.size() && serials[shown] < front_serial_ + count) {
    ++shown;
  }
  return shown;
}

void CallHistory::ForEachShown(
    const CallFilter& filter,
    const std::function<void(const MonitoredCall&)>& each) const {
  const std::size_t rows = ShownCount(filter);
  for (std::size_t row = 0; row < rows; ++row) each(Shown(filter, row));
}

std::vector<FunctionSummary> CallHistory::Summary(
    const CallFilter& filter) const {
  std::array<FunctionSummary, quabel::kFunctionCount> by_function{};
  std::array<std::int64_t, quabel::kFunctionCount> total_ns{};
  std::array<std::int64_t, quabel::kFunctionCount> longest_ns{};
  for (const auto& [pid, process] : processes_) {
    if (filter.pid && *filter.pid != pid) continue;
    for (std::size_t i = 0; i < process.tallies.size(); ++i) {
      const Tally& tally = process.tallies.at(i);
      FunctionSummary& row = by_function.at(i);
      row.calls += tally.calls;
      row.failures += tally.failures;
      row.through_spy += tally.through_spy;
      total_ns.at(i) += tally.total_ns;
      if (!tally.lengths.empty()) {
        longest_ns.at(i) =
            std::max(longest_ns.at(i), tally.lengths.rbegin()->first);
      }
    }
  }
  std::vector<FunctionSummary> rows;
  for (const quabel::Function& function : quabel::kFunctions) {
    const auto i = static_cast<std::size_t>(function.id);
    FunctionSummary& row = by_function.at(i);
    if (row.calls == 0) continue;
    row.function = std::string(function.name);
    row.total_ms = Milliseconds(total_ns.at(i));
    row.longest_ms = Milliseconds(longest_ns.at(i));
    rows.push_back(row);
  }
  return rows;
}

}  // namespace monitor
