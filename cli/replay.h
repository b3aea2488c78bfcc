// quabel replay: a saved trace's calls made again, in their order, on the
// library quabel loads, each answer set beside the recorded one.
#ifndef CLI_REPLAY_H_
#define CLI_REPLAY_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cli/program.h"
#include "cli/session.h"
#include "trace/trace_reader.h"

namespace cli {

// A trace to replay is held whole before the first call; this many calls
// at most, so a file from elsewhere cannot take memory without end.
inline constexpr std::size_t kMaxReplayCalls = 200000;

struct ReplayRequest {
  std::string path;  // "-" for standard input
  std::optional<std::int64_t> process;
  bool cards = false;
  Format format = Format::kText;
};

// Every row of the trace, checked; or the exit status after the first bad
// line was reported. Nothing is called.
std::variant<std::vector<trace::RecordedCall>, int> ReadReplay(
    const ReplayRequest& request, const System& system);

// Makes the calls again on `library` and reports each difference; the
// exit status.
int Replay(const ReplayRequest& request,
           const std::vector<trace::RecordedCall>& calls,
           const Library& library, const System& system);

std::string ReplayHelp();

}  // namespace cli

#endif  // CLI_REPLAY_H_
