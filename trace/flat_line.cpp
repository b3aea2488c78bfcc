#include "trace/flat_line.h"

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>

#include "platform/gb2312.h"
#include "trace/json_writer.h"
#include "trace/trace_reader.h"

namespace trace {
namespace {

using nlohmann::json;

// What a member means to the reader beyond its value.
enum class Role : std::uint8_t {
  kNone,
  kHex,   // a text object's bytes
  kText,  // a text object's decoded text, left out once the bytes are known
  kPid,   // the top level's pid, program, function and sim
  kProgram,
  kFunction,
  kSim,
};

Role RoleOf(std::string_view name, bool top) {
  if (name == "hex") return Role::kHex;
  if (name == "text") return Role::kText;
  if (!top) return Role::kNone;
  if (name == "pid") return Role::kPid;
  if (name == "program") return Role::kProgram;
  if (name == "function") return Role::kFunction;
  if (name == "sim") return Role::kSim;
  return Role::kNone;
}

// An object or array being read.
struct Frame {
  bool array = false;
  bool masked = false;         // everything in it is left out
  std::size_t path_size = 0;   // of the container's own path
  std::size_t next_index = 0;  // an array's next element
  // An object's member being read.
  Role role = Role::kNone;
  bool member_masked = false;
  std::size_t member_first_value = 0;
  // The bytes of the last "hex" member, when it is hexadecimal bytes.
  bool has_bytes = false;
  std::uint32_t bytes_begin = 0;
  std::uint32_t bytes_size = 0;
};

// Values of a text object's "hex" and "text" members, to leave out once
// the object turns out to be a text.
struct Folded {
  std::size_t depth = 0;
  std::size_t begin = 0;
  std::size_t end = 0;
};

enum class Member : std::uint8_t { kAbsent, kGood, kBad };

// nlohmann's SAX interface: one call per value as the lexer meets it. The
// whole line is read even once something is wrong with it, so a line that
// is no JSON at all is always called that.
class Flattener {
 public:
  Flattener(std::span<const std::string> masks, FlatLine& flat)
      : masks_(masks), flat_(flat) {
    // Room for a call's depth and its longest path, allocated once.
    frames_.reserve(8);
    folded_.reserve(8);
    path_.reserve(64);
  }

  // NOLINTBEGIN(readability-identifier-naming): the names nlohmann calls.
  bool null() { return Scalar("null", FlatKind::kOther); }
  bool boolean(bool value) {
    return Scalar(value ? "true" : "false", FlatKind::kOther);
  }
  bool number_integer(json::number_integer_t value) {
    if (TopRole() == Role::kPid) Pid(value);
    return Number(value);
  }
  bool number_unsigned(json::number_unsigned_t value) {
    if (TopRole() == Role::kPid) Pid(static_cast<std::int64_t>(value));
    return Number(value);
  }
  bool number_float(json::number_float_t value, const std::string& /*text*/) {
    // As a document would write it, so 1.50 and 1.5 are the same value;
    // not written at all where it is masked (every call's "ms").
    if (ignored_ || !started_ || NextMasked())
      return Scalar({}, FlatKind::kOther);
    return Scalar(json(value).dump(), FlatKind::kOther);
  }
  bool string(std::string& value) {
    if (ignored_) return true;
    if (!frames_.empty() && !frames_.back().array) {
      Frame& frame = frames_.back();
      switch (frame.role) {
        case Role::kHex:
          HexBytes(frame, value);
          break;
        case Role::kProgram:
          program_ = Member::kGood;
          flat_.program = value;
          break;
        case Role::kFunction:
          function_ = value;
          break;
        case Role::kSim:
          sim_ = value;
          break;
        default:
          break;
      }
    }
    return Scalar(value, FlatKind::kString);
  }
  static bool binary(json::binary_t& /*value*/) { return true; }  // not text

