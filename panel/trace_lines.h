// The trace's lines as a window that draws them one by one keeps them: a
// bounded history that drops its oldest lines in steps, and the line of a
// call still running, which gives way to the call's record when it answers.
#ifndef PANEL_TRACE_LINES_H_
#define PANEL_TRACE_LINES_H_

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

#include "panel/panel_form.h"

namespace panel {

class TraceLines {
 public:
  TraceLines(std::size_t limit = kTraceLineLimit,
             std::size_t dropped_at_once = kTraceLinesDroppedAtOnce);

  // Adds the lines of `text` ("\n" between them) after the newest. Past the
  // limit the oldest go, `dropped_at_once` of them beyond it; the return is
  // how many went, so a window knows its rows moved.
  std::size_t Append(std::string_view text);
  // The same for the line of a call that has not answered yet, which
  // DropRunning takes off again.
  std::size_t AppendRunning(std::string_view line);
  // Takes the running call's line off; false when there is none.
  bool DropRunning();
  void Clear();

  std::size_t size() const { return lines_.size(); }
  const std::string& Line(std::size_t index) const { return lines_[index]; }
  // Every line, "\n" between them, as the formatter wrote them.
  std::string Text() const;

 private:
  std::size_t limit_;
  std::size_t dropped_at_once_;
  std::deque<std::string> lines_;
  bool running_ = false;  // the newest line is a running call's
};

}  // namespace panel

#endif  // PANEL_TRACE_LINES_H_
