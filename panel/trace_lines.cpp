/*
 * Keeps lines in a deque, with a flag telling whether the newest one is provisional. Append splits
 * the text and trims the front; AppendRunning goes through it and then sets the flag that
 * DropRunning reads. Append and Clear reset the flag, so a provisional line can be taken back only
 * while it is still the newest.
 */
#include "panel/trace_lines.h"

#include <algorithm>

namespace panel {

TraceLines::TraceLines(std::size_t limit, std::size_t dropped_at_once)
    : limit_(std::max<std::size_t>(limit, 1)),
      dropped_at_once_(std::min(dropped_at_once, limit_ - 1)) {}

std::size_t TraceLines::Append(std::string_view text) {
  running_ = false;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    // For the last piece `end` is npos and substr clamps the huge count; an empty text therefore
    // adds one empty line.
    lines_.emplace_back(text.substr(start, end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  if (lines_.size() <= limit_) return 0;
  // With a limit of 100 and a step of 10, the 101st line drops 11 and leaves 90. The constructor
  // keeps the step below the limit, so the newest line survives.
  const std::size_t dropped = lines_.size() - limit_ + dropped_at_once_;
  lines_.erase(lines_.begin(),
               lines_.begin() + static_cast<std::ptrdiff_t>(dropped));
  return dropped;
}

std::size_t TraceLines::AppendRunning(std::string_view line) {
  const std::size_t dropped = Append(line);
  running_ = true;
  return dropped;
}

bool TraceLines::DropRunning() {
  if (!running_) return false;
  lines_.pop_back();
  running_ = false;
  return true;
}

void TraceLines::Clear() {
  lines_.clear();
  running_ = false;
}

std::string TraceLines::Text() const {
  std::size_t length = 0;
  for (const std::string& line : lines_) length += line.size() + 1;
  std::string text;
  text.reserve(length);
  for (const std::string& line : lines_) {
    if (&line != &lines_.front()) text += '\n';
    text += line;
  }
  return text;
}

}  // namespace panel
