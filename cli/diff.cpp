/*
 * Compares two saved call traces and prints where they differ. Diff reads A and B in turn, a row
 * at a time, through TraceSide and hands the rows to Differ, which queues them by process and
 * settles a queue once its front rows can be judged. Rows of the same function are compared value
 * by value, and rows left without a partner are reported as found in one trace. Results are
 * printed as they are settled, so their order follows the matching rather than the line numbers.
 * Finish must run after the last row and before the counts are used.
 */
#include "cli/diff.h"

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "panel/call_trace.h"
#include "trace/flat_line.h"
#include "trace/json_writer.h"
#include "trace/trace_reader.h"

namespace cli {
namespace {

// Calls of one process that wait for the other trace's; beyond that the
// oldest is given up as found in one trace only, so a process the other
// trace lacks cannot hold the whole file in memory.
constexpr std::size_t kMaxWaiting = 4 * kDiffWindow;

// A card data string of the simulated encoder: 92 characters from "A5".
// Its issue time (positions 15-24, from 1) and the checksum over it
// (89-92) change with every card written.
constexpr std::size_t kCardLength = 92;
// Offsets from 0 with lengths, so positions 15-24 become {14, 10} and 89-92 become {88, 4}. Keep
// the fields in rising order without overlap, as AlikeButForTime steps from the end of one to the
// start of the next.
constexpr std::pair<std::size_t, std::size_t> kCardTimeFields[] = {{14, 10},
                                                                   {88, 4}};

// Goes by length and prefix alone. The exact length matters: it keeps the substr offsets in
// AlikeButForTime, which go up to 92, within both strings.
bool IsCard(std::string_view bytes) {
  return bytes.size() == kCardLength && bytes.starts_with("A5");
}

// Two cards alike but for their issue times.
bool AlikeButForTime(std::string_view a, std::string_view b) {
  // Compares what lies between the time fields: bytes 0 to 13, then 24 to 87, then whatever
  // follows 92, which is empty for a card of 92 characters.
  std::size_t from = 0;
  for (const auto& [first, length] : kCardTimeFields) {
    if (a.substr(from, first - from) != b.substr(from, first - from)) {
      return false;
    }
    from = first + length;
  }
  return a.substr(from) == b.substr(from);
}

struct Row {
  std::size_t line = 0;
  trace::FlatLine flat;
};

// Each value that differs, with its partner in the other row (none where
// only one row has it).
using Differences =
    std::vector<std::pair<const trace::FlatValue*, const trace::FlatValue*>>;

// A value of a row as a difference shows it: a text as the panel's trace
// does, anything else as JSON.
std::string Shown(const Row& row, const trace::FlatValue& value) {
  if (value.kind != trace::FlatKind::kText) return row.flat.Json(value);
  cardlib::TracedValue text;
  text.bytes = row.flat.Value(value);
  return panel::QuotedText(text);
}

// One trace, read a row at a time.
class TraceSide {
 public:
  TraceSide(std::string name, std::string path, std::istream& in)
      : name_(std::move(name)), path_(std::move(path)), reader_(in) {}

  const std::string& name() const { return name_; }
  // Turns true on the read that finds the end or a bad line, not on the read that returns the last
  // row.
  bool ended() const { return ended_; }
  std::size_t rows() const { return rows_; }

  // The next row, none at the end; `error` says why a line is bad.
  std::optional<Row> Next(std::span<const std::string> masks,
                          std::string& error) {
    Row row;
    std::string why;
    for (;;) {
      const auto outcome = reader_.Next(line_);
      if (outcome == trace::LineReader::Outcome::kEnd) {
        ended_ = true;
        return std::nullopt;
      }
      if (outcome == trace::LineReader::Outcome::kTooLong) {
        why = "longer than " + std::to_string(trace::kMaxLineBytes) +
              " bytes, which no trace line is";
      } else {
        const trace::FlatOutcome flat =
            trace::FlattenLine(line_, masks, row.flat, why);
        // A blank line is passed over and not counted in rows_.
        if (flat == trace::FlatOutcome::kBlank) continue;
        if (flat == trace::FlatOutcome::kLine) {
          ++rows_;
          row.line = reader_.number();
          return row;
        }
      }
      // A line that is too long and one that cannot be flattened both end up here. Setting ended_
      // as well means no caller reads on past a bad line.
      error = path_ + ": " + trace::LineLabel(reader_.number()) + why;
      ended_ = true;
      return std::nullopt;
    }
  }

