#include "desk/protocol.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace desk {
namespace {

constexpr std::string_view kMagic = "QDSK";
// A record's duration, thread and drop count, then its meaning, before its
// arguments.
constexpr std::size_t kRecordCounts = 3;
constexpr std::size_t kRecordHead = kRecordCounts + 1;

// A count of microseconds written in decimal, as a served call's start.
// Only the one way ServedMessage writes it: digits alone, no leading zero,
// so a checked message is the very bytes a watcher is shown.
std::optional<std::int64_t> Microseconds(const Value& value) {
  const std::string& digits = value.bytes;
  if (value.kind != Value::Kind::kText || digits.empty() ||
      digits.front() < '0' || digits.front() > '9' ||
      (digits.front() == '0' && digits.size() > 1)) {
    return std::nullopt;
  }
  std::int64_t count = 0;
  const char* end = value.bytes.data() + value.bytes.size();
  const auto [stop, error] = std::from_chars(value.bytes.data(), end, count);
  if (error != std::errc() || stop != end || count < 0) return std::nullopt;
  return count;
}

void PutU32(std::string& out, std::uint32_t value) {
  const char bytes[] = {static_cast<char>(value & 0xFFU),
                        static_cast<char>((value >> 8U) & 0xFFU),
                        static_cast<char>((value >> 16U) & 0xFFU),
                        static_cast<char>((value >> 24U) & 0xFFU)};
  out.append(bytes, sizeof bytes);
}

// The bytes PutValue writes for `value`.
std::size_t ValueSize(const Value& value) {
  switch (value.kind) {
    case Value::Kind::kNumber:
      return 1 + 4;
    case Value::Kind::kBuffer:
      return 1 + 4 + 4 + value.bytes.size();
    case Value::Kind::kText:
      return 1 + 4 + value.bytes.size();
    case Value::Kind::kNullText:
    case Value::Kind::kNullBuffer:
      break;
  }
  return 1;
}

void PutValue(std::string& out, const Value& value) {
  out += static_cast<char>(value.kind);
  switch (value.kind) {
    case Value::Kind::kNumber:
      PutU32(out, static_cast<std::uint32_t>(value.number));
      break;
    case Value::Kind::kBuffer:
      PutU32(out, value.capacity);
      [[fallthrough]];
    case Value::Kind::kText:
      PutU32(out, static_cast<std::uint32_t>(value.bytes.size()));
      out += value.bytes;
      break;
    case Value::Kind::kNullText:
    case Value::Kind::kNullBuffer:
      break;
  }
}

// Takes fields off the front of a payload; every take is bounded by what
// is left, and the first failure sticks.
class PayloadReader {
 public:
  explicit PayloadReader(std::string_view payload) : rest_(payload) {}

  std::optional<std::uint32_t> U32() {
    if (rest_.size() < 4) return Fail("truncated number");
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
      value = (value << 8U) | static_cast<unsigned char>(rest_[i]);
    }
    rest_.remove_prefix(4);
    return value;
  }
  std::optional<std::uint8_t> U8() {
    if (rest_.empty()) return Fail("truncated field");
    const auto value = static_cast<std::uint8_t>(rest_.front());
    rest_.remove_prefix(1);
    return value;
  }
  std::optional<std::string> Bytes(std::size_t count) {
    if (rest_.size() < count) return Fail("truncated text");
    std::string bytes(rest_.substr(0, count));
    rest_.remove_prefix(count);
    return bytes;
  }
  // Fails, keeping the first reason.
  std::nullopt_t Fail(std::string_view reason) {
    if (!failure_) failure_ = std::string(reason);
    return std::nullopt;
  }

  bool done() const { return rest_.empty(); }
  const std::optional<std::string>& failure() const { return failure_; }

 private:
  std::string_view rest_;
  std::optional<std::string> failure_;
};

