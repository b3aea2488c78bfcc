// A saved trace as the monitor shows it: the JSON Lines that the monitor's
// Save, `quabel --json`, `quabel watch --json` and the spy's log write, read
// back into the calls the monitor keeps. A trace comes from elsewhere (a
// hotel's desk), so each line is checked whole before anything is shown;
// one bad line refuses the file, named by its line, as `quabel replay` does.
#ifndef MONITOR_TRACE_FILE_H_
#define MONITOR_TRACE_FILE_H_

#include <cstddef>
#include <istream>
#include <string>
#include <variant>
#include <vector>

#include "monitor/call_history.h"
#include "monitor/monitored_call.h"

namespace monitor {

struct TraceFile {
  // The newest kCallLimit calls at most, oldest first, numbered from 1.
  std::vector<MonitoredCall> calls;
  // Rows the live monitor does not show either: controls, calls the spy
  // did not forward or that were never made, the encoder's states.
  std::size_t skipped = 0;
  std::size_t left_out = 0;  // the oldest calls beyond kCallLimit
};

// Reads every line of `in`; `name` (the file's) begins the message of a
// refusal: "trace.jsonl: line 7: status is missing".
std::variant<TraceFile, std::string> ReadTraceFile(std::istream& in,
                                                   const std::string& name);
// The same for the file at `path` (UTF-8).
std::variant<TraceFile, std::string> OpenTraceFile(const std::string& path);

// The file's name without its folder, for the window's title.
std::string TraceFileName(const std::string& path);
// What the window says above the trace: the file's path, how many calls,
// how many rows were skipped, how many of the oldest were left out.
std::string TraceFileText(const std::string& path, const TraceFile& file);

}  // namespace monitor

#endif  // MONITOR_TRACE_FILE_H_
