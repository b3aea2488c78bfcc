#include "simulator/status_meanings.h"

#include <algorithm>
#include <array>
#include <optional>

#include "abi/quabel_calls.h"
#include "abi/quabel_sim.h"

namespace simulator {
namespace {

// The control functions' own statuses; the library functions' come with
// their description.
struct ControlMeaning {
  int status;
  std::array<std::string_view, 3> functions;
  std::string_view text;
};

// Kept word for word with the README's status table (a test compares them).
constexpr ControlMeaning kControlMeanings[] = {
    {QUABEL_SIM_BAD_DECK_INDEX,
     {"QuabelSim_PutCard", "QuabelSim_CardName", "QuabelSim_CardData"},
     "Index outside the deck"},
    {QUABEL_SIM_NO_SUCH_FUNCTION,
     {"QuabelSim_FailNext"},
     "Not one of the nine library functions"},
    {QUABEL_SIM_BAD_CARD_DATA,
     {"QuabelSim_PutData"},
     "Not a card data string of the simulated encoder (length, characters, "
     "checksum)"},
};

}  // namespace

std::string_view StatusMeaning(std::string_view function, int status) {
  if (const std::optional<quabel::FunctionId> id =
          quabel::FindFunction(function)) {
    return quabel::SimulatorMeaning(*id, status);
  }
  for (const ControlMeaning& meaning : kControlMeanings) {
    if (meaning.status == status && !function.empty() &&
        std::ranges::find(meaning.functions, function) !=
            meaning.functions.end()) {
      return meaning.text;
    }
  }
  return {};
}

}  // namespace simulator