bool HasControlCharacter(std::string_view text) {
  return std::ranges::any_of(text, [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

std::optional<std::string> SizedBytes(PayloadReader& in, std::size_t limit) {
  const std::optional<std::uint32_t> size = in.U32();
  if (!size) return std::nullopt;
  if (*size > limit) return in.Fail("text or buffer over its size limit");
  return in.Bytes(*size);
}

std::optional<Value> ReadValue(PayloadReader& in) {
  const std::optional<std::uint8_t> tag = in.U8();
  if (!tag) return std::nullopt;
  Value value;
  value.kind = static_cast<Value::Kind>(*tag);
  switch (value.kind) {
    case Value::Kind::kNumber: {
      const std::optional<std::uint32_t> number = in.U32();
      if (!number) return std::nullopt;
      value.number = static_cast<std::int32_t>(*number);
      return value;
    }
    case Value::Kind::kText: {
      std::optional<std::string> bytes = SizedBytes(in, kMaxValueBytes);
      if (!bytes) return std::nullopt;
      if (bytes->find('\0') != std::string::npos) {
        return in.Fail("NUL inside a text");
      }
      value.bytes = std::move(*bytes);
      return value;
    }
    case Value::Kind::kBuffer: {
      const std::optional<std::uint32_t> capacity = in.U32();
      if (!capacity) return std::nullopt;
      if (*capacity > kMaxValueBytes) return in.Fail("buffer too large");
      std::optional<std::string> bytes = SizedBytes(in, *capacity);
      if (!bytes) return std::nullopt;
      value.capacity = *capacity;
      value.bytes = std::move(*bytes);
      return value;
    }
    case Value::Kind::kNullText:
    case Value::Kind::kNullBuffer:
      return value;
  }
  return in.Fail("unknown value kind");
}

std::variant<Message, Malformed> ReadPayload(MessageKind kind,
                                             std::string_view payload) {
  PayloadReader in(payload);
  Message message;
  message.kind = kind;
  const std::optional<std::uint32_t> number = in.U32();
  const std::optional<std::uint8_t> name_size = in.U8();
  if (name_size && *name_size > kMaxNameBytes) in.Fail("name too long");
  std::optional<std::string> name;
  if (name_size && !in.failure()) name = in.Bytes(*name_size);
  if (name && HasControlCharacter(*name)) in.Fail("control character in name");
  const std::optional<std::uint8_t> count = in.U8();
  if (count && *count > kMaxValues) in.Fail("too many values");
  if (count && !in.failure()) message.values.reserve(*count);
  for (std::size_t i = 0; count && !in.failure() && i < *count; ++i) {
    std::optional<Value> value = ReadValue(in);
    if (value) message.values.push_back(std::move(*value));
  }
  if (!in.failure() && !in.done()) in.Fail("bytes after the last value");
  if (in.failure()) return Malformed{*in.failure()};
  message.number = static_cast<std::int32_t>(*number);
  message.name = std::move(*name);
  return message;
}

// Whether `value` may stand for the argument `argument` of a call.
bool FitsArgument(const quabel::Argument& argument, const Value& value) {
  if (argument.number()) return value.kind == Value::Kind::kNumber;
  if (argument.input()) {
    return value.kind == Value::Kind::kText ||
           value.kind == Value::Kind::kNullText;
  }
  return value.kind == Value::Kind::kNullBuffer ||
         (value.kind == Value::Kind::kBuffer &&
          value.capacity == argument.size);
}

}  // namespace

Value Value::Text(const char* text) {
  if (text == nullptr) return {Kind::kNullText, 0, {}, 0};
  return {Kind::kText, 0, text, 0};
}

std::string Encode(const Message& message) {
  // Measured first, so the frame is made in one piece.
  std::size_t payload_size = 4 + 1 + message.name.size() + 1;
  for (const Value& value : message.values) payload_size += ValueSize(value);

  std::string frame;
  frame.reserve(kHeaderSize + payload_size);
  frame += kMagic;
  frame += static_cast<char>(kProtocolVersion);
  frame += static_cast<char>(message.kind);
  frame.append(2, '\0');
  PutU32(frame, static_cast<std::uint32_t>(payload_size));
  PutU32(frame, static_cast<std::uint32_t>(message.number));
  frame += static_cast<char>(message.name.size());
  frame += message.name;
  frame += static_cast<char>(message.values.size());
  for (const Value& value : message.values) PutValue(frame, value);
  return frame;
}

FrameReader::Result FrameReader::Next() {
  if (pending_.size() < kHeaderSize) return NeedMore{};
  const std::string_view header(pending_.data(), kHeaderSize);
  if (!header.starts_with(kMagic)) {
    return Malformed{"not a desk frame"};
  }
  if (static_cast<std::uint8_t>(header[4]) != kProtocolVersion) {
    return Malformed{"protocol version " +
                     std::to_string(static_cast<std::uint8_t>(header[4]))};
  }
  const auto kind = static_cast<std::uint8_t>(header[5]);
  if (kind < static_cast<std::uint8_t>(MessageKind::kHello) ||
      kind > static_cast<std::uint8_t>(MessageKind::kEncoderState)) {
    return Malformed{"unknown message kind " + std::to_string(kind)};
  }
  if (header[6] != '\0' || header[7] != '\0') {
    return Malformed{"reserved header bytes set"};
  }
  PayloadReader length_reader(header.substr(8));
  // The header holds the four bytes, so a length is always there.
  const std::uint32_t length = length_reader.U32().value();
  if (length > kMaxPayload) {
    return Malformed{"frame of " + std::to_string(length) + " bytes"};
  }
  if (pending_.size() - kHeaderSize < length) return NeedMore{};
  auto message =
      ReadPayload(static_cast<MessageKind>(kind),
                  std::string_view(pending_).substr(kHeaderSize, length));
  if (auto* malformed = std::get_if<Malformed>(&message)) {
    return std::move(*malformed);
  }
  pending_.erase(0, kHeaderSize + length);
  return std::move(std::get<Message>(message));
}

std::variant<quabel::FunctionId, Malformed> CheckCall(const Message& message) {
  if (message.kind != MessageKind::kCall) return Malformed{"not a call"};
  const std::optional<quabel::FunctionId> id =
      quabel::FindFunction(message.name);
  if (!id) return Malformed{"no library function " + message.name};
  const quabel::Function& function = quabel::Describe(*id);
  if (message.values.size() != function.arguments.size()) {
    return Malformed{message.name + " with " +
                     std::to_string(message.values.size()) + " arguments"};
  }
  for (std::size_t i = 0; i < message.values.size(); ++i) {
    if (!FitsArgument(function.arguments[i], message.values[i])) {
      return Malformed{message.name + ": argument " +
                       std::string(function.arguments[i].name) +
                       " of the wrong kind or size"};
    }
  }
  return *id;
}

std::optional<Malformed> CheckCallReply(quabel::FunctionId function,
                                        const Message& reply) {
  if (reply.kind != MessageKind::kCallReply) return Malformed{"not a reply"};
  std::size_t output = 0;
  for (const quabel::Argument& argument :
       quabel::Describe(function).arguments) {
    if (argument.input()) continue;
    if (output >= reply.values.size() ||
        !FitsArgument(argument, reply.values[output])) {
      return Malformed{"output " + std::string(argument.name) +
                       " of the wrong kind or size"};
    }
    ++output;
  }
  if (output != reply.values.size()) return Malformed{"outputs left over"};
  return std::nullopt;
}

Message RecordMessage(const ForeignCall& call) {
  Message message{MessageKind::kRecord,
                  call.status,
                  std::string(quabel::Describe(call.function).name),
                  {Value::Number(static_cast<std::int32_t>(call.duration_us)),
                   Value::Number(static_cast<std::int32_t>(call.thread_id)),
                   Value::Number(static_cast<std::int32_t>(call.dropped)),
                   call.meaning ? Value::Text(call.meaning->c_str())
                                : Value::Text(nullptr)}};
  message.values.insert(message.values.end(), call.arguments.begin(),
                        call.arguments.end());
  return message;
}

std::variant<ForeignCall, Malformed> CheckRecord(const Message& message) {
  if (message.kind != MessageKind::kRecord) return Malformed{"not a record"};
  Message as_call = message;
  as_call.kind = MessageKind::kCall;
  if (message.values.size() < kRecordHead) {
    return Malformed{"a record without its counts"};
  }
  for (std::size_t i = 0; i < kRecordCounts; ++i) {
    if (message.values[i].kind != Value::Kind::kNumber ||
        message.values[i].number < 0) {
      return Malformed{"a record's counts of the wrong kind"};
    }
  }
  const Value& meaning = message.values[kRecordCounts];
  if ((meaning.kind != Value::Kind::kText &&
       meaning.kind != Value::Kind::kNullText) ||
      HasControlCharacter(meaning.bytes)) {
    return Malformed{"a record's meaning of the wrong kind"};
  }
  as_call.values.erase(as_call.values.begin(),
                       as_call.values.begin() + kRecordHead);
  auto checked = CheckCall(as_call);
  if (auto* malformed = std::get_if<Malformed>(&checked)) {
    return std::move(*malformed);
  }
  return ForeignCall{std::get<quabel::FunctionId>(checked),
                     message.number,
                     static_cast<std::uint32_t>(message.values[0].number),
                     static_cast<std::uint32_t>(message.values[1].number),
                     static_cast<std::uint32_t>(message.values[2].number),
                     std::move(as_call.values),
                     meaning.kind == Value::Kind::kText
                         ? std::optional<std::string>(meaning.bytes)
                         : std::nullopt};
}

std::optional<Message> ServedMessage(const WatchedCall& watched) {
  Message message = RecordMessage(watched.call);
  message.kind = MessageKind::kServed;
  const Value who[] = {
      Value::Number(watched.pid),
      Value::Number(watched.through_spy ? 1 : 0),
      Value::Text(std::to_string(watched.started_us).c_str()),
      Value::Text(watched.program.c_str()),
  };
  message.values.insert(message.values.begin() + kRecordHead, std::begin(who),
                        std::end(who));
  message.values.insert(message.values.end(), watched.outputs.begin(),
                        watched.outputs.end());
  if (message.values.size() > kMaxValues) return std::nullopt;
  for (const Value& value : message.values) {
    if (value.bytes.size() > kMaxValueBytes) return std::nullopt;
  }
  if (Encode(message).size() > kHeaderSize + kMaxPayload) return std::nullopt;
  return message;
}

std::variant<WatchedCall, Malformed> CheckServed(const Message& message) {
  constexpr std::size_t kWho = 4;
  if (message.kind != MessageKind::kServed) return Malformed{"not a call"};
  const std::optional<quabel::FunctionId> id =
      quabel::FindFunction(message.name);
  if (!id) return Malformed{"no library function " + message.name};
  const std::size_t arguments = quabel::Describe(*id).arguments.size();
  if (message.values.size() < kRecordHead + kWho + arguments) {
    return Malformed{"a served call without its fields"};
  }
  const auto who = message.values.begin() + kRecordHead;
  const Value& pid = who[0];
  const Value& flags = who[1];
  const Value& started = who[2];
  const Value& program = who[3];
  const std::optional<std::int64_t> started_us = Microseconds(started);
  if (pid.kind != Value::Kind::kNumber || flags.kind != Value::Kind::kNumber ||
      flags.number < 0 || flags.number > 1 || !started_us ||
      program.kind != Value::Kind::kText ||
      program.bytes.size() > kMaxNameBytes) {
    return Malformed{"a served call's fields of the wrong kind"};
  }
  Message record{MessageKind::kRecord, message.number, message.name,
                 std::vector<Value>(message.values.begin(), who)};
  record.values.insert(record.values.end(), who + kWho,
                       who + kWho + static_cast<std::ptrdiff_t>(arguments));
  auto call = CheckRecord(record);
  if (auto* malformed = std::get_if<Malformed>(&call)) {
    return std::move(*malformed);
  }
  const Message reply{
      MessageKind::kCallReply,
      0,
      {},
      std::vector<Value>(who + kWho + static_cast<std::ptrdiff_t>(arguments),
                         message.values.end())};
  if (std::optional<Malformed> wrong = CheckCallReply(*id, reply)) {
    return std::move(*wrong);
  }
  return WatchedCall{pid.number,
                     program.bytes,
                     flags.number == 1,
                     *started_us,
                     std::move(std::get<ForeignCall>(call)),
                     reply.values};
}

Message EncoderStateMessage(const EncoderState& state) {
  Message message{
      MessageKind::kEncoderState,
      state.card_in_field,
      state.held ? std::string(quabel::Describe(state.held->function).name)
                 : std::string(),
      {Value::Number(state.slow_ms), Value::Number(state.no_answer ? 1 : 0),
       Value::Number(state.read_fails ? 1 : 0),
       Value::Number(static_cast<std::int32_t>(state.fail_next.size()))}};
  for (const auto& [function, status] : state.fail_next) {
    message.values.push_back(
        Value::Text(std::string(quabel::Describe(function).name).c_str()));
    message.values.push_back(Value::Number(status));
  }
  if (state.held) {
    message.values.push_back(Value::Number(state.held->pid));
    message.values.push_back(Value::Text(state.held->program.c_str()));
    message.values.push_back(
        Value::Text(std::to_string(state.held->started_us).c_str()));
    message.values.push_back(Value::Number(state.held->waited_ms));
  }
  return message;
}

std::variant<EncoderState, Malformed> CheckEncoderState(
    const Message& message) {
  constexpr std::size_t kFixed = 4;
  constexpr std::size_t kHeldFields = 4;
  if (message.kind != MessageKind::kEncoderState) {
    return Malformed{"not an encoder state"};
  }
  Malformed wrong{"an encoder state's fields of the wrong kind"};
  const std::vector<Value>& values = message.values;
  const auto is_number = [&](std::size_t i, std::int32_t low,
                             std::int32_t high) {
    return i < values.size() && values[i].kind == Value::Kind::kNumber &&
           values[i].number >= low && values[i].number <= high;
  };
  constexpr std::int32_t kMost = std::numeric_limits<std::int32_t>::max();
  if (!is_number(0, 0, kMost) || !is_number(1, 0, 1) || !is_number(2, 0, 1) ||
      !is_number(3, 0, static_cast<std::int32_t>(quabel::kFunctionCount)) ||
      message.number < -1) {
    return wrong;
  }
  EncoderState state;
  state.card_in_field = message.number;
  state.slow_ms = values[0].number;
  state.no_answer = values[1].number == 1;
  state.read_fails = values[2].number == 1;
  std::size_t at = kFixed;
  for (std::int32_t i = 0; i < values[3].number; ++i, at += 2) {
    if (at + 1 >= values.size() || values[at].kind != Value::Kind::kText ||
        values[at + 1].kind != Value::Kind::kNumber) {
      return wrong;
    }
    const std::optional<quabel::FunctionId> id =
        quabel::FindFunction(values[at].bytes);
    // Each function once, in the functions' order: the one way to send it.
    if (!id ||
        (!state.fail_next.empty() && state.fail_next.back().first >= *id)) {
      return wrong;
    }
    state.fail_next.emplace_back(*id, values[at + 1].number);
  }
  if (!message.name.empty()) {
    const std::optional<quabel::FunctionId> id =
        quabel::FindFunction(message.name);
    if (!id || values.size() != at + kHeldFields ||
        values[at].kind != Value::Kind::kNumber ||
        values[at + 1].kind != Value::Kind::kText ||
        values[at + 1].bytes.size() > kMaxNameBytes ||
        HasControlCharacter(values[at + 1].bytes) ||
        !Microseconds(values[at + 2]) || !is_number(at + 3, 0, kMost)) {
      return wrong;
    }
    state.held = HeldCall{values[at].number, values[at + 1].bytes, *id,
                          *Microseconds(values[at + 2]), values[at + 3].number};
    at += kHeldFields;
  }
  if (at != values.size()) return wrong;
  return state;
}

}  // namespace desk
