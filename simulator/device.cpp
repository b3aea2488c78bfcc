// The library's functions turn C arguments into C++ ones and copy results
// into the caller's buffers, which are never written past their size.
#include "simulator/device.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/gb2312.h"
#include "platform/local_clock.h"
#include "simulator/decoding.h"
#include "simulator/status_meanings.h"

namespace simulator {
namespace {

constexpr std::string_view kVersionText = "模拟发卡器[Simulated encoder] V1.0";

// Copies as much of `bytes` as fits before the NUL in `capacity` bytes.
void CopyOut(std::string_view bytes, char* buf, std::size_t capacity) {
  // Text as long as the buffer also loses its last byte to the NUL: "ABCD" into 4 bytes gives
  // "ABC". `capacity` must be at least 1.
  const std::size_t n = bytes.size() < capacity ? bytes.size() : capacity - 1;
  if (n > 0) std::memcpy(buf, bytes.data(), n);
  buf[n] = '\0';
}

// The control functions' texts: cut at a UTF-8 character boundary, never
// past `size`, and the full length returned so a caller can ask again.
int CopyUtf8Bounded(std::string_view text, char* buf, int size) {
  // With no buffer or no room nothing is written, and the call only reports the length.
  if (buf != nullptr && size > 0) {
    std::size_t n = text.size();
    // Compares by value although one side is signed. A text of exactly `size` bytes is cut too,
    // because the NUL needs a byte.
    if (std::cmp_greater_equal(n, size)) {
      n = static_cast<std::size_t>(size) - 1;
      // text[n] is the first byte left out. While it is a continuation byte (10xxxxxx) the cut
      // lies inside a character, so it moves back: a three-byte character with size 3 starts at n
      // = 2 and ends at 0, leaving an empty string.
      while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) {
        --n;
      }
    }
    // An empty view may have no data pointer at all, which memcpy must not
    // see even for no bytes.
    if (n > 0) std::memcpy(buf, text.data(), n);
    buf[n] = '\0';
  }
  // The length leaves out the NUL, so a buffer for the whole text needs one byte more.
  return static_cast<int>(text.size());
}

// Keeps a null pointer apart from an empty string, so that the encoder can tell the two.
std::optional<std::string> TextArgument(const char* text) {
  if (text == nullptr) return std::nullopt;
  return std::string(text);
}

// GB2312 bytes of one of our own texts into a caller's buffer.
int CopyOutGb2312(std::string_view utf8, char* buf, std::size_t capacity,
                  int status) {
  // `status` is returned only if the text could be encoded; otherwise the buffer is emptied and
  // the encoding error takes its place.
  std::optional<std::string> bytes = platform::EncodeGb2312(utf8);
  if (!bytes) {
    buf[0] = '\0';
    return QUABEL_SIM_TEXT_NOT_ENCODABLE;
  }
  CopyOut(*bytes, buf, capacity);
  return status;
}

// A guest decode function's answer into the caller's buffer, emptied
// first so that a refusal leaves no earlier text in it.
int CopyGuestField(GuestField field, int hotel_id, const char* card_data,
                   char* out) {
  if (out == nullptr) return QUABEL_SIM_NO_OUTPUT_BUFFER;
  out[0] = '\0';
  if (card_data == nullptr) return QUABEL_INVALID_CARD_DATA;
  const DecodeResult result = DecodeGuestField(field, hotel_id, card_data);
  // A refusal comes with an empty text, so this copy is right for every status. The caller's
  // buffer must hold QUABEL_SHORT_BUFFER_SIZE bytes.
  CopyOut(result.text, out, QUABEL_SHORT_BUFFER_SIZE);
  return result.status;
}

}  // namespace

// NOLINTBEGIN(readability-identifier-naming)

Device::Device(const platform::SteadyClock& clock)
    : clock_(clock), encoder_(platform::LocalNow()) {}

int Device::Call(quabel::FunctionId id,
                 std::span<const quabel::RawArgument> raw) {
  const quabel::Function& function = quabel::Describe(id);
  // A failure set for this function is answered before its arguments are looked at, so the call
  // neither reaches the encoder's operation nor writes to the caller's buffer.
  if (std::optional<int> status =
          encoder_.TakeFailure(std::string(function.name))) {
    return *status;
  }
  // The cases come from the same list as the member declarations, so a function added to
  // QUABEL_FUNCTIONS gets its case here and needs only a member to be defined. An `id` outside the
  // list falls through to the return below.
  switch (id) {
#define SIMULATOR_DEVICE_CASE(name)                   \
  case quabel::FunctionId::name:                      \
    return quabel::CallRaw<quabel::FunctionId::name>( \
        [this](auto... arguments) { return name(arguments...); }, raw);
    QUABEL_FUNCTIONS(SIMULATOR_DEVICE_CASE)
#undef SIMULATOR_DEVICE_CASE
  }
  return QUABEL_SIM_NO_SUCH_FUNCTION;
}

