// The library functions as commands: names, aliases, summaries, arguments,
// kinds and sizes all come from the calls' description; what the command
// line adds is only the values the window passes for the arguments it fills
// by itself.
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

// One command per function, in the list's order.
inline constexpr std::array<Command, quabel::kFunctionCount> kCommands = [] {
  std::array<Command, quabel::kFunctionCount> commands{};
  for (std::size_t i = 0; i < commands.size(); ++i) {
    const quabel::Function& function = quabel::kFunctions[i];
    commands[i] = {function.id, function.about.alias, function.about.summary};
  }
  return commands;
}();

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
