#include "cli/diff.h"

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "panel/call_trace.h"
#include "platform/gb2312.h"
#include "trace/json_writer.h"
#include "trace/trace_reader.h"

namespace cli {
namespace {

using nlohmann::json;

// A row of a trace this long in values is no call of ours.
constexpr std::size_t kMaxValuesPerRow = 4096;
// Calls of one process that wait for the other trace's; beyond that the
// oldest is given up as found in one trace only, so a process the other
// trace lacks cannot hold the whole file in memory.
constexpr std::size_t kMaxWaiting = 4 * kDiffWindow;

// A card data string of the simulated encoder: 92 characters from "A5".
// Its issue time (positions 15-24, from 1) and the checksum over it
// (89-92) change with every card written.
constexpr std::size_t kCardLength = 92;
constexpr std::pair<std::size_t, std::size_t> kCardTimeFields[] = {{14, 10},
                                                                   {88, 4}};

std::string MaskedCard(std::string bytes) {
  if (bytes.size() != kCardLength || !bytes.starts_with("A5")) return bytes;
  for (const auto& [first, length] : kCardTimeFields) {
    bytes.replace(first, length, length, '*');
  }
  return bytes;
}

// One value of a row: where it stands ("args.LockNo") and what is
// compared. Shown only when it differs, so only then decoded.
struct Leaf {
  std::string path;
  std::string compared;
  std::string value;  // a text's bytes, or any other value as JSON
  bool text = false;
  bool masked = false;
};

std::string Shown(const Leaf& leaf) {
  if (!leaf.text) return leaf.value;
  cardlib::TracedValue value;
  value.bytes = leaf.value;
  return panel::QuotedText(value);
}

std::string AsJson(const Leaf& leaf) {
  if (!leaf.text) return leaf.value;
  std::string out;
  {
    trace::JsonObject object(out);
    object.String("text", platform::DecodeGb2312(leaf.value));
    object.String("hex", trace::CompactHex(leaf.value));
  }
  return out;
}

struct Row {
  std::size_t line = 0;
  std::string key;  // the function, or the control, the rows align on
  std::optional<std::int64_t> pid;
  std::string program;
  std::vector<Leaf> leaves;
  std::size_t bytes = 0;  // held in memory, roughly
};

class Flattener {
 public:
  Flattener(const std::vector<std::string>& masks, Row& row)
      : masks_(masks), row_(row) {}

  // False when the row holds more values than any call. One walk over a
  // value's kinds reads best in one place.
  // NOLINTNEXTLINE(readability-function-cognitive-complexity)
  bool Add(const json& value, const std::string& path, bool masked) {
    if (row_.leaves.size() >= kMaxValuesPerRow) return false;
    if (value.is_object()) {
      const auto hex = value.find("hex");
      std::optional<std::string> bytes;
      if (hex != value.end() && hex->is_string()) {
        bytes = trace::BytesFromHex(hex->get_ref<const std::string&>());
      }
      for (const auto& [name, member] : value.items()) {
        const bool member_masked = masked || Masks(name);
        if (bytes && (name == "hex" || name == "text")) continue;
        std::string member_path = path;
        if (!member_path.empty()) member_path.append(".");
        member_path.append(name);
        if (!Add(member, member_path, member_masked)) {
          return false;
        }
      }
      if (bytes) AddText(*bytes, path, masked);
      return true;
    }
    if (value.is_array()) {
      for (std::size_t i = 0; i < value.size(); ++i) {
        if (!Add(value[i], path + "[" + std::to_string(i) + "]", masked)) {
          return false;
        }
      }
      return true;
    }
    std::string text =
        value.dump(-1, ' ', false, json::error_handler_t::replace);
    Push({path, text, text, false, masked});
    return true;
  }

 private:
  bool Masks(std::string_view name) const {
    return std::find(masks_.begin(), masks_.end(), name) != masks_.end();
  }