int Device::initializeUSB(int port) { return encoder_.OpenPort(port); }

int Device::Buzzer(int port, int /*duration*/) { return encoder_.Beep(port); }

int Device::ReadCard(int port, char* cardHexStr) {
  if (cardHexStr == nullptr) return QUABEL_SIM_NO_OUTPUT_BUFFER;
  const EncoderResult result = encoder_.Read(port);
  // Only the text of a failed read goes through the GB2312 conversion; with other statuses the
  // bytes are copied unchanged. A failure text that cannot be encoded also changes the status
  // returned.
  if (result.status == QUABEL_READ_FAILED) {
    return CopyOutGb2312(result.text, cardHexStr, QUABEL_CARD_DATA_BUFFER_SIZE,
                         result.status);
  }
  CopyOut(result.text, cardHexStr, QUABEL_CARD_DATA_BUFFER_SIZE);
  return result.status;
}

int Device::GuestCard(int port, int coID, int /*reserved1*/, int Dai,
                      int /*reserved2*/, int /*reserved3*/,
                      const char* issueTime, const char* eTime,
                      const char* LockNo, char* cardHexStr) {
  if (cardHexStr == nullptr) return QUABEL_SIM_NO_OUTPUT_BUFFER;
  GuestRequest request;
  request.hotel_id = coID;
  request.dai = Dai;
  request.issue_time = TextArgument(issueTime);
  request.checkout_time = TextArgument(eTime);
  request.lock_number = TextArgument(LockNo);
  const EncoderResult result = encoder_.WriteGuest(port, request);
  // The text is copied whatever the status, so a refused write also replaces what the buffer held.
  CopyOut(result.text, cardHexStr, QUABEL_TEXT_BUFFER_SIZE);
  return result.status;
}

int Device::CardErase(int port, int coID, char* cardHexStr) {
  if (cardHexStr == nullptr) return QUABEL_SIM_NO_OUTPUT_BUFFER;
  const EncoderResult result = encoder_.Erase(port, coID);
  CopyOut(result.text, cardHexStr, QUABEL_TEXT_BUFFER_SIZE);
  return result.status;
}

// Writes a single character with no NUL after it, so the result is not a C string. On a refusal
// `cardType` keeps its old value, unlike the buffers of the guest decode functions.
int Device::GetCardTypeByCardDataStr(const char* cardHexStr, char* cardType) {
  if (cardType == nullptr) return QUABEL_SIM_NO_OUTPUT_BUFFER;
  if (cardHexStr == nullptr) return QUABEL_INVALID_CARD_DATA;
  const std::optional<char> type = DecodeCardType(cardHexStr);
  if (!type) return QUABEL_INVALID_CARD_DATA;
  *cardType = *type;
  return QUABEL_OK;
}

int Device::GetGuestLockNoByCardDataStr(int coID, const char* cardHexStr,
                                        char* LockNo) {
  return CopyGuestField(GuestField::kLockNumber, coID, cardHexStr, LockNo);
}

int Device::GetGuestETimeByCardDataStr(int coID, const char* cardHexStr,
                                       char* eTime) {
  return CopyGuestField(GuestField::kCheckout, coID, cardHexStr, eTime);
}

int Device::GetDLLVersion(char* version) {
  if (version == nullptr) return QUABEL_SIM_NO_OUTPUT_BUFFER;
  return CopyOutGb2312(kVersionText, version, QUABEL_TEXT_BUFFER_SIZE,
                       QUABEL_OK);
}

int Device::QuabelSim_DeckSize() { return encoder_.DeckSize(); }

int Device::QuabelSim_CardName(int index, char* buf, int size) {
  const DeckEntry* entry = encoder_.Entry(index);
  if (entry == nullptr) return QUABEL_SIM_BAD_DECK_INDEX;
  return CopyUtf8Bounded(entry->name, buf, size);
}

int Device::QuabelSim_CardData(int index, char* buf, int size) {
  const DeckEntry* entry = encoder_.Entry(index);
  if (entry == nullptr) return QUABEL_SIM_BAD_DECK_INDEX;
  return CopyUtf8Bounded(EncodeCard(entry->card), buf, size);
}

int Device::QuabelSim_CardInField() { return encoder_.CardInField(); }

int Device::QuabelSim_PendingFailures(char* buf, int size) {
  std::string lines;
  // Walks the function list rather than the stored failures, so the lines come in the list's
  // order. Each has the form "ReadCard 1": name, space, status, line break.
  for (const quabel::Function& function : quabel::kFunctions) {
    const auto found = encoder_.next_failures().find(function.name);
    if (found == encoder_.next_failures().end()) continue;
    lines +=
        std::string(function.name) + " " + std::to_string(found->second) + "\n";
  }
  return CopyUtf8Bounded(lines, buf, size);
}

