// quabel from its arguments to its exit status, with everything it needs
// from the system passed in, so tests run it on a test double.
#ifndef CLI_PROGRAM_H_
#define CLI_PROGRAM_H_

#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "cli/session.h"

namespace cli {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitCallFailed = 1;  // a call returned non-zero
inline constexpr int kExitUsage = 2;       // nothing was called
inline constexpr int kExitLoad = 3;        // the library could not be used

struct ScriptText {
  std::optional<std::string> text;  // no value: could not be read
  std::string error;                // why not
};

struct InputFile {
  std::unique_ptr<std::istream> stream;  // null: could not be opened
  std::string error;                     // why not
};

struct System {
  // Loads the library `path` (empty: the default name, searched for);
  // the window's refusal text when it cannot.
  std::function<std::variant<Library, std::string>(const std::string& path)>
      open_library;
  // A script's text; "-" is standard input.
  std::function<ScriptText(const std::string& path)> read_script;
  std::function<void(std::string_view)> out;
  std::function<void(std::string_view)> err;
  // A trace to read line by line; "-" is standard input.
  std::function<InputFile(const std::string& path)> open_input = {};
};

// `args` are the words after the program's name, as UTF-8.
int RunQuabel(std::span<const std::string> args, const System& system);

}  // namespace cli

#endif  // CLI_PROGRAM_H_
