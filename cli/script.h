// A script: one command per line, as it would follow "quabel" in a shell.
#ifndef CLI_SCRIPT_H_
#define CLI_SCRIPT_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/steps.h"

namespace cli {

// A line's words: blanks (spaces, tabs) separate them; a word that starts
// with "#" starts a comment to the end of the line; '...' keeps its text
// as it is and "..." too, apart from \" and \\ inside it. A quote may open
// anywhere in a word: LockNo="A 1". The error says what is wrong.
std::variant<std::vector<std::string>, std::string> SplitWords(
    std::string_view line);

struct ScriptLine {
  std::size_t number = 0;  // from 1
  Step step;
};

// Every command of `text` (lines end in "\n" or "\r\n"; a UTF-8 byte order
// mark at the start is skipped), or the first mistake, its message starting
// with "line N: ".
std::variant<std::vector<ScriptLine>, UsageError> ParseScript(
    std::string_view text);

}  // namespace cli

#endif  // CLI_SCRIPT_H_