int Device::QuabelSim_PutCard(int index) {
  if (!encoder_.PutCard(index)) return QUABEL_SIM_BAD_DECK_INDEX;
  return QUABEL_OK;
}

int Device::QuabelSim_SetReadFails(int on) {
  encoder_.SetReadFails(on != 0);
  return QUABEL_OK;
}

int Device::QuabelSim_ReadFails() { return encoder_.read_fails() ? 1 : 0; }

int Device::QuabelSim_SetSlow(int ms) {
  encoder_.SetSlowMs(ms);
  // A held call may be sleeping until the old delay ends. Waking it makes it work out its due time
  // again, so a shorter delay takes effect at once.
  faults_changed_.notify_all();
  return QUABEL_OK;
}

int Device::QuabelSim_Slow() { return encoder_.slow_ms(); }

int Device::QuabelSim_SetNoAnswer(int on) {
  encoder_.SetNoAnswer(on != 0);
  faults_changed_.notify_all();
  return QUABEL_OK;
}

int Device::QuabelSim_NoAnswer() { return encoder_.no_answer() ? 1 : 0; }

// Each round reads the faults afresh, because they can change while the wait has given up the
// lock. With a delay of 2500 ms and `each_second` set, an undisturbed call wakes at 1 s and 2 s to
// report and at 2.5 s to answer.
bool Device::AwaitAnswer(
    std::unique_lock<std::mutex>& lock,
    platform::SteadyClock::TimePoint started,
    const std::function<bool()>& abandoned,
    const std::function<void(std::chrono::seconds)>& each_second) {
  using TimePoint = platform::SteadyClock::TimePoint;
  std::chrono::seconds told{0};
  for (;;) {
    // Asked before the due time is looked at, so an abandoned call returns false even when its
    // answer is already due.
    if (abandoned && abandoned()) return false;
    const TimePoint now = clock_.Now();
    const auto held =
        std::chrono::duration_cast<std::chrono::seconds>(now - started);
    const bool answers =
        !encoder_.no_answer() &&
        now >= started + std::chrono::milliseconds(encoder_.slow_ms());
    if (answers) return true;
    // `held` is cut to whole seconds, and each value is told at most once. A thread that wakes
    // late, at 3 s after telling 1, reports 3 and skips 2.
    if (each_second && held > told) {
      told = held;
      each_second(held);
    }
    // Until the answer is due, or the next whole second is to be told,
    // or a fault changes.
    TimePoint wake = TimePoint::max();
    // With no answer set there is no due time, so only the next second to report or a notification
    // ends the wait.
    if (!encoder_.no_answer()) {
      wake = started + std::chrono::milliseconds(encoder_.slow_ms());
    }
    if (each_second) {
      // Counted from `started` and not from now, so late wake-ups do not add up to a drift.
      wake = std::min(wake, started + told + std::chrono::seconds(1));
    }
    // The maximum still standing means there is no deadline at all. A wake-up without cause does
    // no harm in either branch, since the loop tests everything again.
    if (wake == TimePoint::max()) {
      faults_changed_.wait(lock);
    } else {
      clock_.WaitUntil(faults_changed_, lock, wake);
    }
  }
}

int Device::QuabelSim_StatusMeaning(const char* function, int status, char* buf,
                                    int size) {
  if (function == nullptr) return CopyUtf8Bounded("", buf, size);
  return CopyUtf8Bounded(StatusMeaning(function, status), buf, size);
}

void Device::QuabelSim_Reset() {
  encoder_.Reset(platform::LocalNow());
  // Held calls must look at the faults again after a reset, or one waiting without a deadline
  // would sleep on.
  faults_changed_.notify_all();
}

int Device::QuabelSim_FailNext(const char* function, int status) {
  // Call looks failures up by the listed names, so one stored under an unknown name would never be
  // answered.
  if (function == nullptr || !quabel::FindFunction(function)) {
    return QUABEL_SIM_NO_SUCH_FUNCTION;
  }
  encoder_.FailNext(function, status);
  return QUABEL_OK;
}

int Device::QuabelSim_PutData(const char* hex) {
  if (hex == nullptr) return QUABEL_SIM_BAD_CARD_DATA;
  // The string must pass the full check of ParseCard, checksum included, before it becomes a card
  // in the encoder.
  const std::optional<Card> card = ParseCard(hex);
  if (!card) return QUABEL_SIM_BAD_CARD_DATA;
  encoder_.LayCard(*card);
  return QUABEL_OK;
}

// NOLINTEND(readability-identifier-naming)

}  // namespace simulator
