// One call through the spy as it is recorded: who made it, when, how long
// it took, and the call itself as the panel's trace and the command line's
// JSON show it.
#ifndef SPY_RECORD_H_
#define SPY_RECORD_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "abi/quabel_calls.h"
#include "cardlib/card_calls.h"
#include "platform/date_time.h"

namespace spy {

struct SpyRecord {
  std::uint64_t sequence = 0;  // 1 for the process's first call
  std::uint64_t process_id = 0;
  std::uint64_t thread_id = 0;
  std::string program;
  platform::LocalDateTime start;
  double ms = 0;  // how long the target took
  cardlib::CallRecord call;
  std::optional<std::string> meaning;
  std::string trace;    // the encoder panel's lines for the call
  std::string library;  // the target's file, as the system opened it
  bool forwarded = true;
  // Why the spy could not forward: set in the first record that was not
  // forwarded only.
  std::string spy_error;
};

// What the caller passed to `function`, read from `raw` before the call:
// numbers, and texts up to their NUL (a null text as an empty one).
cardlib::CallRecord RecordInputs(quabel::FunctionId function,
                                 std::span<const quabel::RawArgument> raw);

// Adds what the target left in the outputs of `raw` and its `status`. An
// output is read within its documented size only: a text up to its NUL or
// the buffer's end, a code as its one byte. A null output is recorded
// empty.
void RecordOutputs(cardlib::CallRecord& record, quabel::FunctionId function,
                   std::span<const quabel::RawArgument> raw,
                   std::int32_t status);

// One JSON line: the members of `quabel --json` for the call, and the
// spy's own around them. `dropped` counts the records that did not reach
// this line's destination since the previous one that did.
std::string RecordAsJsonLine(const SpyRecord& record, std::uint64_t dropped);

}  // namespace spy

#endif  // SPY_RECORD_H_