  void AddText(const std::string& bytes, const std::string& path, bool masked) {
    std::string compared = Masks("issueTime") ? MaskedCard(bytes) : bytes;
    Push({path, std::move(compared), bytes, true, masked});
  }

  void Push(Leaf leaf) {
    row_.bytes += leaf.path.size() + leaf.compared.size() + leaf.value.size() +
                  sizeof(Leaf);
    row_.leaves.push_back(std::move(leaf));
  }

  const std::vector<std::string>& masks_;
  Row& row_;
};

// Why `object` cannot be compared, or the row.
std::variant<Row, std::string> RowOf(const json& object, std::size_t line,
                                     const std::vector<std::string>& masks) {
  Row row;
  row.line = line;
  if (const auto pid = object.find("pid"); pid != object.end()) {
    if (!pid->is_number_integer()) return std::string("pid is not an integer");
    row.pid = pid->get<std::int64_t>();
  }
  if (const auto program = object.find("program"); program != object.end()) {
    if (!program->is_string()) return std::string("program is not a string");
    row.program = program->get<std::string>();
  }
  const auto function = object.find("function");
  const auto sim = object.find("sim");
  if (function != object.end() && function->is_string()) {
    row.key = function->get<std::string>();
  } else if (sim != object.end() && sim->is_string()) {
    row.key = "sim " + sim->get<std::string>();
  }
  Flattener flattener(masks, row);
  if (!flattener.Add(object, "", false)) {
    return "more than " + std::to_string(kMaxValuesPerRow) +
           " values, which no call has";
  }
  return row;
}

// One trace, read a row at a time.
class TraceSide {
 public:
  TraceSide(std::string name, std::string path, std::istream& in)
      : name_(std::move(name)), path_(std::move(path)), reader_(in) {}

  const std::string& name() const { return name_; }
  bool ended() const { return ended_; }
  std::size_t rows() const { return rows_; }

  // The next row, none at the end; `error` says why a line is bad.
  std::optional<Row> Next(const std::vector<std::string>& masks,
                          std::string& error) {
    std::string line;
    std::string why;
    for (;;) {
      const auto outcome = reader_.Next(line);
      if (outcome == trace::LineReader::Outcome::kEnd) {
        ended_ = true;
        return std::nullopt;
      }
      if (outcome == trace::LineReader::Outcome::kTooLong) {
        why = "longer than " + std::to_string(trace::kMaxLineBytes) +
              " bytes, which no trace line is";
      } else if (std::optional<json> object = trace::ParseLine(line, why)) {
        auto row = RowOf(*object, reader_.number(), masks);
        if (auto* found = std::get_if<Row>(&row)) {
          ++rows_;
          return std::move(*found);
        }
        why = std::get<std::string>(row);
      } else if (why.empty()) {
        continue;  // a blank line
      }
      error = path_ + ": " + trace::LineLabel(reader_.number()) + why;
      ended_ = true;
      return std::nullopt;
    }
  }

 private:
  std::string name_;
  std::string path_;
  trace::LineReader reader_;
  bool ended_ = false;
  std::size_t rows_ = 0;
};

// The calls of one process in each trace: the n-th process of a program in
// A goes with the n-th process of that program in B.
struct ProcessPair {
  std::deque<Row> a;
  std::deque<Row> b;
};

struct Counts {
  std::size_t same = 0;
  std::size_t different = 0;
  std::size_t only_a = 0;
  std::size_t only_b = 0;
};

std::string Who(const Row& row) {
  std::string who;
  if (row.pid) who = "pid " + std::to_string(*row.pid);
  if (!row.program.empty()) who += (who.empty() ? "" : " ") + row.program;
  return who;
}

std::string Called(const Row& row) {
  return row.key.empty() ? std::string("a row") : row.key;
}

class Differ {
 public:
  Differ(const DiffRequest& request, const System& system)
      : json_(request.format == trace::Format::kJson), system_(system) {}