 private:
  std::string name_;
  std::string path_;
  trace::LineReader reader_;
  std::string line_;
  bool ended_ = false;
  std::size_t rows_ = 0;
};

// The calls of one process in each trace: the n-th process of a program in
// A goes with the n-th process of that program in B.
struct ProcessPair {
  // Rows still without a partner, oldest first. After Resolve, either one queue is empty or the
  // two front rows have different functions.
  std::deque<Row> a;
  std::deque<Row> b;
};

// `different` counts pairs of rows, not single values. Each row ends up in one compared pair or in
// one of the "only" counts, so after Finish the rows of A equal same + different + only_a, and
// likewise for B.
struct Counts {
  std::size_t same = 0;
  std::size_t different = 0;
  std::size_t only_a = 0;
  std::size_t only_b = 0;
};

// Gives "pid 12 tool", "pid 12", "tool" or nothing, depending on what the row holds.
std::string Who(const Row& row) {
  std::string who;
  if (row.flat.pid) who = "pid " + std::to_string(*row.flat.pid);
  if (!row.flat.program.empty())
    who += (who.empty() ? "" : " ") + row.flat.program;
  return who;
}

// Two rows without a function have equal empty keys, so they pair with each other like calls of
// one function.
std::string Called(const Row& row) {
  return row.flat.key.empty() ? std::string("a row") : row.flat.key;
}

// Holds the pairing state of one comparison. Call Add with the rows of each trace in file order,
// then Finish once; until then counts() leaves out the rows still waiting.
class Differ {
 public:
  Differ(const DiffRequest& request, const System& system)
      : json_(request.format == trace::Format::kJson),
        mask_card_times_(std::ranges::find(request.masks, "issueTime") !=
                         request.masks.end()),
        system_(system) {}

  // Finds the pair a row belongs to, making it when neither trace has reached that process yet. A
  // pid is bound to its pair by its first row on that side; later rows with the pid go there
  // without a look at their program. Rows without a pid share one entry per side.
  ProcessPair& PairFor(bool side_a, const Row& row) {
    auto& processes = side_a ? processes_a_ : processes_b_;
    auto& ordinals = side_a ? ordinals_a_ : ordinals_b_;
    const auto found = processes.find(row.flat.pid);
    std::size_t index = 0;
    if (found != processes.end()) {
      index = found->second;
    } else {
      // Numbers the processes of a program in order of first appearance, from 0. If A shows pids
      // 10 and 20 of one program and B shows 7 and 9, then 10 and 7 both get ordinal 0 and share a
      // pair, and 20 and 9 share the next.
      const std::size_t ordinal = ordinals[row.flat.program]++;
      const auto key = std::make_pair(row.flat.program, ordinal);
      const auto pair = pair_index_.find(key);
      if (pair == pair_index_.end()) {
        index = pairs_.size();
        pairs_.push_back(std::make_unique<ProcessPair>());
        pair_index_.emplace(key, index);
      } else {
        index = pair->second;
      }
      processes.emplace(row.flat.pid, index);
    }
    return *pairs_[index];
  }

  void Add(bool side_a, Row row, bool a_ended, bool b_ended) {
    // PairFor reads the row's pid and program, so it has to come before the row is moved into the
    // queue.
    ProcessPair& pair = PairFor(side_a, row);
    (side_a ? pair.a : pair.b).push_back(std::move(row));
    Resolve(pair, a_ended, b_ended);
  }

  // With both traces marked as ended, Resolve has nothing to wait for and empties the queues.
  void Finish() {
    for (const auto& pair : pairs_) Resolve(*pair, true, true);
  }

  const Counts& counts() const { return counts_; }

