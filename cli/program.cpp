#include "cli/program.h"

#include <vector>

#include "cli/commands.h"
#include "cli/diff.h"
#include "cli/help.h"
#include "cli/replay.h"
#include "cli/script.h"

namespace cli {
namespace {

struct Invocation {
  bool help = false;
  bool version = false;
  std::string library;
  Format format = Format::kText;
  bool open_port = true;
  bool keep_going = false;
  std::optional<std::string> script;
  // replay and diff only.
  bool cards = false;
  std::optional<std::string> process;
  std::vector<std::string> masks;
  bool no_mask = false;
  std::vector<std::string> words;  // the command and its arguments
};

// The value of the option `name` in args[i]: after "=" in the same word,
// or the next word.
std::optional<std::string> OptionValue(std::span<const std::string> args,
                                       std::size_t& i, std::string_view name) {
  const std::string& word = args[i];
  if (word.size() > name.size()) return word.substr(name.size() + 1);
  if (i + 1 == args.size()) return std::nullopt;
  return args[++i];
}

// Sets the option `word` that takes no value; false for no such option.
bool SetFlag(std::string_view word, Invocation& invocation) {
  if (word == "--help" || word == "-h") {
    invocation.help = true;
  } else if (word == "--version") {
    invocation.version = true;
  } else if (word == "--json") {
    invocation.format = Format::kJson;
  } else if (word == "--no-open") {
    invocation.open_port = false;
  } else if (word == "--keep-going") {
    invocation.keep_going = true;
  } else if (word == "--cards") {
    invocation.cards = true;
  } else if (word == "--no-mask") {
    invocation.no_mask = true;
  } else {
    return false;
  }
  return true;
}

// Options may stand anywhere; every other word belongs to the command.
std::variant<Invocation, UsageError> ParseArguments(
    std::span<const std::string> args) {
  Invocation invocation;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    // A lone "-" or a negative number is a word, not an option.
    if (!word.starts_with("--") && word != "-h") {
      invocation.words.push_back(word);
      continue;
    }
    const auto is = [&](std::string_view name) {
      return word.starts_with(name) &&
             (word.size() == name.size() || word[name.size()] == '=');
    };
    std::string_view name;
    for (const std::string_view option :
         {"--library", "--script", "--process", "--mask"}) {
      if (is(option)) name = option;
    }
    if (!name.empty()) {
      std::optional<std::string> value = OptionValue(args, i, name);
      if (!value || value->empty()) {
        return UsageError{std::string(name) + " needs a value"};
      }
      if (name == "--library") {
        invocation.library = std::move(*value);
      } else if (name == "--script") {
        invocation.script = std::move(*value);
      } else if (name == "--process") {
        invocation.process = std::move(*value);
      } else {
        invocation.masks.push_back(std::move(*value));
      }
      continue;
    }
    if (!SetFlag(word, invocation)) {
      return UsageError{"no option '" + word + "'"};
    }
  }
  return invocation;
}

// The help asked for: overall, a command's or the simulator's.
int Help(std::optional<std::string_view> topic, const System& system) {
  if (!topic) {
    system.out(HelpText());
    return kExitSuccess;
  }
  if (EqualsIgnoringCase(*topic, "sim")) {
    system.out(SimHelp());
    return kExitSuccess;
  }
  if (EqualsIgnoringCase(*topic, "replay")) {
    system.out(ReplayHelp());
    return kExitSuccess;
  }
  if (EqualsIgnoringCase(*topic, "diff")) {
    system.out(DiffHelp());
    return kExitSuccess;
  }
  if (const std::optional<quabel::FunctionId> function = FindCommand(*topic)) {
    system.out(CommandHelp(*function));
    return kExitSuccess;
  }
  system.err("quabel: no command '" + std::string(*topic) + "'\n" +
             UsageText());
  return kExitUsage;
}

int Usage(const UsageError& error, std::string_view where,
          const System& system) {
  std::string text = "quabel: " + std::string(where) + error.message + "\n";
  if (error.command) {
    text += CommandUsage(*error.command);
    text += "quabel help " + std::string(CommandFor(*error.command).name()) +
            " lists its arguments.\n";
  } else if (error.simulator) {
    text += SimUsage();
  } else {
    text += UsageText();
  }
  system.err(text);
  return kExitUsage;
}

// A library named without a folder is that file here, never one found by
// the search: the search is what the default name is for.
std::string AsFile(const std::string& library) {
  if (library.empty() || library.find_first_of("/\\") != std::string::npos) {
    return library;
  }
  return "./" + library;
}

// Where a message is about: "FILE: line N: " in a script, else nothing.
std::string At(std::string_view where, std::size_t line) {
  std::string at(where);
  if (line > 0) at += "line " + std::to_string(line) + ": ";
  return at;
}

// What the controls need that only the loaded library can say: that it
// has them, and which deck cards there are.
std::optional<int> CheckSimSteps(const std::vector<ScriptLine>& steps,
                                 const Library& library, std::string_view where,
                                 const System& system) {
  for (const ScriptLine& line : steps) {
    const auto* sim = std::get_if<SimStep>(&line.step);
    if (sim == nullptr) continue;
    if (!library.simulator) {
      system.err("quabel: the library " + library.path +
                 " has no simulator controls: sim works on the simulated "
                 "encoder only\n");
      return kExitLoad;
    }
    const int deck_size = library.simulator->DeckSize();
    if (sim->action == SimStep::Action::kPut && sim->card >= deck_size) {
      const std::string at = At(where, line.number);
      return Usage(
          {"sim: put " + std::to_string(sim->card) +
               ": the deck has cards 0 to " + std::to_string(deck_size - 1),
           std::nullopt, true},
          at, system);
    }
  }
  return std::nullopt;
}

// Every command, read before anything is called; or the exit status
// after a mistake was reported.
std::variant<std::vector<ScriptLine>, int> ReadSteps(
    const Invocation& invocation, const std::string& where,
    const System& system) {
  if (!invocation.script) {
    auto step = ParseStep(invocation.words);
    if (const auto* error = std::get_if<UsageError>(&step)) {
      return Usage(*error, "", system);
    }
    return std::vector<ScriptLine>{{0, std::move(std::get<Step>(step))}};
  }
  if (!invocation.words.empty()) {
    return Usage({"give a command or --script, not both"}, "", system);
  }
  const ScriptText script = system.read_script(*invocation.script);
  if (!script.text) {
    system.err("quabel: cannot read the script " + *invocation.script + ": " +
               script.error + "\n");
    return kExitUsage;
  }
  auto steps = ParseScript(*script.text);
  if (const auto* error = std::get_if<UsageError>(&steps)) {
    return Usage(*error, where, system);
  }
  return std::move(std::get<std::vector<ScriptLine>>(steps));
}

int RunSteps(const Invocation& invocation, const Library& library,
             const std::vector<ScriptLine>& steps, const std::string& where,
             const System& system) {
  Session session(library, invocation.format, invocation.open_port, system.out);
  bool failed = false;
  bool mistaken = false;
  for (const ScriptLine& line : steps) {
    const std::optional<std::size_t> number =
        invocation.script ? std::optional<std::size_t>(line.number)
                          : std::nullopt;
    const StepOutcome outcome = session.Run(line.step, number);
    if (outcome.ok) continue;
    failed = true;
    mistaken = mistaken || outcome.mistake;
    std::string message = "quabel: " + At(where, line.number) + outcome.failure;
    if (invocation.script && !invocation.keep_going) {
      message += "; the script stops here (--keep-going goes on)";
    }
    system.err(message + "\n");
    if (!invocation.keep_going) break;
  }
  if (mistaken) return kExitUsage;
  return failed ? kExitCallFailed : kExitSuccess;
}

// The options `invocation` has that `command` does not take, by name.
std::optional<std::string> ForeignOption(const Invocation& invocation,
                                         std::string_view command) {
  const bool replay = command == "replay";
  const bool diff = command == "diff";
  const bool call = !replay && !diff;
  const std::pair<bool, std::string_view> options[] = {
      {invocation.cards && !replay, "--cards"},
      {invocation.process && !replay, "--process"},
      {!invocation.masks.empty() && !diff, "--mask"},
      {invocation.no_mask && !diff, "--no-mask"},
      {!invocation.library.empty() && diff, "--library"},
      {invocation.script && !call, "--script"},
      {!invocation.open_port && !call, "--no-open"},
      {invocation.keep_going && !call, "--keep-going"},
  };
  for (const auto& [given, name] : options) {
    if (given) return std::string(name);
  }
  return std::nullopt;
}

int RunReplayCommand(const Invocation& invocation, const System& system) {
  if (invocation.words.size() != 2) {
    return Usage({"replay takes one trace: FILE or - for standard input"}, "",
                 system);
  }
  ReplayRequest request{invocation.words[1], std::nullopt, invocation.cards,
                        invocation.format};
  if (invocation.process) {
    const auto pid = ParseNumber("--process", *invocation.process);
    if (const auto* error = std::get_if<std::string>(&pid)) {
      return Usage({*error}, "", system);
    }
    request.process = std::get<std::int32_t>(pid);
  }
  auto calls = ReadReplay(request, system);
  if (const int* status = std::get_if<int>(&calls)) return *status;
  auto opened = system.open_library(AsFile(invocation.library));
  if (const auto* refusal = std::get_if<std::string>(&opened)) {
    system.err(*refusal + "\n");
    return kExitLoad;
  }
  return Replay(request, std::get<std::vector<trace::RecordedCall>>(calls),
                std::get<Library>(opened), system);
}

int RunDiffCommand(const Invocation& invocation, const System& system) {
  if (invocation.words.size() != 3) {
    return Usage({"diff takes two traces: A B"}, "", system);
  }
  DiffRequest request{invocation.words[1], invocation.words[2], DefaultMasks(),
                      invocation.format};
  if (invocation.no_mask) request.masks.clear();
  for (const std::string& mask : invocation.masks) {
    request.masks.push_back(mask);
  }
  return Diff(request, system);
}

}  // namespace