  ProcessPair& PairFor(bool side_a, const Row& row) {
    auto& processes = side_a ? processes_a_ : processes_b_;
    auto& ordinals = side_a ? ordinals_a_ : ordinals_b_;
    const auto found = processes.find(row.pid);
    std::size_t index = 0;
    if (found != processes.end()) {
      index = found->second;
    } else {
      const std::size_t ordinal = ordinals[row.program]++;
      const auto key = std::make_pair(row.program, ordinal);
      const auto pair = pair_index_.find(key);
      if (pair == pair_index_.end()) {
        index = pairs_.size();
        pairs_.push_back(std::make_unique<ProcessPair>());
        pair_index_.emplace(key, index);
      } else {
        index = pair->second;
      }
      processes.emplace(row.pid, index);
    }
    return *pairs_[index];
  }

  void Add(bool side_a, Row row, bool a_ended, bool b_ended) {
    ProcessPair& pair = PairFor(side_a, row);
    (side_a ? pair.a : pair.b).push_back(std::move(row));
    Resolve(pair, a_ended, b_ended);
  }

  void Finish() {
    for (const auto& pair : pairs_) Resolve(*pair, true, true);
  }

  const Counts& counts() const { return counts_; }

 private:
  void Resolve(ProcessPair& pair, bool a_ended, bool b_ended) {
    for (;;) {
      if (pair.a.empty() || pair.b.empty()) {
        std::deque<Row>& waiting = pair.a.empty() ? pair.b : pair.a;
        const bool is_a = !pair.a.empty();
        const bool other_ended = is_a ? b_ended : a_ended;
        while (!waiting.empty() &&
               (other_ended || waiting.size() > kMaxWaiting)) {
          OnlyIn(is_a, waiting.front());
          waiting.pop_front();
        }
        return;
      }
      if (pair.a.front().key == pair.b.front().key) {
        Compare(pair.a.front(), pair.b.front());
        pair.a.pop_front();
        pair.b.pop_front();
        continue;
      }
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
    const std::size_t n = std::min(pair.a.size(), kDiffWindow);
    const std::size_t m = std::min(pair.b.size(), kDiffWindow);
    std::vector<std::uint16_t> common((n + 1) * (m + 1), 0);
    const auto at = [&](std::size_t i, std::size_t j) -> std::uint16_t& {
      return common[i * (m + 1) + j];
    };
    for (std::size_t i = n; i-- > 0;) {
      for (std::size_t j = m; j-- > 0;) {
        at(i, j) = pair.a[i].key == pair.b[j].key
                       ? static_cast<std::uint16_t>(at(i + 1, j + 1) + 1)
                       : std::max(at(i + 1, j), at(i, j + 1));
      }
    }
    if (at(0, 0) == 0) {
      Compare(pair.a.front(), pair.b.front());
      pair.a.pop_front();
      pair.b.pop_front();
      return;
    }
    std::size_t i = 0;
    std::size_t j = 0;
    while (pair.a[i].key != pair.b[j].key || at(i, j) != at(i + 1, j + 1) + 1) {
      if (at(i + 1, j) >= at(i, j + 1)) {
        ++i;
      } else {
        ++j;
      }
    }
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
      std::string out;
      {
        trace::JsonObject object(out);
        object.String("only", side_a ? "a" : "b");
        object.Number("line", static_cast<std::int64_t>(row.line));
        object.String("function", row.key);
        if (row.pid) object.Number("pid", *row.pid);
        object.String("program", row.program);
      }
      system_.out(out + "\n");
      return;
    }
    std::string who = Who(row);
    system_.out(std::string(side) + " " + trace::LineLabel(row.line) +
                Called(row) + " only in " + side +
                (who.empty() ? "" : "  (" + who + ")") + "\n");
  }