 private:
  // Settles as much of a pair as can be judged now and leaves the rest queued. Each turn of the
  // loop either returns or takes at least one row off, so it comes to an end.
  void Resolve(ProcessPair& pair, bool a_ended, bool b_ended) {
    for (;;) {
      if (pair.a.empty() || pair.b.empty()) {
        std::deque<Row>& waiting = pair.a.empty() ? pair.b : pair.a;
        const bool is_a = !pair.a.empty();
        const bool other_ended = is_a ? b_ended : a_ended;
        // While the other trace may still bring partners, up to 256 rows wait here, and a 257th
        // gives up the oldest. Once the other trace has ended, the whole queue is given up.
        while (!waiting.empty() &&
               (other_ended || waiting.size() > kMaxWaiting)) {
          OnlyIn(is_a, waiting.front());
          waiting.pop_front();
        }
        return;
      }
      if (pair.a.front().flat.key == pair.b.front().flat.key) {
        // Comes before the pops, as Compare keeps pointers into both rows while it works.
        Compare(pair.a.front(), pair.b.front());
        pair.a.pop_front();
        pair.b.pop_front();
        continue;
      }
      // Realigning on a short queue could give up a call whose partner is still to be read, so
      // both sides must have 64 rows waiting or have reached their end.
      const bool full_a = pair.a.size() >= kDiffWindow || a_ended ||
                          pair.a.size() > kMaxWaiting;
      const bool full_b = pair.b.size() >= kDiffWindow || b_ended ||
                          pair.b.size() > kMaxWaiting;
      if (!full_a || !full_b) return;  // more calls may bring them together
      Realign(pair);
    }
  }

  // Gives up the calls before the two traces' next common call, found as
  // the longest common sequence of functions within the window; two calls
  // of which neither finds a partner are set side by side.
  void Realign(ProcessPair& pair) {
    // Resolve calls this with both queues filled and different functions in front, so n and m are
    // at least 1 and at least one row is removed below.
    const std::size_t n = std::min(pair.a.size(), kDiffWindow);
    const std::size_t m = std::min(pair.b.size(), kDiffWindow);
    // at(i, j) is the length of the longest common sequence of A's rows from i and B's rows from
    // j. The extra last row and column stay 0, as nothing is left to match there. Values reach at
    // most 64, so 16 bits are enough.
    std::vector<std::uint16_t> common((n + 1) * (m + 1), 0);
    const auto at = [&](std::size_t i, std::size_t j) -> std::uint16_t& {
      return common[i * (m + 1) + j];
    };
    // Runs from the end to the start because a cell needs the cells at i + 1 and j + 1.
    for (std::size_t i = n; i-- > 0;) {
      for (std::size_t j = m; j-- > 0;) {
        at(i, j) = pair.a[i].flat.key == pair.b[j].flat.key
                       ? static_cast<std::uint16_t>(at(i + 1, j + 1) + 1)
                       : std::max(at(i + 1, j), at(i, j + 1));
      }
    }
    // No function in A's window occurs in B's, so the front rows are compared although their
    // functions differ.
    if (at(0, 0) == 0) {
      Compare(pair.a.front(), pair.b.front());
      pair.a.pop_front();
      pair.b.pop_front();
      return;
    }
    std::size_t i = 0;
    std::size_t j = 0;
    // Each step keeps at(i, j) at the value of at(0, 0), which is above 0 here, so the walk meets
    // a match before it can leave the table. With X, Y, Z in A and Y, Z in B, at(0, 0) is 2; at(1,
    // 0) is 2 and at(0, 1) is 1, so i moves to 1, where Y meets Y, and X is given up. A tie skips
    // the row of A.
    while (pair.a[i].flat.key != pair.b[j].flat.key ||
           at(i, j) != at(i + 1, j + 1) + 1) {
      if (at(i + 1, j) >= at(i, j + 1)) {
        ++i;
      } else {
        ++j;
      }
    }
    // Gives up the i rows of A and then the j rows of B before the match. The common call is left
    // at both fronts for Resolve to compare next.
    for (; i > 0; --i) {
      OnlyIn(true, pair.a.front());
      pair.a.pop_front();
    }
    for (; j > 0; --j) {
      OnlyIn(false, pair.b.front());
      pair.b.pop_front();
    }
  }

