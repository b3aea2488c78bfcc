/*
 * Carries typed requests through one generic path, Call, which walks a function's described
 * arguments three times: to record the inputs, to build the raw argument list, and to read the
 * outputs back. Inputs and buffers are tied to arguments by position alone, so the walks must skip
 * and count alike. Whichever way Call returns, it has reported its record once. The typed methods
 * only order the inputs and pick the status or first output from that record.
 */
#include "cardlib/card_calls.h"

#include <algorithm>
#include <utility>
#include <variant>

#include "abi/quabel_outputs.h"
#include "platform/gb2312.h"

namespace cardlib {
namespace {

// Bytes behind every output buffer that the library must leave alone. A
// library that writes past its buffer lands here instead of in the program,
// and the trace says so.
constexpr std::size_t kGuardSize = 64;
// Differs from NUL, so even a lone terminator written one byte past the buffer counts as an
// overrun.
constexpr char kGuardByte = static_cast<char>(0xA5);

// Keeps the usable bytes and the guard in one allocation: for a size of 33, bytes 0 to 32 start as
// NUL and bytes 33 to 96 hold the guard.
class GuardedBuffer {
 public:
  explicit GuardedBuffer(std::size_t size)
      : size_(size), storage_(size + kGuardSize, kGuardByte) {
    std::fill_n(storage_.begin(), size, '\0');
  }

  char* data() { return storage_.data(); }
  const char* data() const { return storage_.data(); }
  std::size_t size() const { return size_; }
  bool Overran() const {
    return std::any_of(storage_.begin() + static_cast<std::ptrdiff_t>(size_),
                       storage_.end(), [](char c) { return c != kGuardByte; });
  }

  // What the caller reads from the buffer of the output `argument`.
  TracedValue Trace(const quabel::Argument& argument) const {
    // The view ends at size_, so guard bytes are not read as output even when the library left no
    // terminator.
    const quabel::OutputBytes read =
        quabel::ReadOutput(argument, std::string_view(storage_.data(), size_));
    TracedValue value;
    value.name = std::string(argument.name);
    // Copied because the record outlives this buffer, which ends with Call.
    value.bytes = std::string(read.bytes);
    value.buffer_size = size_;
    value.terminated = read.terminated;
    value.overran = Overran();
    return value;
  }

