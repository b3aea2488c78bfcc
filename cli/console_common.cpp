/*
 * Reads a whole script through OpenInput, so a file and standard input take one path.
 */
#include <sstream>

#include "cli/console.h"

namespace cli {

ScriptText ReadScript(const std::string& path) {
  InputFile input = OpenInput(path);
  if (!input.stream) return {std::nullopt, std::move(input.error)};
  std::ostringstream text;
  // Inserting an empty input sets failbit on `text`, but the result is still an empty script, not
  // an error.
  text << input.stream->rdbuf();
  return {text.str(), {}};
}

}  // namespace cli
