// How the command line shows what the simulated encoder's controls did: the
// deck, and each change, as text or as one JSON object per line.
#ifndef CLI_SIM_REPORT_H_
#define CLI_SIM_REPORT_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/steps.h"
#include "trace/call_report.h"

namespace cli {

using trace::Format;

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

#endif  // CLI_SIM_REPORT_H_
