#include "monitor/trace_file.h"

#include <cmath>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

#include "monitor/monitor_texts.h"
#include "panel/call_trace.h"
#include "platform/date_time.h"
#include "trace/recorded_record.h"
#include "trace/trace_reader.h"

namespace monitor {
namespace {

using nlohmann::json;

const json* Member(const json& object, std::string_view name) {
  const auto found = object.find(name);
  return found == object.end() ? nullptr : &*found;
}

// Digits at `at` of `text`, `count` of them, as a number; -1 otherwise.
int DigitsAt(std::string_view text, std::size_t at, std::size_t count) {
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// "2026-12-15T09:15:42.007", as every tool writes a call's start.
std::optional<platform::LocalDateTime> MomentOf(std::string_view text) {
  constexpr std::string_view kShape = "0000-00-00T00:00:00.000";
  if (text.size() != kShape.size()) return std::nullopt;
  for (std::size_t i = 0; i < kShape.size(); ++i) {
    if (kShape[i] != '0' && text[i] != kShape[i]) return std::nullopt;
  }
  platform::LocalDateTime moment;
  moment.year = DigitsAt(text, 0, 4);
  moment.month = DigitsAt(text, 5, 2);
  moment.day = DigitsAt(text, 8, 2);
  moment.hour = DigitsAt(text, 11, 2);
  moment.minute = DigitsAt(text, 14, 2);
  moment.second = DigitsAt(text, 17, 2);
  moment.millisecond = DigitsAt(text, 20, 3);
  if (moment.year < 0 || moment.month < 1 || moment.month > 12 ||
      moment.day < 1 ||
      moment.day > platform::DaysInMonth(moment.year, moment.month) ||
      moment.hour < 0 || moment.hour > 23 || moment.minute < 0 ||
      moment.minute > 59 || moment.second < 0 || moment.second > 59 ||
      moment.millisecond < 0) {
    return std::nullopt;
  }
  return moment;
}

std::optional<std::uint32_t> Unsigned32(const json& value) {
  if (!value.is_number_integer()) return std::nullopt;
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number > std::numeric_limits<std::uint32_t>::max()) {
      return std::nullopt;
    }
    return static_cast<std::uint32_t>(number);
  }
  const auto number = value.get<std::int64_t>();
  if (number < 0 ||
      std::cmp_greater(number, std::numeric_limits<std::uint32_t>::max())) {
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(number);
}

// Who made the call, as the monitor shows it beside the call, each member
// checked; a tool that does not write one (quabel --json has no process)
// leaves it unset, as a call made here would have it.
std::optional<std::string> FillWho(const json& object,
                                   const trace::RecordedCall& recorded,
                                   MonitoredCall& call) {
  if (recorded.pid) {
    if (*recorded.pid < 0 ||
        *recorded.pid > std::numeric_limits<std::int32_t>::max()) {
      return "pid is not a process id";
    }
    call.pid = static_cast<std::int32_t>(*recorded.pid);
  }
  if (const json* program = Member(object, "program")) {
    if (!program->is_string()) return "program is not a string";
    call.program = program->get<std::string>();
  }
  // The monitor's own rows say which way a call came; the spy's log marks
  // its rows with "forwarded".
  if (const json* through = Member(object, "through")) {
    if (*through != "spy" && *through != "host") {
      return R"(through is not "host" or "spy")";
    }
    call.through_spy = *through == "spy";
  } else {
    call.through_spy = Member(object, "forwarded") != nullptr;
  }
  for (const auto& [name, field] :
       {std::pair{std::string_view("tid"), &call.thread_id},
        std::pair{std::string_view("dropped"), &call.dropped}}) {
    if (const json* value = Member(object, name)) {
      const std::optional<std::uint32_t> number = Unsigned32(*value);
      if (!number) return std::string(name) + " is not a count of 32 bits";
      *field = *number;
    }
  }
  return std::nullopt;
}

// When it began, how long it took and what its status means, likewise.
std::optional<std::string> FillWhen(const json& object, MonitoredCall& call) {
  if (const json* start = Member(object, "start")) {
    const std::optional<platform::LocalDateTime> moment =
        start->is_string() ? MomentOf(start->get_ref<const std::string&>())
                           : std::nullopt;
    if (!moment) return "start is not a time like 2026-12-15T09:15:42.007";
    call.at = *moment;
  }
  if (const json* ms = Member(object, "ms")) {
    if (!ms->is_number() || !std::isfinite(ms->get<double>()) ||
        ms->get<double>() < 0) {
      return "ms is not a number of milliseconds";
    }
    call.ms = ms->get<double>();
  }
  if (const json* meaning = Member(object, "meaning")) {
    if (meaning->is_string()) {
      call.meaning = meaning->get<std::string>();
    } else if (!meaning->is_null()) {
      return "meaning is not a string or null";
    }
  }
  return std::nullopt;
}

// A state of the encoder that quabel watch --json writes between calls.
bool IsEncoderState(const json& object) {
  return Member(object, "encoder") != nullptr &&
         Member(object, "function") == nullptr;
}

// The call a row records; none for a row the live monitor does not show
// either: controls are the desk's own, and a call not forwarded or not made
// never reached an encoder. The error names the member at fault.
std::variant<std::optional<MonitoredCall>, std::string> CallOfRow(
    const json& object, std::size_t line) {
  if (IsEncoderState(object)) return std::nullopt;
  auto read = trace::ReadCall(object, line);
  if (auto* why = std::get_if<std::string>(&read)) return std::move(*why);
  const auto& recorded = std::get<trace::RecordedCall>(read);
  MonitoredCall call;
  std::optional<std::string> why = FillWho(object, recorded, call);
  if (!why) why = FillWhen(object, call);
  if (why) return std::move(*why);
  if (!recorded.skipped.empty()) return std::nullopt;
  call.call = trace::RecordOf(recorded);
  if (!call.meaning) {
    call.meaning = panel::StatusMeaning(call.call.function, recorded.status);
  }
  return call;
}

}  // namespace

std::variant<TraceFile, std::string> ReadTraceFile(std::istream& in,
                                                   const std::string& name) {
  const auto refuse = [&name](std::size_t line, const std::string& why) {
    return name + ": " + trace::LineLabel(line) + why;
  };
  TraceFile file;
  std::deque<MonitoredCall> kept;
  const std::optional<trace::LineRefusal> refused = trace::ForEachObject(
      in,
      [&](const json& object, std::size_t line) -> std::optional<std::string> {
        auto row = CallOfRow(object, line);
        if (auto* why = std::get_if<std::string>(&row)) return *why;
        auto& call = std::get<std::optional<MonitoredCall>>(row);
        if (!call) {
          ++file.skipped;
          return std::nullopt;
        }
        kept.push_back(std::move(*call));
        if (kept.size() > kCallLimit) {
          kept.pop_front();
          ++file.left_out;
        }
        return std::nullopt;
      });
  if (refused) return refuse(refused->line, refused->why);
  if (in.bad()) return name + ": a read failed";
  file.calls.reserve(kept.size());
  for (MonitoredCall& call : kept) {
    call.sequence = file.calls.size() + 1;
    file.calls.push_back(std::move(call));
  }
  return file;
}

std::variant<TraceFile, std::string> OpenTraceFile(const std::string& path) {
  const std::u8string utf8(path.begin(), path.end());
  std::ifstream in(std::filesystem::path(utf8), std::ios::binary);
  if (!in) return path + ": cannot be read";
  return ReadTraceFile(in, path);
}

std::string TraceFileName(const std::string& path) {
  const std::u8string name =
      std::filesystem::path(std::u8string(path.begin(), path.end()))
          .filename()
          .u8string();
  return {name.begin(), name.end()};
}

std::string TraceFileText(const std::string& path, const TraceFile& file) {
  std::string text = path + "\n" + std::to_string(file.calls.size()) +
                     std::string(kFileCallsText);
  if (file.skipped > 0) {
    text += "\n" + std::to_string(file.skipped) + std::string(kFileSkippedText);
  }
  if (file.left_out > 0) {
    text += "\n" + std::to_string(file.left_out) +
            std::string(kFileLeftOutText) + " " + std::to_string(kCallLimit);
  }
  return text;
}

}  // namespace monitor
