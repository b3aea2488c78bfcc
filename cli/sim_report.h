// How the command line shows a change it made to the simulated encoder:
// the command line's own step, so it stands beside the steps, not with the
// calls' text and JSON forms.
#ifndef CLI_SIM_REPORT_H_
#define CLI_SIM_REPORT_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "cli/report.h"
#include "cli/steps.h"

namespace cli {

// What a control other than "cards" did; `card_name` names the card put
// in the field.
std::string FormatSimChange(const SimStep& step, std::string_view card_name,
                            Format format, std::optional<std::size_t> line);

}  // namespace cli

#endif  // CLI_SIM_REPORT_H_
