// The program's one way into the lock-card library: one generic path, made
// from the calls' description, gives each call fresh, zero-filled buffers of
// the documented sizes with guard bytes behind them, converts the texts it
// passes and returns between UTF-8 and GB2312, and reports every call to an
// observer (the encoder panel's trace). The typed calls below are that path
// with the program's own argument types.
#ifndef CARDLIB_CARD_CALLS_H_
#define CARDLIB_CARD_CALLS_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "cardlib/call_runner.h"
#include "cardlib/library_table.h"

namespace cardlib {

inline constexpr std::size_t kCardDataBufferSize =
    QUABEL_CARD_DATA_BUFFER_SIZE;                                        // 129
inline constexpr std::size_t kTextBufferSize = QUABEL_TEXT_BUFFER_SIZE;  // 257
inline constexpr std::size_t kShortBufferSize = QUABEL_SHORT_BUFFER_SIZE;  // 33

// A text on its way into the library, as the bytes that will cross: either
// bytes the library itself returned, passed back exactly as they came (even
// where they are no GB2312), or the program's UTF-8 converted to GB2312.
class LibraryText {
 public:
  static LibraryText FromLibrary(std::string bytes);
  static LibraryText FromUtf8(std::string_view utf8);

  // False when a UTF-8 text had no GB2312 form: such a text is never sent.
  bool sendable() const { return sendable_; }
  // What crosses; for a text that cannot be sent, the UTF-8 it was, so the
  // trace still shows what was declined.
  const std::string& bytes() const { return bytes_; }

 private:
  LibraryText(std::string bytes, bool sendable)
      : bytes_(std::move(bytes)), sendable_(sendable) {}

  std::string bytes_;
  bool sendable_;
};

// One argument or returned value of a traced call.
struct TracedValue {
  std::string name;                    // the parameter's name, e.g. "coID"
  std::optional<std::int32_t> number;  // integer arguments
  std::string bytes;  // texts: the raw GB2312 bytes, up to the first NUL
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
  std::int32_t status = 0;  // meaningless unless called
  // False when the program declined to call: a text it was to pass had no
  // GB2312 form, or the library lacks the function.
  bool called = true;
  // The library lacks the function (one it may lack): nothing was called.
  bool missing = false;
};

class CallObserver {
 public:
  virtual ~CallObserver() = default;
  virtual void OnCall(const CallRecord& record) = 0;
  // `function` has been called and has not answered for `seconds` seconds;
  // told each second from kUnansweredAfter on, before its OnCall.
  virtual void OnUnanswered(std::string_view /*function*/, int /*seconds*/) {}
};

// One input of a call, in the order of the function's inputs (its numbers
// and texts; the outputs are the call's own).
using CallInput = std::variant<std::int32_t, LibraryText>;

struct TextResult {
  std::int32_t status = 0;  // meaningless unless called
  std::string text;         // UTF-8, decoded from what the buffer held
  std::string bytes;        // what the buffer held, as it came
  bool called = true;       // as in CallRecord
};

struct CardTypeResult {
  std::int32_t status = 0;  // meaningless unless called
  char code = 0;            // the one byte the library left
  bool called = true;       // as in CallRecord
};

// The outcomes of the two guest decode functions that the program tells
// apart; every other status is unrecognised.
enum class GuestDecodeOutcome {
  kDecoded,
  kInvalidCardData,
  kCardOfOtherHotel,
  kNotGuestCard,
  kUnrecognised,
};
GuestDecodeOutcome ClassifyGuestDecode(std::int32_t status);

class CardLibrary {
 public:
  explicit CardLibrary(const CardLibraryTable& table) : table_(table) {}

  // False when the library lacks `function` (one a library may lack).
  bool Has(quabel::FunctionId function) const {
    return Slot(table_, function) != nullptr;
  }

  // nullptr stops reporting. The observer must outlive its registration.
  void SetObserver(CallObserver* observer) { observer_ = observer; }
  // Who waits for each call; nullptr calls right here. The runner must
  // outlive its registration.
  void SetRunner(CallRunner* runner) { runner_ = runner; }

  // Calls `function` with `inputs`, one per number or text it takes, in
  // order, and reports the call. A text with no GB2312 form, or inputs that
  // do not match the function, or a function the library lacks, and
  // nothing is called. `in_out`, when given,
  // is the caller's own buffer for the function's one output buffer: the
  // library sees its earlier contents and it takes all of the library's
  // bytes afterwards.
  CallRecord Call(quabel::FunctionId function,
                  std::span<const CallInput> inputs,
                  std::span<char> in_out = {});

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
  CardTypeResult GetCardTypeByCardDataStr(const LibraryText& card_hex_str);
  TextResult GetGuestLockNoByCardDataStr(std::int32_t co_id,
                                         const LibraryText& card_hex_str);
  TextResult GetGuestETimeByCardDataStr(std::int32_t co_id,
                                        const LibraryText& card_hex_str);
  TextResult GetDLLVersion();

 private:
  void Report(const CallRecord& record);
  // Makes `call` through the runner, when one is set, or right here.
  std::int32_t RunCall(std::string_view function,
                       const std::function<std::int32_t()>& call);
  // The outcome of a call whose one output is a text.
  TextResult TextCall(quabel::FunctionId function,
                      std::span<const CallInput> inputs);

  CardLibraryTable table_;
  CallObserver* observer_ = nullptr;
  CallRunner* runner_ = nullptr;
};

}  // namespace cardlib

#endif  // CARDLIB_CARD_CALLS_H_
