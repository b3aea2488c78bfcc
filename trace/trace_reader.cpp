/*
 * Turns the bytes of a saved trace into checked RecordedCall values. LineReader cuts the stream
 * into lines of bounded length; ForEachObject parses each line with ParseLine and hands the object
 * to its callback; ReadCall checks one such object against the description of the function it
 * names. The checking helpers return either a value or a Refusal whose message names the member,
 * and ReadCall passes that message on as a plain string. Whether a row is a call at all is settled
 * first, then its function, then the values that function needs.
 */
#include "trace/trace_reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <utility>

namespace trace {
namespace {

using nlohmann::json;

// Each byte's value as a hexadecimal digit, -1 for none: a trace's texts
// are mostly hexadecimal, read a digit at a time.
constexpr std::array<std::int8_t, 256> kHexValues = [] {
  std::array<std::int8_t, 256> values{};
  // The array starts as zeros, and a zero left in place would read as the digit 0, so the fill has
  // to come before the digits are set.
  values.fill(-1);
  for (int i = 0; i < 10; ++i) values['0' + i] = static_cast<std::int8_t>(i);
  for (int i = 0; i < 6; ++i) {
    values['A' + i] = static_cast<std::int8_t>(10 + i);
    values['a' + i] = static_cast<std::int8_t>(10 + i);
  }
  return values;
}();

// A plain char may be signed, and a byte from 0x80 up would then index below the table; the cast
// keeps the index within 0 to 255.
int HexValue(char c) { return kHexValues[static_cast<unsigned char>(c)]; }

constexpr std::string_view kControl = "a control";
// `quabel watch --json` tells the encoder's state between the calls.
constexpr std::string_view kEncoderState = "the encoder's state";

// Why a member is not what a call needs, in one phrase.
struct Refusal {
  std::string message;
};

// The pointer refers into `object`, so it is good only while that object lives unchanged. A member
// holding JSON null is still found; nullptr means the name is absent.
const json* Member(const json& object, std::string_view name) {
  const auto found = object.find(name);
  return found == object.end() ? nullptr : &*found;
}

std::optional<std::int32_t> Int32(const json& value) {
  // Unsigned values are tested first because is_number_integer is true for them too: read as a
  // signed 64-bit number, 18446744073709551615 would turn into -1 and pass the range check. A
  // number stored as floating point, such as 1.0, gets no value.
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    return static_cast<std::int32_t>(number);
  }
  if (!value.is_number_integer()) return std::nullopt;
  const auto number = value.get<std::int64_t>();
  if (number < std::numeric_limits<std::int32_t>::min() ||
      number > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(number);
}

// The bytes of the text `value` ({"text": ..., "hex": ...}), at most
// `max_bytes` of them.
std::variant<std::string, Refusal> TextOf(const json& value,
                                          const std::string& what,
                                          std::size_t max_bytes) {
  if (!value.is_object()) return Refusal{what + " is not a text object"};
  const json* hex = Member(value, "hex");
  if (hex == nullptr || !hex->is_string()) {
    return Refusal{what + ".hex is missing or not a string"};
  }
  // The readable text is optional and only its type is checked; the bytes returned come from `hex`
  // alone.
  const json* text = Member(value, "text");
  if (text != nullptr && !text->is_string()) {
    return Refusal{what + ".text is not a string"};
  }
  const auto& digits = hex->get_ref<const std::string&>();
  // Measured before decoding, so an oversized text is refused without building its bytes. With a
  // limit of 4 bytes, 8 digits go on to be decoded and 10 are refused as 5 bytes.
  if (digits.size() > 2 * max_bytes) {
    return Refusal{what + " holds " + std::to_string(digits.size() / 2) +
                   " bytes, more than its " + std::to_string(max_bytes)};
  }
  std::optional<std::string> bytes = BytesFromHex(digits);
  if (!bytes) return Refusal{what + ".hex is not hexadecimal bytes"};
  return std::move(*bytes);
}

// Three results to tell apart: `absent` when the member is missing, its value when it is a
// boolean, and no value when it has another type. Callers must test the optional itself before the
// flag in it, since a false flag is still a value.
std::optional<bool> FlagOf(const json& object, std::string_view name,
                           bool absent) {
  const json* flag = Member(object, name);
  if (flag == nullptr) return absent;
  if (!flag->is_boolean()) return std::nullopt;
  return flag->get<bool>();
}

std::variant<RecordedOutput, Refusal> OutputOf(const json& value,
                                               const std::string& what,
                                               const quabel::Argument& output) {
  // The limit is the whole buffer, not one less, because an unterminated text may fill it. For a
  // buffer of 8, 8 bytes pass here, but the check further down accepts them only if `terminated`
  // is false; 7 bytes pass either way.
  auto bytes = TextOf(value, what, output.size);
  if (auto* refusal = std::get_if<Refusal>(&bytes)) return std::move(*refusal);
  RecordedOutput recorded;
  recorded.bytes = std::move(std::get<std::string>(bytes));
  const std::optional<bool> terminated = FlagOf(value, "terminated", true);
  const std::optional<bool> overran = FlagOf(value, "overran", false);
  if (!terminated) return Refusal{what + ".terminated is not true or false"};
  if (!overran) return Refusal{what + ".overran is not true or false"};
  recorded.terminated = *terminated;
  recorded.overran = *overran;
  // A text that ended within its buffer left room for its NUL.
  if (recorded.terminated && output.kind == quabel::ArgumentKind::kBuffer &&
      recorded.bytes.size() >= output.size) {
    return Refusal{what + " is as long as its buffer and still terminated"};
  }
  return recorded;
}

std::variant<cardlib::CallInput, Refusal> InputOf(
    const json& value, const std::string& what,
    const quabel::Argument& argument) {
  if (argument.kind == quabel::ArgumentKind::kNumber) {
    const std::optional<std::int32_t> number = Int32(value);
    if (!number) return Refusal{what + " is not a 32-bit integer"};
    return *number;
  }
  // What the call layer can pass: a text of a buffer's length at most, and
  // no NUL, which would end it early.
  auto bytes = TextOf(value, what, QUABEL_TEXT_BUFFER_SIZE - 1);
  if (auto* refusal = std::get_if<Refusal>(&bytes)) return std::move(*refusal);
  auto& text = std::get<std::string>(bytes);
  if (text.find('\0') != std::string::npos) {
    return Refusal{what + " holds a NUL byte, which no text passes"};
  }
  return cardlib::LibraryText::FromLibrary(std::move(text));
}

// Why the row records no call into the library; empty for a call.
std::variant<std::string, Refusal> SkipReason(const json& object) {
  // The presence of `sim` is enough, whatever its value, and it is decided before the flags below
  // are looked at.
  if (Member(object, "sim") != nullptr) return std::string(kControl);
  // An `encoder` member marks a state row only when no function is named; a row with both goes on
  // to be treated as a call.
  if (Member(object, "encoder") != nullptr &&
      Member(object, "function") == nullptr) {
    return std::string(kEncoderState);
  }
  // All three flags are checked for type before one is acted on, so a malformed `called` refuses
  // the row even where `control` would have skipped it.
  const std::optional<bool> control = FlagOf(object, "control", false);
  const std::optional<bool> forwarded = FlagOf(object, "forwarded", true);
  const std::optional<bool> called = FlagOf(object, "called", true);
  if (!control) return Refusal{"control is not true or false"};
  if (!forwarded) return Refusal{"forwarded is not true or false"};
  if (!called) return Refusal{"called is not true or false"};
  if (*control) return std::string(kControl);
  if (!*forwarded) return std::string("not forwarded by the spy");
  if (!*called) return std::string("not called when recorded");
  return std::string();
}

// Every member of a recorded call checked in turn against its function.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
std::variant<RecordedCall, Refusal> CallOf(const json& object) {
  RecordedCall call;
  auto skipped = SkipReason(object);
  if (auto* refusal = std::get_if<Refusal>(&skipped)) {
    return std::move(*refusal);
  }
  call.skipped = std::move(std::get<std::string>(skipped));
  // Read before the early returns below, so skipped rows keep their pid too.
  if (const json* pid = Member(object, "pid")) {
    if (!pid->is_number_integer()) return Refusal{"pid is not an integer"};
    call.pid = pid->get<std::int64_t>();
  }
  // Decided by comparing the reason's text with the two constants, so SkipReason has to return
  // exactly those for control rows. The other reasons leave `control` false, and such rows must
  // still name a known function.
  call.control = call.skipped == kControl || call.skipped == kEncoderState;
  // `function` still has its default here and says nothing about the row.
  if (call.control) return call;

  const json* name = Member(object, "function");
  if (name == nullptr || !name->is_string()) {
    return Refusal{"function is missing or not a string"};
  }
  const auto& function_name = name->get_ref<const std::string&>();
  const std::optional<quabel::FunctionId> id =
      quabel::FindFunction(function_name);
  if (!id) {
    // The name comes from the trace and may be nearly as long as a line, so the message quotes its
    // first 64 bytes at most.
    return Refusal{"function '" + function_name.substr(0, 64) +
                   "' is none of the library's functions"};
  }
  call.function = *id;
  // Such a row keeps its function, but its status, inputs and outputs stay unread, which leaves
  // both lists empty.
  if (!call.skipped.empty()) return call;

  const json* args = Member(object, "args");
  const json* outputs = Member(object, "outputs");
  if (args == nullptr || !args->is_object()) {
    return Refusal{"args is missing or not an object"};
  }
  if (outputs == nullptr || !outputs->is_object()) {
    return Refusal{"outputs is missing or not an object"};
  }
  const json* status = Member(object, "status");
  if (status == nullptr) return Refusal{"status is missing"};
  const std::optional<std::int32_t> status_number = Int32(*status);
  if (!status_number) return Refusal{"status is not a 32-bit integer"};
  call.status = *status_number;

  // Driven by the description, not by the JSON, so the order of members in the trace does not
  // matter and extra ones are ignored. Both lists come out in the order RecordOf later walks them.
  for (const quabel::Argument& argument : quabel::Describe(*id).arguments) {
    const std::string argument_name(argument.name);
    const json* holder = argument.input() ? args : outputs;
    const std::string what =
        (argument.input() ? "args." : "outputs.") + argument_name;
    const json* value = Member(*holder, argument_name);
    if (value == nullptr) return Refusal{what + " is missing"};
    if (argument.input()) {
      auto input = InputOf(*value, what, argument);
      if (auto* refusal = std::get_if<Refusal>(&input)) {
        return std::move(*refusal);
      }
      call.inputs.push_back(std::move(std::get<cardlib::CallInput>(input)));
    } else {
      auto output = OutputOf(*value, what, argument);
      if (auto* refusal = std::get_if<Refusal>(&output)) {
        return std::move(*refusal);
      }
      call.outputs.push_back(std::move(std::get<RecordedOutput>(output)));
    }
  }
  return call;
}

}  // namespace

// Overwrites the block from its start, so it may be called only once everything in it has been
// taken, that is when next_ equals end_.
bool LineReader::Fill() {
  constexpr std::size_t kBlockBytes = std::size_t{64} << 10;
  if (block_.empty()) block_.resize(kBlockBytes);
  // Works on the stream's buffer directly, which leaves the stream's own state flags as they are:
  // the end shows in the return value only.
  std::streambuf* const buffer = in_.rdbuf();
  next_ = 0;
  end_ = 0;
  std::streamsize ready = buffer->in_avail();
  // Zero and the negative result both lead to the blocking read: neither proves the end, which
  // only sbumpc's eof does.
  if (ready <= 0) {
    // Nothing buffered: wait for one byte, which fills the stream's buffer
    // with whatever has come.
    const auto c = buffer->sbumpc();
    if (std::streambuf::traits_type::eq_int_type(
            c, std::streambuf::traits_type::eof())) {
      return false;
    }
    block_[end_++] = std::streambuf::traits_type::to_char_type(c);
    ready = buffer->in_avail();
  }
  if (ready > 0) {
    // Asks for no more than is known to be ready, so sgetn need not wait for the rest of a block.
    // After the single byte above, at most 65535 fit.
    const auto wanted = static_cast<std::streamsize>(
        std::min(block_.size() - end_, static_cast<std::size_t>(ready)));
    end_ +=
        static_cast<std::size_t>(buffer->sgetn(block_.data() + end_, wanted));
  }
  return end_ > 0;
}

LineReader::Outcome LineReader::Next(std::string& line) {
  line.clear();
  if (stopped_) return Outcome::kEnd;
  bool read_any = false;
  for (;;) {
    // At the stream's end, a last line without a newline is still returned, while a stream with
    // nothing left gives kEnd. So "a\nb" has two lines and "a\n" has one.
    if (next_ == end_ && !Fill()) {
      if (!read_any) return Outcome::kEnd;
      break;
    }
    read_any = true;
    const char* const from = block_.data() + next_;
    const std::size_t ready = end_ - next_;
    const auto* const newline =
        static_cast<const char*>(std::memchr(from, '\n', ready));
    const std::size_t taken =
        newline != nullptr ? static_cast<std::size_t>(newline - from) : ready;
    // Checked before appending, so `line` never grows past the limit. A line of exactly 1048576
    // bytes passes; a '\r' at its end counts towards that.
    if (line.size() + taken > kMaxLineBytes) {
      // Counted although no line is returned, so that number() names the line at fault.
      ++number_;
      stopped_ = true;
      line.clear();
      return Outcome::kTooLong;
    }
    line.append(from, taken);
    next_ += taken;
    if (newline != nullptr) {
      ++next_;
      break;
    }
  }
  ++number_;
  // Done only once the line is whole, because the '\r' and the '\n' may arrive in different
  // blocks. One '\r' is removed, no more.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return Outcome::kLine;
}

std::string LineLabel(std::size_t line) {
  return "line " + std::to_string(line) + ": ";
}

std::optional<LineRefusal> ForEachObject(
    std::istream& in,
    const std::function<std::optional<std::string>(const json&, std::size_t)>&
        take) {
  LineReader reader(in);
  std::string line;
  std::string error;
  for (;;) {
    const LineReader::Outcome outcome = reader.Next(line);
    if (outcome == LineReader::Outcome::kEnd) return std::nullopt;
    if (outcome == LineReader::Outcome::kTooLong) {
      return LineRefusal{reader.number(), "longer than " +
                                              std::to_string(kMaxLineBytes) +
                                              " bytes, which no trace line is"};
    }
    const std::optional<json> object = ParseLine(line, error);
    if (!object) {
      // ParseLine gives no value for blank and for bad lines alike; only the empty `error` tells
      // them apart. The reader has counted the blank line, so later numbers still match the file.
      if (error.empty()) continue;  // a blank line
      return LineRefusal{reader.number(), error};
    }
    // Objects from earlier lines have already been taken when a later one is refused; nothing here
    // undoes them.
    if (std::optional<std::string> why = take(*object, reader.number())) {
      return LineRefusal{reader.number(), std::move(*why)};
    }
  }
}

std::optional<std::string> BytesFromHex(std::string_view hex) {
  std::string bytes;
  if (!AppendBytesFromHex(hex, bytes)) return std::nullopt;
  return bytes;
}

// Works in pairs: "41350A" appended to two bytes grows them to five, and 4 * 16 + 1 = 65 goes to
// index 2. A bad digit cuts `bytes` back to its old length, dropping the pairs already written.
// Empty input succeeds and adds nothing.
bool AppendBytesFromHex(std::string_view hex, std::string& bytes) {
  if (hex.size() % 2 != 0) return false;
  const std::size_t before = bytes.size();
  bytes.resize(before + hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int high = HexValue(hex[i]);
    const int low = HexValue(hex[i + 1]);
    if (high < 0 || low < 0) {
      bytes.resize(before);
      return false;
    }
    bytes[before + i / 2] = static_cast<char>(high * 16 + low);
  }
  return true;
}

std::optional<nlohmann::json> ParseLine(std::string_view line,
                                        std::string& error) {
  // Cleared first, since ForEachObject reuses one string for all lines and a leftover message
  // would make a blank line look like an error.
  error.clear();
  if (line.find_first_not_of(" \t") == std::string_view::npos) {
    return std::nullopt;
  }
  // The library's own checks, without its exceptions: a line that is not
  // JSON comes back discarded.
  json value = json::parse(line, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) {
    error = "not JSON";
    return std::nullopt;
  }
  if (!value.is_object()) {
    error = "not a JSON object";
    return std::nullopt;
  }
  return value;
}

std::variant<RecordedCall, std::string> ReadCall(const nlohmann::json& object,
                                                 std::size_t line) {
  auto call = CallOf(object);
  if (auto* refusal = std::get_if<Refusal>(&call)) {
    return std::move(refusal->message);
  }
  auto& recorded = std::get<RecordedCall>(call);
  // CallOf sees only the object, so the line number is added here, for skipped rows as well.
  recorded.line = line;
  // `recorded` is a reference into the variant, so without the move its strings and lists would be
  // copied.
  return std::move(recorded);
}

}  // namespace trace