int RunQuabel(std::span<const std::string> args, const System& system) {
  auto parsed = ParseArguments(args);
  if (const auto* error = std::get_if<UsageError>(&parsed)) {
    return Usage(*error, "", system);
  }
  const Invocation& invocation = std::get<Invocation>(parsed);
  const std::vector<std::string>& words = invocation.words;
  const bool help_word = !words.empty() && EqualsIgnoringCase(words[0], "help");
  if (invocation.help || help_word) {
    const std::size_t topic_at = help_word ? 1 : 0;
    return Help(words.size() > topic_at
                    ? std::optional<std::string_view>(words[topic_at])
                    : std::nullopt,
                system);
  }
  if (invocation.version) {
    system.out(VersionText());
    return kExitSuccess;
  }

  const std::string_view command =
      words.empty() ? std::string_view() : std::string_view(words[0]);
  if (const std::optional<std::string> option =
          ForeignOption(invocation, command)) {
    return Usage({*option + " does not go with " +
                  (command == "replay" || command == "diff"
                       ? std::string(command)
                       : std::string("a call or a script"))},
                 "", system);
  }
  if (command == "replay") return RunReplayCommand(invocation, system);
  if (command == "diff") return RunDiffCommand(invocation, system);

  std::string where;  // "FILE: " for a script's messages
  if (invocation.script) {
    where = (*invocation.script == "-" ? std::string("standard input")
                                       : *invocation.script) +
            ": ";
  }
  auto steps = ReadSteps(invocation, where, system);
  if (const int* status = std::get_if<int>(&steps)) return *status;
  const auto& lines = std::get<std::vector<ScriptLine>>(steps);

  auto opened = system.open_library(AsFile(invocation.library));
  if (const auto* refusal = std::get_if<std::string>(&opened)) {
    system.err(*refusal + "\n");
    return kExitLoad;
  }
  const Library& library = std::get<Library>(opened);
  if (const std::optional<int> status =
          CheckSimSteps(lines, library, where, system)) {
    return *status;
  }
  return RunSteps(invocation, library, lines, where, system);
}

}  // namespace cli
