// The program's one way into the lock-card library: each call gets fresh,
// zero-filled buffers of the documented sizes with guard bytes behind them,
// texts are converted between UTF-8 and GB2312 here and nowhere else, and
// every call can be reported to an observer (the encoder panel's trace).
#ifndef CARDLIB_CARD_CALLS_H_
#define CARDLIB_CARD_CALLS_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cardlib/library_table.h"

namespace cardlib {

inline constexpr std::size_t kCardDataBufferSize =
    QUABEL_CARD_DATA_BUFFER_SIZE;                                        // 129
inline constexpr std::size_t kTextBufferSize = QUABEL_TEXT_BUFFER_SIZE;  // 257
inline constexpr std::size_t kShortBufferSize = QUABEL_SHORT_BUFFER_SIZE;  // 33

// Status returned without calling the library when a text the program was
// about to pass has no GB2312 form. The window only accepts GB2312 text, so
// this is a guard against a caller bypassing it, not an everyday outcome.
inline constexpr int kTextNotEncodable = -0x7FFF0001;

// One argument or returned value of a traced call.
struct TracedValue {
  std::string name;                    // the parameter's name, e.g. "coID"
  std::optional<std::int32_t> number;  // integer arguments
  std::string bytes;  // texts: the raw GB2312 bytes, up to the first NUL
  bool is_text = false;
  // Output buffers only.
  std::size_t buffer_size = 0;
  bool terminated = true;  // a NUL was found within buffer_size
  bool overran = false;    // the library wrote past the end of the buffer
};

TracedValue TracedNumber(std::string name, std::int32_t value);
TracedValue TracedText(std::string name, std::string bytes);

struct CallRecord {
  std::string function;
  std::vector<TracedValue> arguments;
  std::vector<TracedValue> outputs;
  std::int32_t status = 0;
  bool called = true;  // false when the program refused before calling
};

class CallObserver {
 public:
  virtual ~CallObserver() = default;
  virtual void OnCall(const CallRecord& record) = 0;
};

struct TextResult {
  std::int32_t status = 0;
  std::string text;  // UTF-8, decoded from what the buffer held
};

struct CardTypeResult {
  std::int32_t status = 0;
  char code = 0;  // the one byte the library left
};

class CardLibrary {
 public:
  explicit CardLibrary(const CardLibraryTable& table) : table_(table) {}

  // nullptr stops reporting. The observer must outlive its registration.
  void SetObserver(CallObserver* observer) { observer_ = observer; }

  std::int32_t InitializeUsb(std::int32_t port);
  std::int32_t Buzzer(std::int32_t port, std::int32_t duration);
  // The library writes into `card_data_buf` itself: what it does not
  // overwrite keeps its earlier contents.
  std::int32_t ReadCard(std::int32_t port,
                        std::span<char, kCardDataBufferSize> card_data_buf);
  TextResult GuestCard(std::int32_t port, std::int32_t co_id,
                       std::int32_t reserved1, std::int32_t dai,
                       std::int32_t reserved2, std::int32_t reserved3,
                       std::string_view issue_time,
                       std::string_view checkout_time,
                       std::string_view lock_no);
  TextResult CardErase(std::int32_t port, std::int32_t co_id);
  CardTypeResult GetCardTypeByCardDataStr(std::string_view card_hex_str);
  TextResult GetGuestLockNoByCardDataStr(std::int32_t co_id,
                                         std::string_view card_hex_str);
  TextResult GetGuestETimeByCardDataStr(std::int32_t co_id,
                                        std::string_view card_hex_str);
  TextResult GetDLLVersion();

 private:
  void Report(const CallRecord& record);
  // The lock number and check-out time decoders share one signature.
  TextResult DecodeGuestField(std::string_view function,
                              GetGuestLockNoByCardDataStr_fn fn,
                              std::string_view output_name, std::int32_t co_id,
                              std::string_view card_hex_str);

  CardLibraryTable table_;
  CallObserver* observer_ = nullptr;
};

}  // namespace cardlib

#endif  // CARDLIB_CARD_CALLS_H_