  bool start_object(std::size_t /*size*/) {
    if (frames_.empty() && !started_) {
      started_ = true;
      frames_.push_back({});
      return true;
    }
    return Open(false);
  }
  bool key(std::string& name) {
    if (ignored_) return true;
    Frame& frame = frames_.back();
    frame.role = RoleOf(name, frames_.size() == 1);
    frame.member_masked = frame.masked || Masked(name);
    frame.member_first_value = flat_.values.size();
    path_.resize(frame.path_size);
    if (!path_.empty()) path_ += '.';
    path_ += name;
    switch (frame.role) {
      case Role::kHex:
        frame.has_bytes = false;
        break;
      case Role::kPid:
        pid_ = Member::kBad;
        break;
      case Role::kProgram:
        program_ = Member::kBad;
        break;
      case Role::kFunction:
        function_.reset();
        break;
      case Role::kSim:
        sim_.reset();
        break;
      default:
        break;
    }
    return true;
  }
  bool end_object() {
    if (ignored_) return true;
    const Frame frame = frames_.back();
    const std::size_t depth = frames_.size();
    frames_.pop_back();
    // Its "hex" and "text" members' values, last first.
    while (!folded_.empty() && folded_.back().depth == depth) {
      if (frame.has_bytes) {
        const Folded& range = folded_.back();
        flat_.values.erase(
            flat_.values.begin() + static_cast<std::ptrdiff_t>(range.begin),
            flat_.values.begin() + static_cast<std::ptrdiff_t>(range.end));
      }
      folded_.pop_back();
    }
    if (frame.has_bytes && !frame.masked) {
      path_.resize(frame.path_size);
      Store({frame.bytes_begin, frame.bytes_size}, FlatKind::kText);
    }
    MemberDone();
    return true;
  }
  bool start_array(std::size_t /*size*/) { return Open(true); }
  bool end_array() {
    if (ignored_) return true;
    frames_.pop_back();
    MemberDone();
    return true;
  }
  static bool parse_error(std::size_t /*position*/,
                          const std::string& /*token*/,
                          const nlohmann::detail::exception& /*error*/) {
    return false;
  }
  // NOLINTEND(readability-identifier-naming)

  // Why the line, read whole, is refused; empty for a good one.
  std::string Finish() {
    if (ignored_) return "not a JSON object";
    if (pid_ == Member::kBad) return "pid is not an integer";
    if (program_ == Member::kBad) return "program is not a string";
    if (too_many_) {
      return "more than " + std::to_string(kMaxFlatValues) +
             " values, which no call has";
    }
    if (too_large_) {
      return "more than " + std::to_string(kMaxFlatBytes) +
             " bytes of values and their names, which no call has";
    }
    if (function_) {
      flat_.key = std::move(*function_);
    } else if (sim_) {
      flat_.key = "sim " + *sim_;
    }
    return {};
  }

 private:
  // Where a value stands: held whole, or a range of `held` already.
  struct Held {
    std::uint32_t begin = 0;
    std::uint32_t size = 0;
  };

  Role TopRole() const {
    return frames_.size() == 1 ? frames_.back().role : Role::kNone;
  }

  bool Masked(std::string_view name) const {
    return std::ranges::any_of(
        masks_, [name](const std::string& mask) { return mask == name; });
  }

  void Pid(std::int64_t value) {
    pid_ = Member::kGood;
    flat_.pid = value;
  }

  // Whether the value about to be read will be left out.
  bool NextMasked() const {
    const Frame& frame = frames_.back();
    return frame.array ? frame.masked : frame.member_masked;
  }

  // Whether the value about to be read is left out; an array's element
  // gets its path.
  bool BeginValue() {
    Frame& frame = frames_.back();
    if (!frame.array) return frame.member_masked;
    path_.resize(frame.path_size);
    path_ += '[';
    path_ += std::to_string(frame.next_index++);
    path_ += ']';
    return frame.masked;
  }

  bool Open(bool array) {
    if (!started_) {
      // A line whose first value is no object: read on, hold nothing.
      started_ = true;
      ignored_ = true;
    }
    if (ignored_) return true;
    const bool masked = BeginValue();
    Frame frame;
    frame.array = array;
    frame.masked = masked;
    frame.path_size = path_.size();
    frames_.push_back(frame);
    return true;
  }

