// The exported C functions. They only turn C arguments into C++ ones, hold
// the lock around the one encoder, and copy results into the caller's
// buffers, which are never written past their size.
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "abi/quabel.h"
#include "abi/quabel_sim.h"
#include "platform/date_time.h"
#include "platform/gb2312.h"
#include "platform/local_clock.h"
#include "simulator/decoding.h"
#include "simulator/encoder.h"
#include "simulator/status_meanings.h"

namespace {

constexpr std::string_view kVersionText = "模拟发卡器[Simulated encoder] V1.0";

struct State {
  std::mutex mutex;
  // Told whenever the slow or the no-answer fault changes, so that a call
  // held by one looks again.
  std::condition_variable faults_changed;
  // The nine functions answer one call at a time, as a real encoder does.
  // Held for a call's whole length, waiting included; the control functions
  // never take it, so a tester can always clear a fault.
  std::mutex one_call;
  simulator::Encoder encoder{platform::LocalNow()};
};

State& TheState() {
  static State state;
  return state;
}

// One of the nine functions under way: it waits its turn, then as long as
// the slow and no-answer faults say, and then holds the state lock. The
// wait gives the state lock up, so the control functions go on meanwhile.
class LibraryCall {
 public:
  LibraryCall()
      : state_(TheState()), turn_(state_.one_call), lock_(state_.mutex) {
    const auto started = std::chrono::steady_clock::now();
    for (;;) {
      if (state_.encoder.no_answer()) {
        state_.faults_changed.wait(lock_);
        continue;
      }
      // Measured from the start, so a shorter delay set meanwhile counts.
      const auto answer_at =
          started + std::chrono::milliseconds(state_.encoder.slow_ms());
      if (std::chrono::steady_clock::now() >= answer_at) return;
      state_.faults_changed.wait_until(lock_, answer_at);
    }
  }

  simulator::Encoder& encoder() { return state_.encoder; }
  // Gives the state lock up early; the turn stays taken.
  void Unlock() { lock_.unlock(); }

 private:
  State& state_;
  std::lock_guard<std::mutex> turn_;
  std::unique_lock<std::mutex> lock_;
};

// Runs `change` on the encoder's faults and wakes the calls they hold.
template <typename Change>
void ChangeFaults(Change change) {
  State& state = TheState();
  {
    std::lock_guard lock(state.mutex);
    change(state.encoder);
  }
  state.faults_changed.notify_all();
}

// Copies as much of `bytes` as fits before the NUL in `capacity` bytes.
void CopyOut(std::string_view bytes, char* buf, std::size_t capacity) {
  const std::size_t n = bytes.size() < capacity ? bytes.size() : capacity - 1;
  if (n > 0) std::memcpy(buf, bytes.data(), n);
  buf[n] = '\0';
}

// The control functions' texts: cut at a UTF-8 character boundary, never
// past `size`, and the full length returned so a caller can ask again.
int CopyUtf8Bounded(std::string_view text, char* buf, int size) {
  if (buf != nullptr && size > 0) {
    std::size_t n = text.size();
    if (n >= static_cast<std::size_t>(size)) {
      n = static_cast<std::size_t>(size) - 1;
      while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) {
        --n;
      }
    }
    // An empty view may have no data pointer at all, which memcpy must not
    // see even for no bytes.
    if (n > 0) std::memcpy(buf, text.data(), n);
    buf[n] = '\0';
  }
  return static_cast<int>(text.size());
}

std::optional<std::string> TextArgument(const char* text) {
  if (text == nullptr) return std::nullopt;
  return std::string(text);
}

// GB2312 bytes of one of our own texts into a caller's buffer.
int CopyOutGb2312(std::string_view utf8, char* buf, std::size_t capacity,
                  int status) {
  std::optional<std::string> bytes = platform::EncodeGb2312(utf8);
  if (!bytes) {
    buf[0] = '\0';
    return QUABEL_SIM_TEXT_NOT_ENCODABLE;
  }
  CopyOut(*bytes, buf, capacity);
  return status;
}

}  // namespace

