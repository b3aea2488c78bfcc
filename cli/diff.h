// quabel diff: two saved traces set side by side, call by call, per
// process, with what always differs between two runs masked.
#ifndef CLI_DIFF_H_
#define CLI_DIFF_H_

#include <cstddef>
#include <string>
#include <vector>

#include "cli/program.h"
#include "trace/call_report.h"

namespace cli {

// How far ahead diff looks, per process, for the call that brings two
// traces together again after a call only one of them has.
inline constexpr std::size_t kDiffWindow = 64;

struct DiffRequest {
  std::string a;  // "-" for standard input
  std::string b;
  // Member names masked wherever they stand (a member of a member too).
  std::vector<std::string> masks;
  trace::Format format = trace::Format::kText;
};

// What two runs never have alike: times, how long calls took, process and
// thread ids, call numbers, program names, the panel's time-stamped
// lines, and the issue time with the card fields that hold it.
std::vector<std::string> DefaultMasks();

// Compares the traces and prints each difference; the exit status (0 the
// same, 1 different, 2 a trace that cannot be read).
int Diff(const DiffRequest& request, const System& system);

std::string DiffHelp();

}  // namespace cli

#endif  // CLI_DIFF_H_