 private:
  std::size_t size_;
  std::vector<char> storage_;
};

// What the program passes for one input, as the record shows it.
TracedValue TracedInput(const quabel::Argument& argument,
                        const CallInput& input) {
  if (const auto* number = std::get_if<std::int32_t>(&input)) {
    return TracedNumber(std::string(argument.name), *number);
  }
  return TracedText(std::string(argument.name),
                    std::get<LibraryText>(input).bytes());
}

// True when `inputs` are the numbers and texts `function` takes, in order.
bool InputsMatch(const quabel::Function& function,
                 std::span<const CallInput> inputs) {
  std::size_t next = 0;
  for (const quabel::Argument& argument : function.arguments) {
    if (!argument.input()) continue;
    // Must come before inputs[next] is read, as indexing a span past its end is undefined.
    if (next == inputs.size()) return false;
    const bool is_number = std::holds_alternative<std::int32_t>(inputs[next]);
    if (is_number != (argument.kind == quabel::ArgumentKind::kNumber)) {
      return false;
    }
    ++next;
  }
  // Surplus inputs fail as well: three numbers for a function that takes two leave next at 2,
  // which is not 3.
  return next == inputs.size();
}

}  // namespace

LibraryText LibraryText::FromLibrary(std::string bytes) {
  return {std::move(bytes), true};
}

LibraryText LibraryText::FromUtf8(std::string_view utf8) {
  std::optional<std::string> encoded = platform::EncodeGb2312(utf8);
  // Keeps the text but flags it, and Call then stops before it builds any buffer.
  if (!encoded) return {std::string(utf8), false};
  return {std::move(*encoded), true};
}

// Sets number and leaves bytes empty; TracedText does the reverse, so number having a value marks
// a numeric argument.
TracedValue TracedNumber(std::string name, std::int32_t value) {
  TracedValue traced;
  traced.name = std::move(name);
  traced.number = value;
  return traced;
}

TracedValue TracedText(std::string name, std::string bytes) {
  TracedValue traced;
  traced.name = std::move(name);
  traced.bytes = std::move(bytes);
  return traced;
}

// Look at the result's called flag first: a call that was not made carries status 0, which says
// nothing about the card.
GuestDecodeOutcome ClassifyGuestDecode(std::int32_t status) {
  switch (status) {
    case QUABEL_OK:
      return GuestDecodeOutcome::kDecoded;
    case QUABEL_INVALID_CARD_DATA:
      return GuestDecodeOutcome::kInvalidCardData;
    case QUABEL_CARD_OF_OTHER_HOTEL:
      return GuestDecodeOutcome::kCardOfOtherHotel;
    case QUABEL_NOT_GUEST_CARD:
      return GuestDecodeOutcome::kNotGuestCard;
    default:
      return GuestDecodeOutcome::kUnrecognised;
  }
}

// The observer runs before Call returns and gets a reference to Call's local record, so it must
// copy whatever it wants to keep.
void CardLibrary::Report(const CallRecord& record) {
  if (observer_ != nullptr) observer_->OnCall(record);
}

std::int32_t CardLibrary::RunCall(std::string_view function,
                                  const std::function<std::int32_t()>& call) {
  if (runner_ == nullptr) return call();
  // The callback refers to this frame's function, which holds only because Run returns after the
  // call has answered.
  return runner_->Run(function, call, [&](int seconds) {
    if (observer_ != nullptr) observer_->OnUnanswered(function, seconds);
  });
}

CallRecord CardLibrary::Call(quabel::FunctionId function,
                             std::span<const CallInput> inputs,
                             std::span<char> in_out) {
  const quabel::Function& described = quabel::Describe(function);
  // Starts as not called with status 0, so both early returns below report a declined call without
  // further changes.
  CallRecord record{std::string(described.name), {}, {}, 0, false};
  record.missing = !Has(function);
  if (record.missing || !InputsMatch(described, inputs)) {
    Report(record);
    return record;
  }
  // The loop goes on after an unsendable text, so the record shows all the inputs and not just
  // those before it.
  bool sendable = true;
  std::size_t next_input = 0;
  for (const quabel::Argument& argument : described.arguments) {
    if (!argument.input()) continue;
    const CallInput& input = inputs[next_input++];
    record.arguments.push_back(TracedInput(argument, input));
    if (const auto* text = std::get_if<LibraryText>(&input)) {
      sendable = sendable && text->sendable();
    }
  }
  if (!sendable) {
    Report(record);
    return record;
  }

  std::vector<GuardedBuffer> buffers;
  // There is at most one buffer per argument, so the vector does not reallocate while raw gathers
  // pointers into its elements.
  buffers.reserve(described.arguments.size());
  std::vector<quabel::RawArgument> raw;
  raw.reserve(described.arguments.size());
  next_input = 0;
  for (const quabel::Argument& argument : described.arguments) {
    if (argument.input()) {
      const CallInput& input = inputs[next_input++];
      if (const auto* number = std::get_if<std::int32_t>(&input)) {
        raw.push_back(quabel::Raw(*number));
      } else {
        // Points into the caller's own LibraryText, which must stay alive until the call has
        // returned.
        raw.push_back(
            quabel::Raw(std::get<LibraryText>(input).bytes().c_str()));
      }
      continue;
    }
    GuardedBuffer& buffer = buffers.emplace_back(argument.size);
    if (!in_out.empty() && argument.kind == quabel::ArgumentKind::kBuffer) {
      // The smaller size wins: a 100-byte span for a 129-byte buffer fills bytes 0 to 99 and
      // leaves 100 to 128 as NUL.
      std::copy_n(in_out.begin(), std::min(in_out.size(), argument.size),
                  buffer.data());
    }
    raw.push_back(quabel::Raw(buffer.data()));
  }

  // The lambda refers to raw, whose pointers lead into buffers on this frame, so a runner must not
  // return while the library may still be writing.
  record.status =
      RunCall(described.name, [&] { return CallTable(table_, function, raw); });
  record.called = true;
  std::size_t next_buffer = 0;
  for (const quabel::Argument& argument : described.arguments) {
    if (argument.input()) continue;
    const GuardedBuffer& buffer = buffers[next_buffer++];
    TracedValue traced = buffer.Trace(argument);
    if (argument.kind == quabel::ArgumentKind::kBuffer && !in_out.empty()) {
      // Copies by size and not up to a NUL, so bytes behind a terminator reach the caller too,
      // while the cap at argument.size keeps the guard bytes out.
      std::copy_n(buffer.data(), std::min(in_out.size(), argument.size),
                  in_out.begin());
    }
    record.outputs.push_back(std::move(traced));
  }
  Report(record);
  return record;
}

// Needs a function with at least one output, since the first one is taken as the text.
TextResult CardLibrary::TextCall(quabel::FunctionId function,
                                 std::span<const CallInput> inputs) {
  CallRecord record = Call(function, inputs);
  if (!record.called) return {0, "", "", false};
  // Moving the bytes out is fine here, because Call has already shown the full record to the
  // observer.
  std::string bytes = std::move(record.outputs.front().bytes);
  std::string text = platform::DecodeGb2312(bytes);
  return {record.status, std::move(text), std::move(bytes), true};
}

// Gives 0 when nothing was called; Has tells beforehand whether the library has the function.
std::int32_t CardLibrary::InitializeUsb(std::int32_t port) {
  const CallInput inputs[] = {port};
  return Call(quabel::FunctionId::initializeUSB, inputs).status;
}

std::int32_t CardLibrary::Buzzer(std::int32_t port, std::int32_t duration) {
  const CallInput inputs[] = {port, duration};
  return Call(quabel::FunctionId::Buzzer, inputs).status;
}

// Passes the caller's buffer as in_out, so it is copied in before the call and back after it; a
// declined call leaves it untouched.
std::int32_t CardLibrary::ReadCard(
    std::int32_t port, std::span<char, kCardDataBufferSize> card_data_buf) {
  const CallInput inputs[] = {port};
  return Call(quabel::FunctionId::ReadCard, inputs, card_data_buf).status;
}

TextResult CardLibrary::GuestCard(std::int32_t port, std::int32_t co_id,
                                  std::int32_t reserved1, std::int32_t dai,
                                  std::int32_t reserved2,
                                  std::int32_t reserved3,
                                  std::string_view issue_time,
                                  std::string_view checkout_time,
                                  std::string_view lock_no) {
  // Order matters: InputsMatch tells numbers from texts but not one number from another, so two
  // swapped numbers would go through. One text without a GB2312 form declines the whole call.
  const CallInput inputs[] = {port,
                              co_id,
                              reserved1,
                              dai,
                              reserved2,
                              reserved3,
                              LibraryText::FromUtf8(issue_time),
                              LibraryText::FromUtf8(checkout_time),
                              LibraryText::FromUtf8(lock_no)};
  return TextCall(quabel::FunctionId::GuestCard, inputs);
}

TextResult CardLibrary::CardErase(std::int32_t port, std::int32_t co_id) {
  const CallInput inputs[] = {port, co_id};
  return TextCall(quabel::FunctionId::CardErase, inputs);
}

CardTypeResult CardLibrary::GetCardTypeByCardDataStr(
    const LibraryText& card_hex_str) {
  const CallInput inputs[] = {card_hex_str};
  const CallRecord record =
      Call(quabel::FunctionId::GetCardTypeByCardDataStr, inputs);
  if (!record.called) return {0, 0, false};
  // Takes the first byte raw, without the GB2312 decoding that TextCall does.
  return {record.status, record.outputs.front().bytes.front(), true};
}

TextResult CardLibrary::GetGuestLockNoByCardDataStr(
    std::int32_t co_id, const LibraryText& card_hex_str) {
  const CallInput inputs[] = {co_id, card_hex_str};
  return TextCall(quabel::FunctionId::GetGuestLockNoByCardDataStr, inputs);
}

TextResult CardLibrary::GetGuestETimeByCardDataStr(
    std::int32_t co_id, const LibraryText& card_hex_str) {
  const CallInput inputs[] = {co_id, card_hex_str};
  return TextCall(quabel::FunctionId::GetGuestETimeByCardDataStr, inputs);
}

TextResult CardLibrary::GetDLLVersion() {
  // The empty span matches only a function described as taking no inputs.
  return TextCall(quabel::FunctionId::GetDLLVersion, {});
}

}  // namespace cardlib
