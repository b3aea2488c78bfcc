// The monitor's trace table as text, the same in every front end: the
// cells of a call's row, and the process filter's entry for a process.
#ifndef MONITOR_TRACE_ROWS_H_
#define MONITOR_TRACE_ROWS_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "monitor/monitor_texts.h"
#include "monitor/monitored_call.h"

namespace monitor {

// A row's cells, in the order of kCallColumns.
using RowTexts = std::array<std::string, kCallColumns.size()>;

// The column the status and its meaning fill: the widest, which takes what
// the others leave.
inline constexpr std::size_t kStatusColumn = 4;

// Time of day to the millisecond, pid, program (marked when the spy saw
// the call), function, status with its meaning, milliseconds.
RowTexts RowTextsOf(const MonitoredCall& call);

// "4242  my_desk".
std::string ProcessText(std::int32_t pid, std::string_view program);

}  // namespace monitor

#endif  // MONITOR_TRACE_ROWS_H_
