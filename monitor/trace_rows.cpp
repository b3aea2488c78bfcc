#include "monitor/trace_rows.h"

#include <cstdio>

namespace monitor {

RowTexts RowTextsOf(const MonitoredCall& call) {
  std::array<char, 32> time{};
  std::snprintf(time.data(), time.size(), "%02d:%02d:%02d.%03d", call.at.hour,
                call.at.minute, call.at.second, call.at.millisecond);
  std::array<char, 32> ms{};
  std::snprintf(ms.data(), ms.size(), "%.3f", call.ms);
  std::string status = std::to_string(call.call.status);
  if (call.meaning) status += "  (" + *call.meaning + ")";
  std::string program = call.program;
  if (call.through_spy) program += "  " + std::string(kThroughSpyShortText);
  return {time.data(),        std::to_string(call.pid), std::move(program),
          call.call.function, std::move(status),        ms.data()};
}

std::string ProcessText(std::int32_t pid, std::string_view program) {
  return std::to_string(pid) + "  " + std::string(program);
}

}  // namespace monitor
