#include "cli/commands.h"

#include <algorithm>

namespace cli {
namespace {

char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

struct NamedDefault {
  std::string_view argument;
  InputDefault value;
};

// What the window passes where the operator types nothing: the port and
// the buzzer's length are constants, Dai is the box's default, the
// reserved values are zeros, the issue time is the moment of the call and
// a card data string to decode is the card on the encoder.
constexpr NamedDefault kDefaults[] = {
    {"port", {Fallback::kNumber, 1}},
    {"duration", {Fallback::kNumber, 50}},
    {"Dai", {Fallback::kNumber, 1}},
    {"reserved1", {Fallback::kNumber, 0}},
    {"reserved2", {Fallback::kNumber, 0}},
    {"reserved3", {Fallback::kNumber, 0}},
    {"issueTime", {Fallback::kNow, 0}},
    {"cardHexStr", {Fallback::kCardOnEncoder, 0}},
};

// Each default names an input of some function, so a renamed argument
// cannot leave its default behind.
consteval bool EveryDefaultNamesAnInput() {
  for (const NamedDefault& named : kDefaults) {
    bool found = false;
    for (const quabel::Function& function : quabel::kFunctions) {
      for (const quabel::Argument& argument : function.arguments) {
        found = found || (argument.input() && argument.name == named.argument);
      }
    }
    if (!found) return false;
  }
  return true;
}
static_assert(EveryDefaultNamesAnInput());

}  // namespace

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(
      a, b, [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

const Command& CommandFor(quabel::FunctionId function) {
  return *std::ranges::find(kCommands, function, &Command::function);
}

std::optional<quabel::FunctionId> FindCommand(std::string_view word) {
  for (const Command& command : kCommands) {
    if (EqualsIgnoringCase(word, command.name()) ||
        EqualsIgnoringCase(word, command.alias)) {
      return command.function;
    }
  }
  return std::nullopt;
}

std::optional<std::size_t> FindArgument(const quabel::Function& function,
                                        std::string_view name) {
  for (std::size_t i = 0; i < function.arguments.size(); ++i) {
    if (EqualsIgnoringCase(function.arguments[i].name, name)) return i;
  }
  return std::nullopt;
}

InputDefault DefaultFor(const quabel::Argument& argument) {
  if (!argument.input()) return {};
  for (const NamedDefault& named : kDefaults) {
    if (named.argument == argument.name) return named.value;
  }
  return {};
}

bool OpensPort(quabel::FunctionId function) {
  return function != quabel::FunctionId::initializeUSB &&
         quabel::Describe(function).Find("port").has_value();
}

}  // namespace cli
