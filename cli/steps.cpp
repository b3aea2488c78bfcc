/*
 * Turns the words of one command into a step that can be run, or into an error that says what was
 * wrong. ParseStep picks the branch by the first word: "sim" goes to a table of controls, anything
 * else is looked up as a library function whose name=value words are matched against its argument
 * list. Both branches use ParseNumber for numbers, and call texts go through ParseText. Parsing
 * stops at the first mistake, and a step is returned only once all its words have passed.
 */
#include "cli/steps.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "cli/commands.h"

namespace cli {
namespace {

constexpr std::size_t kMaxNumberLength = 11;  // a sign and ten digits

// What was typed, fit to be quoted in a one-line message: control
// characters would break the line.
std::string Quoted(std::string_view text) {
  // A tab or line feed comes out as '?'. The cast matters where char is signed: the bytes of a
  // UTF-8 character would be negative there, compare below 0x20 and be replaced too.
  std::string quoted = "'";
  for (const char c : text) {
    quoted += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
  }
  return quoted + "'";
}

// The names of the function's inputs, for a message.
std::string InputNames(const quabel::Function& function) {
  std::string names;
  for (const quabel::Argument& argument : function.arguments) {
    if (!argument.input()) continue;
    if (!names.empty()) names += ", ";
    names += argument.name;
  }
  return names;
}

// The index among the function's inputs of its argument `argument`.
std::size_t InputIndex(const quabel::Function& function, std::size_t argument) {
  // A step has slots for inputs only, while a function's argument list also holds what it returns.
  // Counting the inputs before the argument converts one index to the other: in a list of output,
  // input, input, argument 2 gets slot 1.
  std::size_t index = 0;
  for (std::size_t i = 0; i < argument; ++i) {
    index += function.arguments[i].input() ? 1 : 0;
  }
  return index;
}

// Sets `input` from the value given for `argument`; what is wrong with the
// value otherwise.
std::optional<std::string> ParseInput(
    const quabel::Argument& argument, std::string_view value,
    std::optional<cardlib::CallInput>& input) {
  const std::string name(argument.name);
  if (argument.kind == quabel::ArgumentKind::kNumber) {
    auto number = ParseNumber(name, value);
    // Both parsers return either a value or a message, so a string found here is the reason for
    // refusal and `input` stays unset.
    if (auto* why = std::get_if<std::string>(&number)) return std::move(*why);
    input = std::get<std::int32_t>(number);
    return std::nullopt;
  }
  auto text = ParseText(value);
  if (auto* why = std::get_if<std::string>(&text)) {
    // ParseText does not know the argument, so its messages start with a verb and the name is put
    // in front here. ParseNumber has already included it.
    return name + " " + std::move(*why);
  }
  input = std::move(std::get<cardlib::LibraryText>(text));
  return std::nullopt;
}

std::variant<Step, UsageError> ParseCall(quabel::FunctionId id,
                                         std::span<const std::string> words) {
  const quabel::Function& function = quabel::Describe(id);
  const auto error = [&](std::string message) -> UsageError {
    // Carrying the function's id lets the usage of this very command follow the message.
    return {std::string(function.name) + ": " + std::move(message), id};
  };
  // Every slot starts without a value, which later tells an input left out from one that was
  // given.
  CallStep step{id, std::vector<std::optional<cardlib::CallInput>>(
                        function.InputCount())};
  for (const std::string& word : words) {
    // Only the first '=' divides the word, so a value may contain more of them: "a=b=c" is the
    // name "a" with the value "b=c". "a=" gives an empty value, which a text accepts and a number
    // refuses.
    const std::size_t equals = word.find('=');
    if (equals == std::string::npos) {
      return error(Quoted(word) + " is not name=value; the arguments are " +
                   InputNames(function));
    }
    const std::string_view name = std::string_view(word).substr(0, equals);
    const std::string_view value = std::string_view(word).substr(equals + 1);
    const std::optional<std::size_t> found = FindArgument(function, name);
    if (!found) {
      return error("no argument " + Quoted(name) + "; the arguments are " +
                   InputNames(function));
    }
    const quabel::Argument& argument = function.arguments[*found];
    const std::string shown(argument.name);
    if (!argument.input()) {
      return error(shown + " is what " + std::string(function.name) +
                   " returns; it takes no value");
    }
    std::optional<cardlib::CallInput>& input =
        step.inputs[InputIndex(function, *found)];
    // A filled slot means an earlier word named the same argument. An empty text fills its slot as
    // well, so repeating the argument after it is still refused.
    if (input) return error(shown + " is given twice");
    if (std::optional<std::string> why = ParseInput(argument, value, input)) {
      return error(std::move(*why));
    }
  }
  // Reported in the function's order, the first one missing.
  std::size_t input = 0;
  for (const quabel::Argument& argument : function.arguments) {
    if (!argument.input()) continue;
    // The increment stands in the left operand because that one is evaluated for every input; on
    // the right it would be skipped for missing inputs and the slots would drift from the
    // arguments. An input that has a default may stay empty.
    if (!step.inputs[input++] &&
        DefaultFor(argument).fallback == Fallback::kNone) {
      return error(std::string(argument.name) + " is missing (" +
                   (argument.kind == quabel::ArgumentKind::kNumber ? "a number"
                                                                   : "a text") +
                   ")");
    }
  }
  return step;
}

// Each control's word and how many words it takes, its own included.
struct SimControl {
  std::string_view word;
  SimStep::Action action;
  std::size_t words;
};
// The word count is checked against this table before the arguments are read, so ParseSimArguments
// can index `words` without checks. A new control that reads words[2] must therefore be listed
// with 3.
constexpr SimControl kSimControls[] = {
    {"cards", SimStep::Action::kCards, 1},
    {"put", SimStep::Action::kPut, 2},
    {"read-fails", SimStep::Action::kReadFails, 2},
    {"slow", SimStep::Action::kSlow, 2},
    {"hang", SimStep::Action::kHang, 2},
    {"reset", SimStep::Action::kReset, 1},
    {"fail-next", SimStep::Action::kFailNext, 3},
    {"put-data", SimStep::Action::kPutData, 2},
};

// Fills in what the words after the control's own say; what is wrong with
// them otherwise.
std::optional<std::string> ParseSimArguments(std::span<const std::string> words,
                                             SimStep& step) {
  switch (step.action) {
    case SimStep::Action::kPut: {
      // Leaves `card` at its initial -1, which stands for no card.
      if (EqualsIgnoringCase(words[1], "none")) return std::nullopt;
      auto index = ParseNumber("put", words[1]);
      // A typed -1 is refused, so "none" is the one way to ask for an empty field. Only the sign
      // is checked: whether the deck has a card at that index is not known here.
      if (!std::holds_alternative<std::int32_t>(index) ||
          std::get<std::int32_t>(index) < 0) {
        return "put " + Quoted(words[1]) +
               ": give a deck index (sim cards lists them) or none";
      }
      step.card = std::get<std::int32_t>(index);
      return std::nullopt;
    }
    case SimStep::Action::kReadFails:
    case SimStep::Action::kHang:
      // False can mean "off" or a word that is neither, so the second comparison tells the two
      // apart.
      step.on = EqualsIgnoringCase(words[1], "on");
      if (!step.on && !EqualsIgnoringCase(words[1], "off")) {
        return words[0] + " " + Quoted(words[1]) + ": say on or off";
      }
      return std::nullopt;
    case SimStep::Action::kSlow: {
      auto ms = ParseNumber("slow", words[1]);
      if (!std::holds_alternative<std::int32_t>(ms) ||
          std::get<std::int32_t>(ms) < 0) {
        return "slow " + Quoted(words[1]) +
               ": give the milliseconds every call takes, 0 for none";
      }
      step.ms = std::get<std::int32_t>(ms);
      return std::nullopt;
    }
    case SimStep::Action::kFailNext: {
      step.function = FindCommand(words[1]);
      if (!step.function) {
        return "fail-next " + Quoted(words[1]) +
               ": give a library function (quabel --help lists them)";
      }
      // Any 32-bit value is accepted, negative ones included, since this is the status the
      // function will return.
      auto status = ParseNumber("status", words[2]);
      if (auto* why = std::get_if<std::string>(&status)) {
        return "fail-next: " + *why;
      }
      step.status = std::get<std::int32_t>(status);
      return std::nullopt;
    }
    case SimStep::Action::kPutData:
      // Taken as typed, with no check of its form; a string the encoder does not take shows up
      // only when the step runs.
      step.card_data = words[1];
      return std::nullopt;
    case SimStep::Action::kCards:
    case SimStep::Action::kReset:
      return std::nullopt;
  }
  return std::nullopt;
}

std::variant<Step, UsageError> ParseSim(std::span<const std::string> words) {
  const auto error = [](std::string message) -> UsageError {
    return {"sim: " + std::move(message), std::nullopt, true};
  };
  if (words.empty()) {
    return error(
        "say cards, put INDEX|none, read-fails on|off, slow MS, hang on|off, "
        "reset, fail-next FUNCTION STATUS or put-data HEX");
  }
  const std::string& action = words[0];
  // Upper and lower case are treated alike. When nothing matches, the result is the end of the
  // table and must not be dereferenced, hence the test that follows.
  const auto* const control =
      std::ranges::find_if(kSimControls, [&](const SimControl& known) {
        return EqualsIgnoringCase(action, known.word);
      });
  if (control == std::end(kSimControls)) {
    return error(
        "no control " + Quoted(action) +
        "; say cards, put, read-fails, slow, hang, reset, fail-next or "
        "put-data");
  }
  // The count includes the control's own word: "put 3" is two words and fits, while "put" alone or
  // "put 3 4" is refused.
  if (words.size() != control->words) {
    return error(action + (control->words == 1   ? " takes nothing more"
                           : control->words == 2 ? " takes one word"
                                                 : " takes two words"));
  }
  SimStep step;
  step.action = control->action;
  if (std::optional<std::string> why = ParseSimArguments(words, step)) {
    return error(std::move(*why));
  }
  return Step{step};
}

}  // namespace

std::variant<std::int32_t, std::string> ParseNumber(std::string_view name,
                                                    std::string_view text) {
  const std::string shown(name);
  if (text.empty()) return shown + " is empty; give a decimal integer";
  if (text.size() > kMaxNumberLength) {
    return shown + " is too long for a 32-bit integer (" +
           std::to_string(text.size()) + " characters)";
  }
  // Eleven characters reach at most 99999999999, which fits in 64 bits. An oversized number such
  // as 3000000000 is therefore parsed whole and reported as out of range, not as malformed.
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  // from_chars takes a minus sign but no plus sign, as the window shows
  // numbers.
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // Parsing "12x" succeeds but stops at the x, so the end has to be compared too. A lone "-" fails
  // with an error code.
  if (error != std::errc() || stop != end) {
    return shown + "=" + Quoted(text) + " is not a decimal integer";
  }
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    return shown + "=" + std::string(text) +
           " is out of range (-2147483648 to 2147483647)";
  }
  return static_cast<std::int32_t>(value);
}

