#include "cardlib/card_calls.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "cardlib/library_text.h"
#include "platform/gb2312.h"

namespace cardlib {
namespace {

// Bytes behind every output buffer that the library must leave alone. A
// library that writes past its buffer lands here instead of in the program,
// and the trace says so.
constexpr std::size_t kGuardSize = 64;
constexpr char kGuardByte = static_cast<char>(0xA5);

class GuardedBuffer {
 public:
  explicit GuardedBuffer(std::size_t size)
      : size_(size), storage_(size + kGuardSize, kGuardByte) {
    std::fill_n(storage_.begin(), size, '\0');
  }

  char* data() { return storage_.data(); }
  std::size_t size() const { return size_; }
  BufferText Text() const { return TextInBuffer(storage_.data(), size_); }
  bool Overran() const {
    return std::any_of(storage_.begin() + static_cast<std::ptrdiff_t>(size_),
                       storage_.end(), [](char c) { return c != kGuardByte; });
  }

  TracedValue Trace(std::string name) const {
    const BufferText text = Text();
    TracedValue value;
    value.name = std::move(name);
    value.bytes = std::string(text.bytes);
    value.buffer_size = size_;
    value.terminated = text.terminated;
    value.overran = Overran();
    return value;
  }

 private:
  std::size_t size_;
  std::vector<char> storage_;
};

// What a text-returning call hands back: the buffer's bytes, decoded too.
TextResult Returned(std::int32_t status, const GuardedBuffer& buffer) {
  const std::string_view bytes = buffer.Text().bytes;
  return {status, platform::DecodeGb2312(bytes), std::string(bytes)};
}

TextResult NotCalled() { return {0, "", "", false}; }

}  // namespace

LibraryText LibraryText::FromLibrary(std::string bytes) {
  return {std::move(bytes), true};
}

LibraryText LibraryText::FromUtf8(std::string_view utf8) {
  std::optional<std::string> encoded = platform::EncodeGb2312(utf8);
  if (!encoded) return {std::string(utf8), false};
  return {std::move(*encoded), true};
}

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

void CardLibrary::Report(const CallRecord& record) {
  if (observer_ != nullptr) observer_->OnCall(record);
}

std::int32_t CardLibrary::InitializeUsb(std::int32_t port) {
  const std::int32_t status = table_.initializeUSB(port);
  Report({"initializeUSB", {TracedNumber("port", port)}, {}, status});
  return status;
}

std::int32_t CardLibrary::Buzzer(std::int32_t port, std::int32_t duration) {
  const std::int32_t status = table_.Buzzer(port, duration);
  Report({"Buzzer",
          {TracedNumber("port", port), TracedNumber("duration", duration)},
          {},
          status});
  return status;
}

std::int32_t CardLibrary::ReadCard(
    std::int32_t port, std::span<char, kCardDataBufferSize> card_data_buf) {
  // The library writes into a guarded copy; the caller's buffer takes all of
  // its bytes afterwards, so what the library left alone keeps its old text.
  GuardedBuffer buffer(card_data_buf.size());
  std::copy(card_data_buf.begin(), card_data_buf.end(), buffer.data());
  const std::int32_t status = table_.ReadCard(port, buffer.data());
  std::copy_n(buffer.data(), card_data_buf.size(), card_data_buf.begin());
  Report({"ReadCard",
          {TracedNumber("port", port)},
          {buffer.Trace("cardHexStr")},
          status});
  return status;
}

TextResult CardLibrary::GuestCard(std::int32_t port, std::int32_t co_id,
                                  std::int32_t reserved1, std::int32_t dai,
                                  std::int32_t reserved2,
                                  std::int32_t reserved3,
                                  std::string_view issue_time,
                                  std::string_view checkout_time,
                                  std::string_view lock_no) {
  const LibraryText issue = LibraryText::FromUtf8(issue_time);
  const LibraryText checkout = LibraryText::FromUtf8(checkout_time);
  const LibraryText lock = LibraryText::FromUtf8(lock_no);
  CallRecord record{
      "GuestCard",
      {TracedNumber("port", port), TracedNumber("coID", co_id),
       TracedNumber("reserved", reserved1), TracedNumber("Dai", dai),
       TracedNumber("reserved", reserved2), TracedNumber("reserved", reserved3),
       TracedText("issueTime", issue.bytes()),
       TracedText("eTime", checkout.bytes()),
       TracedText("LockNo", lock.bytes())},
      {},
      0,
      false};
  if (!issue.sendable() || !checkout.sendable() || !lock.sendable()) {
    Report(record);
    return NotCalled();
  }
  GuardedBuffer buffer(kTextBufferSize);
  record.status = table_.GuestCard(
      port, co_id, reserved1, dai, reserved2, reserved3, issue.bytes().c_str(),
      checkout.bytes().c_str(), lock.bytes().c_str(), buffer.data());
  record.called = true;
  record.outputs.push_back(buffer.Trace("cardHexStr"));
  Report(record);
  return Returned(record.status, buffer);
}

TextResult CardLibrary::CardErase(std::int32_t port, std::int32_t co_id) {
  GuardedBuffer buffer(kTextBufferSize);
  const std::int32_t status = table_.CardErase(port, co_id, buffer.data());
  Report({"CardErase",
          {TracedNumber("port", port), TracedNumber("coID", co_id)},
          {buffer.Trace("cardHexStr")},
          status});
  return Returned(status, buffer);
}

CardTypeResult CardLibrary::GetCardTypeByCardDataStr(
    const LibraryText& card_hex_str) {
  CallRecord record{"GetCardTypeByCardDataStr",
                    {TracedText("cardHexStr", card_hex_str.bytes())},
                    {},
                    0,
                    false};
  if (!card_hex_str.sendable()) {
    Report(record);
    return {0, 0, false};
  }
  GuardedBuffer code(1);
  record.status = table_.GetCardTypeByCardDataStr(card_hex_str.bytes().c_str(),
                                                  code.data());
  record.called = true;
  TracedValue traced = code.Trace("cardType");
  // One byte, not a text: show it whatever it is, NUL included.
  traced.bytes = std::string(1, code.data()[0]);
  traced.terminated = true;
  record.outputs.push_back(std::move(traced));
  Report(record);
  return {record.status, code.data()[0]};
}

TextResult CardLibrary::DecodeGuestField(std::string_view function,
                                         GetGuestLockNoByCardDataStr_fn fn,
                                         std::string_view output_name,
                                         std::int32_t co_id,
                                         const LibraryText& card_hex_str) {
  CallRecord record{std::string(function),
                    {TracedNumber("coID", co_id),
                     TracedText("cardHexStr", card_hex_str.bytes())},
                    {},
                    0,
                    false};
  if (!card_hex_str.sendable()) {
    Report(record);
    return NotCalled();
  }
  GuardedBuffer buffer(kShortBufferSize);
  record.status = fn(co_id, card_hex_str.bytes().c_str(), buffer.data());
  record.called = true;
  record.outputs.push_back(buffer.Trace(std::string(output_name)));
  Report(record);
  return Returned(record.status, buffer);
}

TextResult CardLibrary::GetGuestLockNoByCardDataStr(
    std::int32_t co_id, const LibraryText& card_hex_str) {
  return DecodeGuestField("GetGuestLockNoByCardDataStr",
                          table_.GetGuestLockNoByCardDataStr, "LockNo", co_id,
                          card_hex_str);
}

TextResult CardLibrary::GetGuestETimeByCardDataStr(
    std::int32_t co_id, const LibraryText& card_hex_str) {
  return DecodeGuestField("GetGuestETimeByCardDataStr",
                          table_.GetGuestETimeByCardDataStr, "eTime", co_id,
                          card_hex_str);
}

TextResult CardLibrary::GetDLLVersion() {
  GuardedBuffer buffer(kTextBufferSize);
  const std::int32_t status = table_.GetDLLVersion(buffer.data());
  Report({"GetDLLVersion", {}, {buffer.Trace("version")}, status});
  return Returned(status, buffer);
}

}  // namespace cardlib
