/*
 * Builds the help, usage and version texts as strings and leaves printing to the caller. The
 * general text and the help of one command are put together from kCommands and the library's
 * function descriptions, so command names, arguments and defaults follow those tables. The
 * synopsis, the options and the simulator's controls are written out by hand and have to be kept
 * in step with what the program accepts.
 */
#include "cli/help.h"

#include <algorithm>
#include <string_view>

#include "cli/commands.h"
#include "cli/steps.h"

namespace cli {
namespace {

// Shared by UsageText and HelpText. The sim forms stand here and again in SimUsage, with their
// explanation in SimHelp, so a new control has to be added in all three.
constexpr std::string_view kSynopsis =
    "usage: quabel [OPTIONS] COMMAND [NAME=VALUE]...\n"
    "       quabel [OPTIONS] --script FILE|-\n"
    "       quabel sim cards | put INDEX|none | read-fails on|off | slow MS |\n"
    "                  hang on|off | reset\n"
    "       quabel sim fail-next FUNCTION STATUS | put-data HEX\n"
    "       quabel serve\n"
    "       quabel watch [--json]\n"
    "       quabel replay [--cards] [--process PID] [--json] FILE|-\n"
    "       quabel diff [--mask NAME]... [--no-mask] [--json] A B\n"
    "       quabel help [COMMAND] | --help | --version\n";

// Text as long as `width` or longer comes back uncut and without a space after it, so a column
// must be wider than its longest entry. Width is counted in bytes, which fits ASCII names.
std::string Padded(std::string_view text, std::size_t width) {
  std::string padded(text);
  if (padded.size() < width) padded.append(width - padded.size(), ' ');
  return padded;
}

// How an argument's value is written in a usage line.
std::string Placeholder(const quabel::Argument& argument) {
  const InputDefault value = DefaultFor(argument);
  switch (value.fallback) {
    case Fallback::kNumber:
      return std::to_string(value.number);
    case Fallback::kNow:
      return "NOW";
    case Fallback::kCardOnEncoder:
      return "CARD";
    case Fallback::kNone:
      break;
  }
  // Reached when the argument has no default, so the word only says what sort of value to give.
  return argument.kind == quabel::ArgumentKind::kNumber ? "NUMBER" : "TEXT";
}

// The order of the tests matters: once numbers and inputs are out of the way, what is left is an
// output buffer, described by its size. A text output of 64 bytes gives "text, in a buffer of 64
// bytes", and a size of 1 gives "a one-byte code".
std::string Kind(const quabel::Argument& argument) {
  if (argument.number()) return "number";
  if (argument.input()) return "text";
  if (argument.size == 1) return "a one-byte code";
  return std::string(argument.text_output() ? "text" : "bytes") +
         ", in a buffer of " + std::to_string(argument.size) + " bytes";
}

// Goes by the same DefaultFor as Placeholder, so the usage line and the argument list agree. A new
// Fallback needs a case in both switches; without one it would be shown here as required.
std::string DefaultText(const quabel::Argument& argument) {
  const InputDefault value = DefaultFor(argument);
  switch (value.fallback) {
    case Fallback::kNumber:
      return "default " + std::to_string(value.number);
    case Fallback::kNow:
      return "default now, as ten digits YYMMDDHHMM";
    case Fallback::kCardOnEncoder:
      return "default the card on the encoder (ReadCard first)";
    case Fallback::kNone:
      break;
  }
  return "required";
}

// The functions that open the port first, by name.
std::string CardCommandNames() {
  std::string names;
  for (const Command& command : kCommands) {
    if (!OpensPort(command.function)) continue;
    if (!names.empty()) names += ", ";
    names += command.name();
  }
  return names;
}

}  // namespace

std::string UsageText() {
  return std::string(kSynopsis) + "quabel --help says more.\n";
}

std::string HelpText() {
  std::string text =
      "quabel: call the lock-card library's functions from a shell, a script "
      "or CI.\n\n";
  text += kSynopsis;
  text +=
      "\nCommands, by name or alias in any case, with arguments as "
      "NAME=VALUE\n(quabel help COMMAND lists them):\n";
  for (const Command& command : kCommands) {
    // The name and alias columns, 29 + 10, add up to the 39 used for sim, serve and watch below,
    // so the summaries line up. Change these widths together.
    text += "  " + Padded(command.name(), 29) + Padded(command.alias, 10) +
            std::string(command.summary) + "\n";
  }
  text += "  " + Padded("sim", 39) +
          "the simulated encoder's controls (quabel help sim)\n";
  text += "  " + Padded("serve", 39) +
          "serve one simulated encoder to every program of yours\n";
  text +=
      "  " + Padded("watch", 39) + "print every call the running host serves\n";
  // The names come from kCommands through OpensPort, so a new card command shows up here without
  // an edit.
  text += "\n" + CardCommandNames() +
          " open the port first with initializeUSB,\nas the window's first "
          "step does (once per script); a decode command without\n"
          "cardHexStr reads the card on the encoder first.\n";
  text += "\nOptions:\n";
#if defined(_WIN32)
  // The library's file name and the search order depend on the system, so the text is chosen when
  // the program is built.
  text +=
      "  --library PATH  load the library from PATH; without it Quabel.DLL "
      "is loaded\n"
      "                  from beside the program, then through the system's "
      "DLL search\n";
#else
  text +=
      "  --library PATH  load the library from PATH; without it "
      "libQuabel.so is loaded\n"
      "                  from beside the program, then from the package's "
      "own library\n"
      "                  folder (the simulated encoder), then from the "
      "system's path\n";
#endif
  text +=
      "  --json          one JSON object per call, one per line\n"
      "  --no-open       do not open the port before a card command\n"
      "  --script FILE   run FILE's commands, one per line (- reads standard "
      "input);\n"
      "                  # starts a comment; the first failed call stops it\n"
      "  --keep-going    with --script: go on after a failed call\n"
      "  --help, -h      this text; after a command, that command's help\n"
      "  --version       the version\n";
  // These numbers are written by hand; keep them in step with the exit status constants.
  text +=
      "\nExit status: 0 every call returned 0; 1 a call returned another "
      "status;\n2 a mistake in the command, nothing called; 3 the library "
      "could not be loaded.\n";
  return text;
}

// Lists inputs only, in the library's order, with brackets around those that have a default. A
// required text `t` and a number `n` that defaults to 5 give " t=TEXT [n=5]".
std::string CommandUsage(quabel::FunctionId function) {
  const quabel::Function& described = quabel::Describe(function);
  std::string usage = "usage: quabel " + std::string(described.name);
  for (const quabel::Argument& argument : described.arguments) {
    if (!argument.input()) continue;
    const bool required = DefaultFor(argument).fallback == Fallback::kNone;
    usage += required ? " " : " [";
    usage += std::string(argument.name) + "=" + Placeholder(argument);
    if (!required) usage += "]";
  }
  return usage + "\n";
}

// Starts with the usage line from CommandUsage, then adds the summary, the inputs and the outputs.
std::string CommandHelp(quabel::FunctionId function) {
  const Command& command = CommandFor(function);
  const quabel::Function& described = quabel::Describe(function);
  std::string text = CommandUsage(function);
  text += "\n" + std::string(described.name) + " (" +
          std::string(command.alias) + "): " + std::string(command.summary) +
          ".\n";
  if (OpensPort(function)) {
    text +=
        "Opens the port first (initializeUSB with this port), unless "
        "--no-open.\n";
  }
  // Measured over inputs and outputs together, so both lists share one column. The 2 added below
  // keeps two spaces after the longest name.
  std::size_t width = 0;
  for (const quabel::Argument& argument : described.arguments) {
    width = std::max(width, argument.name.size());
  }
  width += 2;
  // A function without inputs gets neither the heading nor the note on numbers and texts.
  if (described.InputCount() > 0) {
    text += "\nArguments, in the library's order:\n";
    for (const quabel::Argument& argument : described.arguments) {
      if (!argument.input()) continue;
      // For an input Kind gives "number" or "text", so a width of 8 leaves at least two spaces
      // before the default.
      text += "  " + Padded(argument.name, width) + Padded(Kind(argument), 8) +
              DefaultText(argument) + "\n";
    }
    text +=
        "A number is a decimal integer from -2147483648 to 2147483647; a "
        "text is\ngiven in UTF-8 and sent as GB2312, at most " +
        std::to_string(kMaxTextBytes) + " bytes.\n";
  }
  text += "\nReturns:\n";
  for (const quabel::Argument& argument : described.arguments) {
    if (argument.input()) continue;
    // Kind ends the line here, so its longer descriptions of buffers need no padding.
    text += "  " + Padded(argument.name, width) + Kind(argument) + "\n";
  }
  return text;
}

std::string SimUsage() {
  return "usage: quabel sim cards | put INDEX|none | read-fails on|off | "
         "slow MS |\n"
         "                 hang on|off | reset\n"
         "       quabel sim fail-next FUNCTION STATUS | put-data HEX\n";
}

// Begins with SimUsage, so the short and the long text show the same forms.
std::string SimHelp() {
  return SimUsage() +
         "\nThe simulated encoder's controls; the maker's library has none.\n"
         "  sim cards            the deck: index, name and current card data\n"
         "                       (* marks the card in the field)\n"
         "  sim put INDEX|none   lay deck card INDEX in the field, or take "
         "it away\n"
         "  sim read-fails on|off  make every read of the card fail, or "
         "not\n"
         "  sim slow MS          every call takes MS milliseconds to answer; "
         "0 clears it\n"
         "  sim hang on|off      calls wait without an answer until hang "
         "off\n"
         "  sim reset            back to the start: port closed, the start "
         "card in\n"
         "                       the field, every deck card as at start, no "
         "fault\n"
         "  sim fail-next FUNCTION STATUS  the next call of FUNCTION (a "
         "name or alias)\n"
         "                       returns STATUS and does nothing else\n"
         "  sim put-data HEX     lay the card that the card data string HEX "
         "describes\n"
         "                       in the field (a card of your own hotel, "
         "kept from\n"
         "                       ReadCard or GuestCard)\n"
         "The simulated encoder lives in the program that loaded it, unless "
         "a host\nserves the desk's encoder (quabel serve): then every "
         "program of yours\nshares it, and the controls change what they "
         "all read.\n";
}

std::string VersionText() {
  // The first literal becomes a std::string because two C strings cannot be joined with +.
  return std::string("quabel ") + LOCKCARD_VERSION + "\n";
}

}  // namespace cli
