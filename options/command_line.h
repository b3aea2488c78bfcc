// The program's own command-line options, apart from any toolkit, so both
// front ends read them the same way. Arguments that are not ours are handed
// on untouched: Qt has options of its own (-platform, -style...); the
// Windows program, with no toolkit to take them, refuses them.
#ifndef OPTIONS_COMMAND_LINE_H_
#define OPTIONS_COMMAND_LINE_H_

#include <string>
#include <string_view>
#include <vector>

namespace options {

enum class Action {
  kRun,      // start the window
  kHelp,     // print the usage and exit 0
  kVersion,  // print the version and exit 0
  kError,    // print `error` and exit with kUsageErrorStatus
};

// Shared with "no display": the program could not start as asked.
inline constexpr int kUsageErrorStatus = 2;

struct CommandLine {
  Action action = Action::kRun;
  // The lock-card library to load; empty means the default name and search.
  // When set it always names a folder as well (a bare file name becomes one
  // in the current folder: "./" here, ".\\" on Windows), so the loader takes
  // it as a path rather than a name to search for.
  std::string library;
  std::string error;
  // With kRun: argv[0] (when there is one) and every argument that is not
  // ours, in order, followed by a null pointer: what the toolkit is to see.
  std::vector<char*> rest;
};

// Reads --library PATH (or --library=PATH), --help (-h) and --version. The
// first of --help and --version wins over everything after it; a mistake
// with --library before it is still reported. The argument after
// --library is always its path, even one that looks like an option.
CommandLine ParseCommandLine(int argc, char** argv);

// The command's name as the user typed it, without its folder;
// "lockcard-demo" when there is none.
std::string ProgramName(const char* argv0);

std::string UsageText(std::string_view program);
std::string VersionText(std::string_view program);
// For an argument that neither we nor the toolkit took.
std::string UnknownArgumentText(std::string_view program,
                                std::string_view argument);

}  // namespace options

#endif  // OPTIONS_COMMAND_LINE_H_