  // After a member's value or an array's element.
  void MemberDone() {
    if (frames_.empty() || frames_.back().array) return;
    const Frame& frame = frames_.back();
    if (frame.role == Role::kHex || frame.role == Role::kText) {
      folded_.push_back(
          {frames_.size(), frame.member_first_value, flat_.values.size()});
    }
  }

  template <typename Integer>
  bool Number(Integer value) {
    char digits[24];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), value);
    return Scalar(std::string_view(digits, end.ptr), FlatKind::kOther);
  }

  void HexBytes(Frame& frame, std::string_view hex) {
    if (hex.size() % 2 != 0 ||
        flat_.held.size() + hex.size() / 2 > kMaxFlatBytes) {
      return;
    }
    const std::size_t begin = flat_.held.size();
    if (!AppendBytesFromHex(hex, flat_.held)) return;
    frame.has_bytes = true;
    frame.bytes_begin = static_cast<std::uint32_t>(begin);
    frame.bytes_size = static_cast<std::uint32_t>(flat_.held.size() - begin);
  }

  bool Scalar(std::string_view value, FlatKind kind) {
    if (!started_) {
      started_ = true;
      ignored_ = true;
    }
    if (ignored_) return true;
    const bool masked = BeginValue();
    if (++count_ > kMaxFlatValues) too_many_ = true;
    if (!masked && !too_many_) {
      if (flat_.held.size() + value.size() > kMaxFlatBytes) {
        too_large_ = true;
      } else {
        const auto begin = static_cast<std::uint32_t>(flat_.held.size());
        flat_.held += value;
        Store({begin, static_cast<std::uint32_t>(value.size())}, kind);
      }
    }
    MemberDone();
    return true;
  }

  // Adds the value at `path_`.
  void Store(Held value, FlatKind kind) {
    if (flat_.held.size() + path_.size() > kMaxFlatBytes) {
      too_large_ = true;
      return;
    }
    FlatValue flat;
    flat.path_begin = static_cast<std::uint32_t>(flat_.held.size());
    flat.path_size = static_cast<std::uint32_t>(path_.size());
    flat.value_begin = value.begin;
    flat.value_size = value.size;
    flat.kind = kind;
    flat_.held += path_;
    flat_.values.push_back(flat);
  }

  std::span<const std::string> masks_;
  FlatLine& flat_;
  std::vector<Frame> frames_;
  std::vector<Folded> folded_;
  std::string path_;
  bool started_ = false;
  bool ignored_ = false;  // the line is no object
  std::size_t count_ = 0;
  bool too_many_ = false;
  bool too_large_ = false;
  Member pid_ = Member::kAbsent;
  Member program_ = Member::kAbsent;
  std::optional<std::string> function_;
  std::optional<std::string> sim_;
};

}  // namespace

std::string FlatLine::Json(const FlatValue& value) const {
  const std::string_view bytes = Value(value);
  switch (value.kind) {
    case FlatKind::kText: {
      std::string out;
      {
        JsonObject object(out);
        object.String("text", platform::DecodeGb2312(bytes));
        object.String("hex", CompactHex(bytes));
      }
      return out;
    }
    case FlatKind::kString:
      return json(std::string(bytes))
          .dump(-1, ' ', false, json::error_handler_t::replace);
    case FlatKind::kOther:
      break;
  }
  return std::string(bytes);
}

FlatOutcome FlattenLine(std::string_view line,
                        std::span<const std::string> masks, FlatLine& flat,
                        std::string& error) {
  error.clear();
  flat.pid.reset();
  flat.program.clear();
  flat.key.clear();
  flat.values.clear();
  flat.held.clear();
  if (line.find_first_not_of(" \t") == std::string_view::npos) {
    return FlatOutcome::kBlank;
  }
  // Paths and values together come to about the line's length.
  flat.held.reserve(line.size());
  flat.values.reserve(32);
  Flattener flattener(masks, flat);
  if (!json::sax_parse(line, &flattener)) {
    error = "not JSON";
    return FlatOutcome::kError;
  }
  error = flattener.Finish();
  return error.empty() ? FlatOutcome::kLine : FlatOutcome::kError;
}

}  // namespace trace