  void OnlyIn(bool side_a, const Row& row) {
    ++(side_a ? counts_.only_a : counts_.only_b);
    const char* side = side_a ? "A" : "B";
    if (json_) {
      // `out` is read only after the inner block has ended the JsonObject that writes to it.
      std::string out;
      {
        trace::JsonObject object(out);
        object.String("only", side_a ? "a" : "b");
        object.Number("line", static_cast<std::int64_t>(row.line));
        object.String("function", row.flat.key);
        if (row.flat.pid) object.Number("pid", *row.flat.pid);
        object.String("program", row.flat.program);
      }
      system_.out(out + "\n");
      return;
    }
    std::string who = Who(row);
    system_.out(std::string(side) + " " + trace::LineLabel(row.line) +
                Called(row) + " only in " + side +
                (who.empty() ? "" : "  (" + who + ")") + "\n");
  }

  // Whether two values read alike; with the issue time masked, two cards
  // of the simulated encoder alike but for it.
  bool Alike(const Row& a, const trace::FlatValue& left, const Row& b,
             const trace::FlatValue& right) const {
    // A text and a value of another kind differ even when their bytes are the same.
    if (left.kind != right.kind) return false;
    const std::string_view x = a.flat.Value(left);
    const std::string_view y = b.flat.Value(right);
    // Both values must look like cards; a card against any other text falls through to the plain
    // comparison.
    if (left.kind == trace::FlatKind::kText && mask_card_times_ && IsCard(x) &&
        IsCard(y)) {
      return AlikeButForTime(x, y);
    }
    return x == y;
  }

  // Fills differences_ with pointers into `a` and `b`, and prints them before it returns. The
  // pointers are stale once the caller drops the rows, so the list is cleared first each time.
  void Compare(const Row& a, const Row& b) {
    const std::vector<trace::FlatValue>& left = a.flat.values;
    const std::vector<trace::FlatValue>& right = b.flat.values;
    differences_.clear();
    bool aligned = left.size() == right.size();
    // Checks that both rows have the same paths in the same order. Then pairing by index gives
    // what CompareByPath would, without building its map.
    for (std::size_t i = 0; aligned && i < left.size(); ++i) {
      aligned = a.flat.Path(left[i]) == b.flat.Path(right[i]);
    }
    if (aligned) {
      // Two calls of one tool: the same values in the same order.
      for (std::size_t i = 0; i < left.size(); ++i) {
        if (!Alike(a, left[i], b, right[i])) {
          differences_.emplace_back(&left[i], &right[i]);
        }
      }
    } else {
      CompareByPath(a, b);
    }
    if (differences_.empty()) {
      ++counts_.same;
      return;
    }
    ++counts_.different;
    system_.out(json_ ? DifferencesAsJson(a, b, differences_)
                      : DifferencesAsText(a, b, differences_));
  }

  // Rows of different tools or versions: each value of A with the value at
  // its path in B (the n-th of a repeated path with the n-th), then what
  // only B has, in B's order.
  void CompareByPath(const Row& a, const Row& b) {
    const std::vector<trace::FlatValue>& left = a.flat.values;
    const std::vector<trace::FlatValue>& right = b.flat.values;
    // Maps a path to the indexes in B that have it, in B's order.
    std::unordered_map<std::string_view, std::vector<std::size_t>> in_b;
    in_b.reserve(right.size());
    for (std::size_t j = 0; j < right.size(); ++j) {
      in_b[b.flat.Path(right[j])].push_back(j);
    }
    std::vector<bool> matched(right.size(), false);
    for (const trace::FlatValue& value : left) {
      const trace::FlatValue* partner = nullptr;
      if (const auto found = in_b.find(a.flat.Path(value));
          found != in_b.end()) {
        // Takes the first index not yet used, which pairs repeated paths in order. With paths x,
        // y, y in A and y, z in B, x has no partner, the first y gets B's y, the second y has
        // none, and z is added by the last loop.
        for (const std::size_t j : found->second) {
          if (matched[j]) continue;
          matched[j] = true;
          partner = &right[j];
          break;
        }
      }
      if (partner == nullptr || !Alike(a, value, b, *partner)) {
        // `partner` is null here when B has no value left at this path.
        differences_.emplace_back(&value, partner);
      }
    }
    for (std::size_t j = 0; j < right.size(); ++j) {
      if (!matched[j]) differences_.emplace_back(nullptr, &right[j]);
    }
  }

