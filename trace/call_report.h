// How a call reads once made: as the encoder panel's trace shows it,
// followed by the fields a person wants decoded, or as one JSON object per
// line. The command line, the monitor and the spy all write a call this way,
// so a line from any of them reads the same.
#ifndef TRACE_CALL_REPORT_H_
#define TRACE_CALL_REPORT_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cardlib/card_calls.h"
#include "platform/date_time.h"
#include "trace/json_writer.h"

namespace trace {

enum class Format { kText, kJson };

// One field decoded from a call's outputs.
struct DecodedField {
  std::string_view key;    // in JSON
  std::string_view label;  // in text; empty: JSON only
  std::variant<std::string, std::int64_t, bool> value;  // as JSON has it
  std::string text;                                     // as text shows it
};

// What a successful call's outputs say: for a card data string, whether a
// card lies in the field, its type (with its name from the card-type
// table), its hotel identifier, issue serial and M1 ID; the name of a
// decoded card type; a guest card's lock number and check-out time.
std::vector<DecodedField> DecodeOutputs(const cardlib::CallRecord& record);

struct CallReport {
  const cardlib::CallRecord& record;
  platform::LocalDateTime at;  // when the call was made
  double ms = 0;               // how long it took
  std::optional<std::string> meaning;
  // Made by the command line itself: the port opened before a card
  // command, the card read for a decode command.
  bool automatic = false;
  std::optional<std::size_t> line;  // of the script
};

// A block of lines, or one JSON line, each ending in "\n".
std::string FormatCall(const CallReport& report, Format format);

// The members of the call's JSON object, for a writer that adds members of
// its own around them (the spy's records, the monitor's rows).
void AddCallMembers(JsonObject& call, const CallReport& report);

}  // namespace trace

#endif  // TRACE_CALL_REPORT_H_