  void Compare(const Row& a, const Row& b) {
    std::unordered_map<std::string_view, const Leaf*> in_b;
    in_b.reserve(b.leaves.size());
    for (const Leaf& leaf : b.leaves) in_b.emplace(leaf.path, &leaf);
    std::vector<std::pair<const Leaf*, const Leaf*>> differences;
    for (const Leaf& left : a.leaves) {
      const auto found = in_b.find(left.path);
      const Leaf* right = found == in_b.end() ? nullptr : found->second;
      if (right != nullptr) in_b.erase(found);
      if (left.masked ||
          (right != nullptr && right->compared == left.compared)) {
        continue;
      }
      differences.emplace_back(&left, right);
    }
    // What only B has, in B's order.
    for (const Leaf& right : b.leaves) {
      if (!right.masked && in_b.contains(right.path)) {
        differences.emplace_back(nullptr, &right);
      }
    }
    if (differences.empty()) {
      ++counts_.same;
      return;
    }
    ++counts_.different;
    system_.out(json_ ? DifferencesAsJson(a, b, differences)
                      : DifferencesAsText(a, b, differences));
  }

  static std::string DifferencesAsText(
      const Row& a, const Row& b,
      const std::vector<std::pair<const Leaf*, const Leaf*>>& differences) {
    std::string out = "A line " + std::to_string(a.line) + ", B line " +
                      std::to_string(b.line) + ": " + Called(a);
    if (a.key != b.key) out += " / " + Called(b);
    const std::string who_a = Who(a);
    const std::string who_b = Who(b);
    if (!who_a.empty() || !who_b.empty()) {
      out += "  (" + who_a + (who_a == who_b ? "" : " / " + who_b) + ")";
    }
    out += "\n";
    for (const auto& [left, right] : differences) {
      out += "    " + (left != nullptr ? left->path : right->path) + "\n";
      out += "      A: " + (left != nullptr ? Shown(*left) : "(none)") + "\n";
      out += "      B: " + (right != nullptr ? Shown(*right) : "(none)") + "\n";
    }
    return out;
  }

  static std::string DifferencesAsJson(
      const Row& a, const Row& b,
      const std::vector<std::pair<const Leaf*, const Leaf*>>& differences) {
    std::string out;
    {
      trace::JsonObject object(out);
      for (const auto& [side, row] : {std::pair{"a", &a}, std::pair{"b", &b}}) {
        trace::JsonObject where(object.Key(side));
        where.Number("line", static_cast<std::int64_t>(row->line));
        where.String("function", row->key);
        if (row->pid) where.Number("pid", *row->pid);
        where.String("program", row->program);
      }
      std::string& list = object.Key("differences");
      list += '[';
      bool first = true;
      for (const auto& [left, right] : differences) {
        if (!first) list += ',';
        first = false;
        trace::JsonObject entry(list);
        entry.String("field", left != nullptr ? left->path : right->path);
        entry.Key("a") += left != nullptr ? AsJson(*left) : "null";
        entry.Key("b") += right != nullptr ? AsJson(*right) : "null";
      }
      list += ']';
    }
    return out + "\n";
  }

  bool json_;
  const System& system_;
  std::vector<std::unique_ptr<ProcessPair>> pairs_;
  std::map<std::pair<std::string, std::size_t>, std::size_t> pair_index_;
  std::map<std::optional<std::int64_t>, std::size_t> processes_a_;
  std::map<std::optional<std::int64_t>, std::size_t> processes_b_;
  std::map<std::string, std::size_t> ordinals_a_;
  std::map<std::string, std::size_t> ordinals_b_;
  Counts counts_;
};

std::string Plural(std::size_t count, std::string_view one,
                   std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

}  // namespace

std::vector<std::string> DefaultMasks() {
  return {"start", "ms", "pid", "tid", "seq", "program", "trace", "issueTime"};
}

// Reading both traces and pairing their processes' calls, step by step.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
int Diff(const DiffRequest& request, const System& system) {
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
      if (!error.empty()) {
        system.err("quabel diff: " + error + "\n");
        return kExitUsage;
      }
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