  static std::string DifferencesAsText(const Row& a, const Row& b,
                                       const Differences& differences) {
    std::string out = "A line " + std::to_string(a.line) + ", B line " +
                      std::to_string(b.line) + ": " + Called(a);
    // The functions differ only when Realign found nothing in common and set two calls side by
    // side.
    if (a.flat.key != b.flat.key) out += " / " + Called(b);
    const std::string who_a = Who(a);
    const std::string who_b = Who(b);
    if (!who_a.empty() || !who_b.empty()) {
      out += "  (" + who_a + (who_a == who_b ? "" : " / " + who_b) + ")";
    }
    out += "\n";
    // At least one side of an entry is set, so the path can be taken from B when A has no value.
    for (const auto& [left, right] : differences) {
      out += "    ";
      out += left != nullptr ? a.flat.Path(*left) : b.flat.Path(*right);
      out += "\n      A: " + (left != nullptr ? Shown(a, *left) : "(none)");
      out += "\n      B: " + (right != nullptr ? Shown(b, *right) : "(none)");
      out += "\n";
    }
    return out;
  }

  static std::string DifferencesAsJson(const Row& a, const Row& b,
                                       const Differences& differences) {
    std::string out;
    {
      trace::JsonObject object(out);
      // `where` ends with each turn of the loop, so one side's object is complete before the next
      // key is written.
      for (const auto& [side, row] : {std::pair{"a", &a}, std::pair{"b", &b}}) {
        trace::JsonObject where(object.Key(side));
        where.Number("line", static_cast<std::int64_t>(row->line));
        where.String("function", row->flat.key);
        if (row->flat.pid) where.Number("pid", *row->flat.pid);
        where.String("program", row->flat.program);
      }
      // Key gives the string to append the value to, so the array's brackets and commas are
      // written by hand.
      std::string& list = object.Key("differences");
      list += '[';
      bool first = true;
      for (const auto& [left, right] : differences) {
        if (!first) list += ',';
        first = false;
        trace::JsonObject entry(list);
        entry.String("field", left != nullptr ? a.flat.Path(*left)
                                              : b.flat.Path(*right));
        // A null stands for a value this row does not have.
        entry.Key("a") += left != nullptr ? a.flat.Json(*left) : "null";
        entry.Key("b") += right != nullptr ? b.flat.Json(*right) : "null";
      }
      list += ']';
    }
    return out + "\n";
  }

