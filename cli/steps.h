// What one command asks for, read from its words: a call of a library
// function with the inputs given (checked and converted, ready to cross), or
// one of the simulated encoder's controls. Reading a command calls nothing,
// so a mistake anywhere in a script is found before the first call.
#ifndef CLI_STEPS_H_
#define CLI_STEPS_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "abi/quabel_calls.h"
#include "cardlib/card_calls.h"

namespace cli {

// A mistake in what was typed: one line that names what is wrong, and the
// command it concerns, whose usage follows it.
struct UsageError {
  std::string message;
  std::optional<quabel::FunctionId> command = std::nullopt;
  bool simulator = false;  // a "sim" command
};

struct CallStep {
  quabel::FunctionId function;
  // One per input of the function (its numbers and texts), in order; no
  // value where the input was left out and takes its default.
  std::vector<std::optional<cardlib::CallInput>> inputs;
};

struct SimStep {
  enum class Action {
    kCards,
    kPut,
    kReadFails,
    kSlow,
    kHang,
    kReset,
    kFailNext,
    kPutData
  };
  Action action = Action::kCards;
  int card = -1;    // kPut: the deck index, -1 takes the card away
  bool on = false;  // kReadFails, kHang
  int ms = 0;       // kSlow: how long every call takes, 0 for no delay
  std::optional<quabel::FunctionId> function;  // kFailNext
  std::int32_t status = 0;                     // kFailNext
  std::string card_data;                       // kPutData
};

using Step = std::variant<CallStep, SimStep>;

// The longest text the library ever hands back (its largest buffer less
// the NUL); nothing longer is sent to it.
inline constexpr std::size_t kMaxTextBytes = QUABEL_TEXT_BUFFER_SIZE - 1;

// A number as an argument takes it: optional minus sign and decimal digits,
// at most 11 characters, within the 32-bit range. The error names the
// argument `name` and says why not.
std::variant<std::int32_t, std::string> ParseNumber(std::string_view name,
                                                    std::string_view text);

// A text as an argument takes it: UTF-8 with a GB2312 form, no NUL, at
// most kMaxTextBytes once encoded. Empty is a text like any other.
std::variant<cardlib::LibraryText, std::string> ParseText(
    std::string_view utf8);

// `words` is the command word followed by its arguments (name=value for a
// library function, the control's words for "sim").
std::variant<Step, UsageError> ParseStep(std::span<const std::string> words);

}  // namespace cli

#endif  // CLI_STEPS_H_