extern "C" {

QUABEL_API int QUABEL_CALL initializeUSB(int port) {
  LibraryCall call;
  return call.encoder().OpenPort(port);
}

QUABEL_API int QUABEL_CALL Buzzer(int port, int /*duration*/) {
  LibraryCall call;
  return call.encoder().Beep(port);
}

QUABEL_API int QUABEL_CALL ReadCard(int port, char* card_data_buf129) {
  if (card_data_buf129 == nullptr) return QUABEL_SIM_NO_OUTPUT_BUFFER;
  LibraryCall call;
  const simulator::EncoderResult result = call.encoder().Read(port);
  call.Unlock();
  if (result.status == QUABEL_READ_FAILED) {
    return CopyOutGb2312(result.text, card_data_buf129,
                         QUABEL_CARD_DATA_BUFFER_SIZE, result.status);
  }
  CopyOut(result.text, card_data_buf129, QUABEL_CARD_DATA_BUFFER_SIZE);
  return result.status;
}

QUABEL_API int QUABEL_CALL GuestCard(int port, int co_id, int /*reserved1*/,
                                     int dai, int /*reserved2*/,
                                     int /*reserved3*/, const char* issue_time,
                                     const char* checkout_time,
                                     const char* lock_no,
                                     char* card_data_buf257) {
  if (card_data_buf257 == nullptr) return QUABEL_SIM_NO_OUTPUT_BUFFER;
  simulator::GuestRequest request;
  request.hotel_id = co_id;
  request.dai = dai;
  request.issue_time = TextArgument(issue_time);
  request.checkout_time = TextArgument(checkout_time);
  request.lock_number = TextArgument(lock_no);
  LibraryCall call;
  const simulator::EncoderResult result =
      call.encoder().WriteGuest(port, request);
  CopyOut(result.text, card_data_buf257, QUABEL_TEXT_BUFFER_SIZE);
  return result.status;
}

QUABEL_API int QUABEL_CALL CardErase(int port, int co_id,
                                     char* card_data_buf257) {
  if (card_data_buf257 == nullptr) return QUABEL_SIM_NO_OUTPUT_BUFFER;
  LibraryCall call;
  const simulator::EncoderResult result = call.encoder().Erase(port, co_id);
  CopyOut(result.text, card_data_buf257, QUABEL_TEXT_BUFFER_SIZE);
  return result.status;
}

QUABEL_API int QUABEL_CALL GetCardTypeByCardDataStr(const char* card_hex_str,
                                                    char* code) {
  if (code == nullptr) return QUABEL_SIM_NO_OUTPUT_BUFFER;
  const LibraryCall call;
  if (card_hex_str == nullptr) return QUABEL_INVALID_CARD_DATA;
  const std::optional<char> type = simulator::DecodeCardType(card_hex_str);
  if (!type) return QUABEL_INVALID_CARD_DATA;
  *code = *type;
  return QUABEL_OK;
}

QUABEL_API int QUABEL_CALL GetGuestLockNoByCardDataStr(int co_id,
                                                       const char* card_hex_str,
                                                       char* lock_no_buf33) {
  if (lock_no_buf33 == nullptr) return QUABEL_SIM_NO_OUTPUT_BUFFER;
  lock_no_buf33[0] = '\0';
  const LibraryCall call;
  if (card_hex_str == nullptr) return QUABEL_INVALID_CARD_DATA;
  const simulator::DecodeResult result =
      simulator::DecodeGuestLockNumber(co_id, card_hex_str);
  CopyOut(result.text, lock_no_buf33, QUABEL_SHORT_BUFFER_SIZE);
  return result.status;
}

QUABEL_API int QUABEL_CALL GetGuestETimeByCardDataStr(int co_id,
                                                      const char* card_hex_str,
                                                      char* checkout_buf33) {
  if (checkout_buf33 == nullptr) return QUABEL_SIM_NO_OUTPUT_BUFFER;
  checkout_buf33[0] = '\0';
  const LibraryCall call;
  if (card_hex_str == nullptr) return QUABEL_INVALID_CARD_DATA;
  const simulator::DecodeResult result =
      simulator::DecodeGuestCheckout(co_id, card_hex_str);
  CopyOut(result.text, checkout_buf33, QUABEL_SHORT_BUFFER_SIZE);
  return result.status;
}

QUABEL_API int QUABEL_CALL GetDLLVersion(char* version_buf257) {
  if (version_buf257 == nullptr) return QUABEL_SIM_NO_OUTPUT_BUFFER;
  const LibraryCall call;
  return CopyOutGb2312(kVersionText, version_buf257, QUABEL_TEXT_BUFFER_SIZE,
                       QUABEL_OK);
}

QUABEL_API int QUABEL_CALL QuabelSim_DeckSize(void) {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  return state.encoder.DeckSize();
}

QUABEL_API int QUABEL_CALL QuabelSim_CardName(int index, char* buf, int size) {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  const simulator::DeckEntry* entry = state.encoder.Entry(index);
  if (entry == nullptr) return QUABEL_SIM_BAD_DECK_INDEX;
  return CopyUtf8Bounded(entry->name, buf, size);
}

QUABEL_API int QUABEL_CALL QuabelSim_CardData(int index, char* buf, int size) {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  const simulator::DeckEntry* entry = state.encoder.Entry(index);
  if (entry == nullptr) return QUABEL_SIM_BAD_DECK_INDEX;
  return CopyUtf8Bounded(simulator::EncodeCard(entry->card), buf, size);
}

QUABEL_API int QUABEL_CALL QuabelSim_CardInField(void) {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  return state.encoder.CardInField();
}

QUABEL_API int QUABEL_CALL QuabelSim_PutCard(int index) {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  if (!state.encoder.PutCard(index)) return QUABEL_SIM_BAD_DECK_INDEX;
  return QUABEL_OK;
}

QUABEL_API int QUABEL_CALL QuabelSim_SetReadFails(int on) {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  state.encoder.SetReadFails(on != 0);
  return QUABEL_OK;
}

QUABEL_API int QUABEL_CALL QuabelSim_ReadFails(void) {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  return state.encoder.read_fails() ? 1 : 0;
}

QUABEL_API int QUABEL_CALL QuabelSim_SetSlow(int ms) {
  ChangeFaults([ms](simulator::Encoder& encoder) { encoder.SetSlowMs(ms); });
  return QUABEL_OK;
}

QUABEL_API int QUABEL_CALL QuabelSim_Slow(void) {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  return state.encoder.slow_ms();
}

QUABEL_API int QUABEL_CALL QuabelSim_SetNoAnswer(int on) {
  ChangeFaults(
      [on](simulator::Encoder& encoder) { encoder.SetNoAnswer(on != 0); });
  return QUABEL_OK;
}

QUABEL_API int QUABEL_CALL QuabelSim_NoAnswer(void) {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  return state.encoder.no_answer() ? 1 : 0;
}

QUABEL_API int QUABEL_CALL QuabelSim_StatusMeaning(const char* function,
                                                   int status, char* buf,
                                                   int size) {
  if (function == nullptr) return CopyUtf8Bounded("", buf, size);
  return CopyUtf8Bounded(simulator::StatusMeaning(function, status), buf, size);
}

QUABEL_API void QUABEL_CALL QuabelSim_Reset(void) {
  ChangeFaults(
      [](simulator::Encoder& encoder) { encoder.Reset(platform::LocalNow()); });
}

}  // extern "C"
