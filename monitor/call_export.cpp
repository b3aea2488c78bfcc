#include "monitor/call_export.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "monitor/monitor_texts.h"
#include "trace/call_report.h"
#include "trace/json_writer.h"

namespace monitor {
namespace {

trace::CallReport ReportOf(const MonitoredCall& call) {
  return {call.call, call.at, call.ms, call.meaning, false, std::nullopt};
}

}  // namespace

std::string CallAsText(const MonitoredCall& call) {
  std::string text = "pid " + std::to_string(call.pid) + "  " + call.program;
  if (call.through_spy) {
    text += "  " + std::string(kThroughSpyText) + "  tid " +
            std::to_string(call.thread_id);
  }
  if (call.dropped > 0) {
    text += "  (" + std::to_string(call.dropped) + " " +
            std::string(kDroppedText) + ")";
  }
  return text + "\n" + trace::FormatCall(ReportOf(call), trace::Format::kText);
}

std::string CallAsJsonLine(const MonitoredCall& call) {
  std::string out;
  {
    trace::JsonObject line(out);
    line.Number("seq", static_cast<std::int64_t>(call.sequence));
    line.Number("pid", call.pid);
    line.String("program", call.program);
    line.String("start", platform::LocalTimestamp(call.at));
    // "host": served by the desk's encoder; "spy": seen going into the
    // maker's library.
    line.String("through", call.through_spy ? "spy" : "host");
    if (call.through_spy) line.Number("tid", call.thread_id);
    line.Number("dropped", call.dropped);
    trace::AddCallMembers(line, ReportOf(call));
  }
  return out + "\n";
}

ExportFormat ExportFormatFor(std::string_view path) {
  constexpr std::string_view kTextEnd = ".txt";
  if (path.size() < kTextEnd.size()) return ExportFormat::kJsonLines;
  const std::string_view end = path.substr(path.size() - kTextEnd.size());
  const bool text =
      std::equal(end.begin(), end.end(), kTextEnd.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
      });
  return text ? ExportFormat::kText : ExportFormat::kJsonLines;
}

namespace {

std::string Exported(const MonitoredCall& call, ExportFormat format) {
  return format == ExportFormat::kJsonLines ? CallAsJsonLine(call)
                                            : CallAsText(call);
}

}  // namespace

std::string ExportCalls(const std::vector<MonitoredCall>& calls,
                        const CallFilter& filter, ExportFormat format) {
  std::string out;
  for (const MonitoredCall& call : calls) {
    if (filter.Shows(call)) out += Exported(call, format);
  }
  return out;
}

std::string ExportCalls(const CallHistory& history, const CallFilter& filter,
                        ExportFormat format) {
  std::string out;
  history.ForEachShown(filter, [&](const MonitoredCall& call) {
    out += Exported(call, format);
  });
  return out;
}

}  // namespace monitor
