// The nine library functions as commands: what the command line adds to
// the calls' description is only a short alias and a one-line summary per
// function, and the values the window passes for the arguments it fills by
// itself. Names, arguments, kinds and sizes all come from the description.
#ifndef CLI_COMMANDS_H_
#define CLI_COMMANDS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "abi/quabel_calls.h"

namespace cli {

struct Command {
  quabel::FunctionId function;
  std::string_view alias;
  std::string_view summary;

  std::string_view name() const { return quabel::Describe(function).name; }
};

inline constexpr std::array<Command, quabel::kFunctionCount> kCommands = {{
    {quabel::FunctionId::initializeUSB, "open", "open the encoder's port"},
    {quabel::FunctionId::Buzzer, "beep", "sound the encoder's buzzer"},
    {quabel::FunctionId::ReadCard, "read",
     "read the card data string of the card on the encoder"},
    {quabel::FunctionId::GuestCard, "guest", "write a guest card"},
    {quabel::FunctionId::CardErase, "erase", "erase the card on the encoder"},
    {quabel::FunctionId::GetCardTypeByCardDataStr, "type",
     "decode a card data string's card type"},
    {quabel::FunctionId::GetGuestLockNoByCardDataStr, "lock-no",
     "decode a guest card's lock number"},
    {quabel::FunctionId::GetGuestETimeByCardDataStr, "checkout",
     "decode a guest card's check-out time"},
    {quabel::FunctionId::GetDLLVersion, "version",
     "the library's version text"},
}};

// Every function has exactly one command.
consteval bool EveryFunctionHasOneCommand() {
  for (const quabel::Function& function : quabel::kFunctions) {
    int found = 0;
    for (const Command& command : kCommands) {
      found += command.function == function.id ? 1 : 0;
    }
    if (found != 1) return false;
  }
  return true;
}
static_assert(EveryFunctionHasOneCommand());

const Command& CommandFor(quabel::FunctionId function);

// The function a command word names: its name or its alias, in any case.
std::optional<quabel::FunctionId> FindCommand(std::string_view word);

// The argument of `function` called `name`, in any case.
std::optional<std::size_t> FindArgument(const quabel::Function& function,
                                        std::string_view name);

// What an input that was left out stands for.
enum class Fallback {
  kNone,           // required
  kNumber,         // the window's constant
  kNow,            // the current local time as ten digits, YYMMDDHHMM
  kCardOnEncoder,  // the card data string that ReadCard returns now
};

struct InputDefault {
  Fallback fallback = Fallback::kNone;
  std::int32_t number = 0;  // kNumber
};

// The window's value for the input `argument`, by its name.
InputDefault DefaultFor(const quabel::Argument& argument);

// A card command opens the port before it talks to the encoder: every
// function that takes a port, apart from the one that opens it.
bool OpensPort(quabel::FunctionId function);

// "open" etc. are ASCII; the comparison folds ASCII letters only.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace cli

#endif  // CLI_COMMANDS_H_
