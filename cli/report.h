// How the command line shows what happened: each call as the encoder
// panel's trace shows it, followed by the fields a person wants decoded, or
// as one JSON object per line; and the simulated encoder's controls.
#ifndef CLI_REPORT_H_
#define CLI_REPORT_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cardlib/card_calls.h"
#include "cli/json.h"
#include "cli/steps.h"
#include "platform/date_time.h"

namespace cli {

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
// its own around them (the spy's records).
void AddCallMembers(JsonObject& call, const CallReport& report);

struct DeckCard {
  int index = 0;
  std::string name;       // UTF-8
  std::string card_data;  // what ReadCard would give
};

// A failure set for the next call of a function.
struct PendingFailure {
  std::string function;
  int status = 0;
};

// The deck and every fault set on the encoder.
struct DeckReport {
  std::vector<DeckCard> cards;
  int in_field = -1;
  bool read_fails = false;
  int slow_ms = 0;
  bool no_answer = false;
  std::vector<PendingFailure> fail_next;
};

std::string FormatDeck(const DeckReport& deck, Format format,
                       std::optional<std::size_t> line);

// What a control other than "cards" did; `card_name` names the card put
// in the field.
std::string FormatSimChange(const SimStep& step, std::string_view card_name,
                            Format format, std::optional<std::size_t> line);

}  // namespace cli

#endif  // CLI_REPORT_H_