  bool json_;
  // Set when "issueTime" is among the masks, so that one name masks both the member and the card
  // fields that hold the time.
  bool mask_card_times_;
  // A reference, so the System must outlive the Differ.
  const System& system_;
  // Scratch list for Compare, a member so that its storage is reused from pair to pair.
  Differences differences_;
  // In order of first appearance, which is also the order Finish settles them in.
  std::vector<std::unique_ptr<ProcessPair>> pairs_;
  // Program and ordinal to an index in pairs_. Both sides share this map, and that is what joins a
  // process in A to one in B.
  std::map<std::pair<std::string, std::size_t>, std::size_t> pair_index_;
  // Pid to an index in pairs_, kept per side because the same pid can belong to different
  // processes in the two traces.
  std::map<std::optional<std::int64_t>, std::size_t> processes_a_;
  std::map<std::optional<std::int64_t>, std::size_t> processes_b_;
  // How many processes of a program this side has shown so far, which is the next one's ordinal.
  std::map<std::string, std::size_t> ordinals_a_;
  std::map<std::string, std::size_t> ordinals_b_;
  Counts counts_;
};

// Zero takes the plural: "0 rows", "1 row", "2 rows".
std::string Plural(std::size_t count, std::string_view one,
                   std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

}  // namespace

// DiffHelp lists these names by hand, so a change here needs one there too.
std::vector<std::string> DefaultMasks() {
  return {"start", "ms", "pid", "tid", "seq", "program", "trace", "issueTime"};
}

// Reading both traces and pairing their processes' calls, step by step.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
int Diff(const DiffRequest& request, const System& system) {
  // Both sides would draw from one stream and each get only part of it.
  if (request.a == "-" && request.b == "-") {
    system.err("quabel diff: only one of the traces can be standard input\n");
    return kExitUsage;
  }
  InputFile file_a = system.open_input(request.a);
  InputFile file_b = system.open_input(request.b);
  for (const auto& [file, path] :
       {std::pair{&file_a, &request.a}, std::pair{&file_b, &request.b}}) {
    if (!file->stream) {
      system.err("quabel diff: cannot read " + *path + ": " + file->error +
                 "\n");
      return kExitUsage;
    }
  }
  TraceSide a("A", request.a, *file_a.stream);
  TraceSide b("B", request.b, *file_b.stream);
  Differ differ(request, system);
  std::string error;
  // Both traces advance together, so each process's calls meet their
  // partners within the window instead of piling up.
  while (!a.ended() || !b.ended()) {
    for (TraceSide* side : {&a, &b}) {
      if (side->ended()) continue;
      std::optional<Row> row = side->Next(request.masks, error);
      // A bad line ends the comparison at once: differences already printed stay, but the waiting
      // rows are not settled and no summary follows.
      if (!error.empty()) {
        system.err("quabel diff: " + error + "\n");
        return kExitUsage;
      }
      // The end of a trace brings no row, so Add is not called for it. Rows waiting at that moment
      // are settled by the next row of their pair or by Finish.
      if (row) differ.Add(side == &a, std::move(*row), a.ended(), b.ended());
    }
  }
  differ.Finish();

  const Counts& counts = differ.counts();
  const bool same =
      counts.different == 0 && counts.only_a == 0 && counts.only_b == 0;
  if (request.format == trace::Format::kJson) {
    std::string out;
    {
      trace::JsonObject object(out);
      // Locals are destroyed in reverse order, so the inner object ends before the outer one.
      trace::JsonObject summary(object.Key("summary"));
      summary.Number("same", static_cast<std::int64_t>(counts.same));
      summary.Number("different", static_cast<std::int64_t>(counts.different));
      summary.Number("onlyA", static_cast<std::int64_t>(counts.only_a));
      summary.Number("onlyB", static_cast<std::int64_t>(counts.only_b));
      summary.Number("rowsA", static_cast<std::int64_t>(a.rows()));
      summary.Number("rowsB", static_cast<std::int64_t>(b.rows()));
    }
    system.out(out + "\n");
  } else {
    std::string masked;
    for (const std::string& mask : request.masks) {
      masked += (masked.empty() ? "" : ", ") + mask;
    }
    // Reads, for example, "1 call differs, 2 only in A, 0 only in B" and is followed by the row
    // totals and the masks.
    std::string summary =
        same ? "the same"
             : Plural(counts.different, "call differs", "calls differ") + ", " +
                   std::to_string(counts.only_a) + " only in A, " +
                   std::to_string(counts.only_b) + " only in B";
    system.out(
        "quabel diff: " + summary + "; " + Plural(a.rows(), "row", "rows") +
        " in A, " + Plural(b.rows(), "row", "rows") +
        " in B; masked: " + (masked.empty() ? "nothing" : masked) + "\n");
  }
  // Traces that differ share the exit status of a failed call, so a script can tell them from a
  // trace that cannot be read.
  return same ? kExitSuccess : kExitCallFailed;
}

std::string DiffHelp() {
  return "usage: quabel diff [--mask NAME]... [--no-mask] [--json] A B\n"
         "\nSets two saved traces side by side, call by call: the calls of "
         "each process\nin their order (the n-th process of a program in A "
         "with the n-th of that\nprogram in B), a call only one trace has "
         "shown as such. Each difference is\nprinted with both sides, then "
         "a count. Reads the JSON Lines of quabel\n--json, quabel watch "
         "--json, the monitor's Save and the spy's log; either\ntrace may "
         "be - for standard input.\n"
         "\nMasked, as they differ between any two runs: start (the time), "
         "ms, pid,\ntid, seq, program, trace (the panel's lines, which begin "
         "with the time) and\nissueTime, with the issue time and checksum of "
         "a card data string of the\nsimulated encoder.\n"
         "\n  --mask NAME  mask the member NAME too, wherever it stands "
         "(e.g. library,\n               LockNo, decoded)\n"
         "  --no-mask    mask nothing (then --mask adds back)\n"
         "  --json       one JSON object per difference and a summary\n"
         "\nExit status: 0 the same, 1 different, 2 a trace that cannot be "
         "read.\n";
}

}  // namespace cli
