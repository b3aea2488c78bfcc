#include "monitor/call_export.h"

#include <optional>

#include "cli/json.h"
#include "cli/report.h"

namespace monitor {
namespace {

cli::CallReport ReportOf(const MonitoredCall& call) {
  return {call.call, call.at, call.ms, call.meaning, false, std::nullopt};
}

}  // namespace

std::string CallAsText(const MonitoredCall& call) {
  return "pid " + std::to_string(call.pid) + "  " + call.program + "\n" +
         cli::FormatCall(ReportOf(call), cli::Format::kText);
}

std::string CallAsJsonLine(const MonitoredCall& call) {
  std::string out;
  {
    cli::JsonObject line(out);
    line.Number("seq", static_cast<std::int64_t>(call.sequence));
    line.Number("pid", call.pid);
    line.String("program", call.program);
    line.String("start", platform::LocalTimestamp(call.at));
    cli::AddCallMembers(line, ReportOf(call));
  }
  return out + "\n";
}

std::string ExportCalls(const std::deque<MonitoredCall>& calls,
                        const CallFilter& filter, ExportFormat format) {
  std::string out;
  for (const MonitoredCall& call : calls) {
    if (!filter.Shows(call)) continue;
    out += format == ExportFormat::kJsonLines ? CallAsJsonLine(call)
                                              : CallAsText(call);
  }
  return out;
}

}  // namespace monitor
