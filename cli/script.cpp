/*
 * Turns a script's text into steps in one pass and stops at the first mistake. ParseScript cuts
 * off a line, SplitWords makes words of it, and ParseStep makes a step of the words. An error from
 * either gets the line number in front.
 */
#include "cli/script.h"

#include <optional>

namespace cli {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Appends to `word` the text quoted from line[open], the quote, on; the
// index of the closing quote, or npos when there is none. Inside double
// quotes \" and \\ stand for the character.
std::size_t AppendQuoted(std::string_view line, std::size_t open,
                         std::string& word) {
  const char quote = line[open];
  for (std::size_t i = open + 1; i < line.size(); ++i) {
    if (line[i] == quote) return i;
    // The backslash is skipped and the next character appended, so an escaped quote never reaches
    // the closing test above. Any other backslash stays in the word.
    if (quote == '"' && line[i] == '\\' && i + 1 < line.size() &&
        (line[i + 1] == '"' || line[i + 1] == '\\')) {
      ++i;
    }
    word += line[i];
  }
  return std::string_view::npos;
}

}  // namespace

std::variant<std::vector<std::string>, std::string> SplitWords(
    std::string_view line) {
  std::vector<std::string> words;
  // An optional tells no word from an empty one: "" or '' yields an empty word.
  std::optional<std::string> word;  // no value between words
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (IsBlank(c)) {
      if (word) words.push_back(std::move(*word));
      word.reset();
      continue;
    }
    // Inside a word "#" is ordinary text: a#b is one word.
    if (c == '#' && !word) break;
    if (!word) word.emplace();
    if (c == '"' || c == '\'') {
      i = AppendQuoted(line, i, *word);
      // Test before the loop's ++i, which would wrap npos to 0 and read the line again.
      if (i == std::string_view::npos) {
        return std::string("a quote (") + c + ") is not closed";
      }
    } else {
      *word += c;
    }
  }
  if (word) words.push_back(std::move(*word));
  return words;
}

std::variant<std::vector<ScriptLine>, UsageError> ParseScript(
    std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(3);
  std::vector<ScriptLine> lines;
  std::size_t number = 0;
  while (!text.empty()) {
    // Blank and comment lines count too, so numbers match an editor's.
    ++number;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);

    const std::string at = "line " + std::to_string(number) + ": ";
    auto split = SplitWords(line);
    if (const auto* why = std::get_if<std::string>(&split)) {
      return UsageError{at + *why};
    }
    const auto& words = std::get<std::vector<std::string>>(split);
    if (words.empty()) continue;
    auto step = ParseStep(words);
    if (auto* error = std::get_if<UsageError>(&step)) {
      error->message.insert(0, at);
      return std::move(*error);
    }
    lines.push_back({number, std::move(std::get<Step>(step))});
  }
  return lines;
}

}  // namespace cli
