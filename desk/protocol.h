// The messages between the desk's host and the programs that join it.
// Everything that crosses is checked like outside input: a frame is a
// 12-byte header (magic, version, kind, length) and a payload of at most
// kMaxPayload bytes, and every field inside has a size limit. No sockets
// here: the bytes come from whoever reads them.
#ifndef DESK_PROTOCOL_H_
#define DESK_PROTOCOL_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "abi/quabel_calls.h"

namespace desk {

inline constexpr std::uint8_t kProtocolVersion = 1;
inline constexpr std::size_t kHeaderSize = 12;
inline constexpr std::size_t kMaxNameBytes = 64;
inline constexpr std::size_t kMaxValues = 32;
inline constexpr std::size_t kMaxValueBytes = 4096;
inline constexpr std::size_t kMaxPayload = 65536;

enum class MessageKind : std::uint8_t {
  kHello = 1,     // program -> host, first: its process id and name
  kWelcome,       // host -> program: the host's process id
  kCall,          // program -> host: one of the library's functions
  kCallReply,     // host -> program: its status and outputs
  kControl,       // program -> host: one of the simulator's controls
  kControlReply,  // host -> program: its result and outputs
  kRecord,        // spy -> host: a call into another library; no reply
  kWatch,         // monitor -> host: send me every call you serve
  kServed,        // host -> monitor: one call it served or a spy recorded
  kEncoderState,  // host -> monitor: the faults now, and a call they hold
};

// One argument or output as it crosses.
struct Value {
  enum class Kind : std::uint8_t {
    kNumber = 1,
    kText,        // bytes, no NUL among them
    kNullText,    // a null text pointer
    kBuffer,      // capacity, and its bytes (at most capacity)
    kNullBuffer,  // a null output pointer
  };
  Kind kind = Kind::kNumber;
  std::int32_t number = 0;
  std::string bytes;
  std::uint32_t capacity = 0;

  static Value Number(std::int32_t number) {
    return {Kind::kNumber, number, {}, 0};
  }
  static Value Text(const char* text);  // null gives kNullText
  static Value Buffer(std::uint32_t capacity, std::string bytes = {}) {
    return {Kind::kBuffer, 0, std::move(bytes), capacity};
  }
  static Value NullBuffer() { return {Kind::kNullBuffer, 0, {}, 0}; }

  friend bool operator==(const Value&, const Value&) = default;
};

struct Message {
  MessageKind kind = MessageKind::kHello;
  // Hello and Welcome: a process id; the replies: the status or result.
  std::int32_t number = 0;
  // Hello: the program's name; Call and Control: the function's name.
  std::string name;
  // Call and Control: the arguments; the replies: the outputs.
  std::vector<Value> values;

  friend bool operator==(const Message&, const Message&) = default;
};

// The whole frame of `message`; it must keep the limits above.
std::string Encode(const Message& message);

// Why a peer's bytes were refused, in a few words for the log.
struct Malformed {
  std::string reason;
};

// Reads frames from a stream of bytes, as they arrive in pieces. A header
// is judged as soon as it is complete, so an oversized frame is refused
// before its payload is waited for.
class FrameReader {
 public:
  struct NeedMore {};
  using Result = std::variant<NeedMore, Message, Malformed>;

  void Feed(std::string_view bytes) { pending_.append(bytes); }
  // The next whole message, or what is wrong; after Malformed the stream
  // is lost and nothing more should be read from it.
  Result Next();
  // Bytes fed and not yet taken by a message.
  std::size_t pending() const { return pending_.size(); }

 private:
  std::string pending_;
};

// The function a Call message asks for, with every argument checked
// against the function's description; what is wrong otherwise.
std::variant<quabel::FunctionId, Malformed> CheckCall(const Message& message);

// The outputs of a call as the host answers them, one per output argument,
// checked against the description (the program trusts the host no more).
std::optional<Malformed> CheckCallReply(quabel::FunctionId function,
                                        const Message& reply);

// A call that the spy saw go into the library behind it, for a monitor:
// every argument as the call left it, outputs with what the library wrote
// (a text up to its NUL, or the whole buffer where it has none).
struct ForeignCall {
  quabel::FunctionId function{};
  std::int32_t status = 0;
  std::uint32_t duration_us = 0;
  std::uint32_t thread_id = 0;
  // Records the spy could not hand over since the last one it did.
  std::uint32_t dropped = 0;
  std::vector<Value> arguments;  // one per argument of the function
  // What the status means, as the spy's own log says it; none where it
  // knows no meaning.
  std::optional<std::string> meaning{};
};

// The Record message of `call`: the three counts and the meaning first,
// then the arguments.
Message RecordMessage(const ForeignCall& call);

// The call a Record message carries, every argument checked against the
// function's description; what is wrong otherwise.
std::variant<ForeignCall, Malformed> CheckRecord(const Message& message);

// A call of one of the nine as a host shows it to a monitor that watches
// it: who made it, when, and what went in and came out.
struct WatchedCall {
  std::int32_t pid = 0;
  std::string program;
  bool through_spy = false;
  // Microseconds since 1970, as the host's clock read when the call began.
  std::int64_t started_us = 0;
  ForeignCall call;            // its arguments as the program sent them
  std::vector<Value> outputs;  // one per output argument, after the call
};

// The Served message of `watched`; none when it would not fit in a frame
// (a call of the largest texts, with its outputs beside them).
std::optional<Message> ServedMessage(const WatchedCall& watched);

// The call a Served message carries, every field checked against the
// function's description; what is wrong otherwise.
std::variant<WatchedCall, Malformed> CheckServed(const Message& message);

// A call of the nine that the encoder's faults hold: who waits, since when.
struct HeldCall {
  std::int32_t pid = 0;
  std::string program;
  quabel::FunctionId function{};
  // Microseconds since 1970, as the host's clock read when the call began.
  std::int64_t started_us = 0;
  std::int32_t waited_ms = 0;

  friend bool operator==(const HeldCall&, const HeldCall&) = default;
};

// The encoder as a monitor shows it beside the calls, sent to every watcher
// whenever it changes, and each second while a call is held.
struct EncoderState {
  std::int32_t card_in_field = -1;  // a deck index, or -1 for none
  std::int32_t slow_ms = 0;
  bool no_answer = false;
  bool read_fails = false;
  // What the next call of each function returns, in the functions' order.
  std::vector<std::pair<quabel::FunctionId, std::int32_t>> fail_next;
  std::optional<HeldCall> held;

  friend bool operator==(const EncoderState&, const EncoderState&) = default;
};

Message EncoderStateMessage(const EncoderState& state);

// The state an EncoderState message carries, every field checked; what is
// wrong otherwise.
std::variant<EncoderState, Malformed> CheckEncoderState(const Message& message);

}  // namespace desk

#endif  // DESK_PROTOCOL_H_