std::variant<cardlib::LibraryText, std::string> ParseText(
    std::string_view utf8) {
  if (utf8.find('\0') != std::string_view::npos) {
    return std::string("holds a NUL character, which would cut it short");
  }
  cardlib::LibraryText text = cardlib::LibraryText::FromUtf8(utf8);
  if (!text.sendable()) {
    return std::string(
        "has no GB2312 form (a character outside GB2312, or "
        "not UTF-8)");
  }
  // The limit counts encoded bytes, not what was typed: ten Chinese characters are 30 bytes in
  // UTF-8 but 20 in GB2312.
  if (text.bytes().size() > kMaxTextBytes) {
    return "is too long: " + std::to_string(text.bytes().size()) +
           " bytes in GB2312, at most " + std::to_string(kMaxTextBytes);
  }
  return text;
}

std::variant<Step, UsageError> ParseStep(std::span<const std::string> words) {
  // Has to come first, since the lines below read words[0]. With a single word, subspan(1) is a
  // valid empty span.
  if (words.empty()) return UsageError{"no command given"};
  if (EqualsIgnoringCase(words[0], "sim")) return ParseSim(words.subspan(1));
  const std::optional<quabel::FunctionId> function = FindCommand(words[0]);
  if (!function) {
    return UsageError{"no command " + Quoted(words[0]) +
                      "; quabel --help lists them"};
  }
  return ParseCall(*function, words.subspan(1));
}

}  // namespace cli
