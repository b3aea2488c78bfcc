#include "panel/call_trace.h"

#include <cstdio>

#include "abi/quabel_spy.h"
#include "platform/gb2312.h"

namespace panel {

using cardlib::CallRecord;
using cardlib::TracedValue;

namespace {

std::string TwoDigits(int value, int width = 2) {
  char text[8];
  std::snprintf(text, sizeof text, "%0*d", width, value);
  return text;
}

std::string TimeOfDay(const platform::LocalDateTime& at) {
  return TwoDigits(at.hour) + ":" + TwoDigits(at.minute) + ":" +
         TwoDigits(at.second) + "." + TwoDigits(at.millisecond, 3);
}

// Control characters would break the trace's lines or vanish; show them
// as escapes instead.
std::string Printable(std::string_view utf8) {
  std::string text;
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      text += escape;
    } else {
      text += c;
    }
  }
  return text;
}

// The numbers passed, "name=value" one space apart, as a command line
// takes them; the texts have lines of their own.
std::string NumbersPassed(const CallRecord& record) {
  std::string numbers;
  for (const TracedValue& argument : record.arguments) {
    if (!argument.number) continue;
    if (!numbers.empty()) numbers += ' ';
    numbers += argument.name + "=" + std::to_string(*argument.number);
  }
  return numbers;
}

// The README's words for the spy's own status, in every trace and record.
constexpr std::string_view kSpyNoTargetMeaning =
    "The spy has no target library: it could not be loaded, lacks a "
    "function, or is the spy itself";

}  // namespace

std::string QuotedText(const TracedValue& value) {
  // Appended rather than "\"" + ...: GCC 12 warns falsely (-Wrestrict) on
  // a one-character literal before a string in optimised builds.
  std::string text = "\"";
  text.append(Printable(platform::DecodeGb2312(value.bytes))).append("\"");
  if (!value.bytes.empty()) text += " [" + HexBytes(value.bytes) + "]";
  return text;
}

std::string HexBytes(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(bytes.size() * 3);
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (!hex.empty()) hex += ' ';
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0x0F];
  }
  return hex;
}

std::optional<std::string> StatusMeaning(std::string_view function,
                                         std::int32_t status) {
  if (status == QUABEL_OK) return "success";
  if (status == QUABEL_SPY_NO_TARGET) return std::string(kSpyNoTargetMeaning);
  const std::optional<quabel::FunctionId> id = quabel::FindFunction(function);
  if (!id) return std::nullopt;
  const std::optional<std::string_view> meaning =
      quabel::AnyLibraryMeaning(*id, status);
  if (!meaning) return std::nullopt;
  return std::string(*meaning);
}

std::string FormatRunningCall(std::string_view function, int seconds,
                              const platform::LocalDateTime& at) {
  return TimeOfDay(at) + "  " + std::string(function) +
         "  running: no answer for " + std::to_string(seconds) + " s";
}

std::string FormatCallRecord(const CallRecord& record,
                             const platform::LocalDateTime& at,
                             const cardlib::MeaningSource& meanings) {
  std::string text = TimeOfDay(at) + "  " + record.function;
  if (record.missing) {
    text += "  not called: the library lacks it";
  } else if (!record.called) {
    text += "  not called: a text has no GB2312 form";
  } else {
    text += " = " + std::to_string(record.status);
    std::optional<std::string> meaning;
    if (meanings) meaning = meanings(record.function, record.status);
    if (!meaning) meaning = StatusMeaning(record.function, record.status);
    if (meaning) text += "  (" + *meaning + ")";
  }
  if (const std::string numbers = NumbersPassed(record); !numbers.empty()) {
    text += "  " + numbers;
  }
  for (const TracedValue& argument : record.arguments) {
    if (!argument.number) {
      text += "\n    " + argument.name + " = " + QuotedText(argument);
    }
  }
  for (const TracedValue& output : record.outputs) {
    text += "\n    " + output.name + " -> " + QuotedText(output);
    if (!output.terminated) {
      text +=
          "  no NUL within " + std::to_string(output.buffer_size) + " bytes";
    }
    if (output.overran) {
      text += "  WROTE PAST THE END of its " +
              std::to_string(output.buffer_size) + "-byte buffer";
    }
  }
  return text;
}

}  // namespace panel
