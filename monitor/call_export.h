// The monitor's trace as it leaves the window: as text, each call as the
// panel's trace shows it under the process that made it, or as JSON Lines
// with the members of `quabel --json` and the process's own.
#ifndef MONITOR_CALL_EXPORT_H_
#define MONITOR_CALL_EXPORT_H_

#include <string>
#include <string_view>
#include <vector>

#include "monitor/call_history.h"
#include "monitor/monitored_call.h"

namespace monitor {

// "pid 4242  my_desk" over the call's lines and the fields they decode.
std::string CallAsText(const MonitoredCall& call);
// One JSON object and "\n".
std::string CallAsJsonLine(const MonitoredCall& call);

enum class ExportFormat { kText, kJsonLines };

// Text for a path that ends in ".txt" (in any case), else JSON Lines.
ExportFormat ExportFormatFor(std::string_view path);

// Every call `filter` shows, oldest first.
std::string ExportCalls(const std::vector<MonitoredCall>& calls,
                        const CallFilter& filter, ExportFormat format);
std::string ExportCalls(const CallHistory& history, const CallFilter& filter,
                        ExportFormat format);

}  // namespace monitor

#endif  // MONITOR_CALL_EXPORT_H_
