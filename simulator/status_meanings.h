// What each status of the simulated encoder means, per function: the texts
// of the README's status table, so a test tool can show them beside a call.
#ifndef SIMULATOR_STATUS_MEANINGS_H_
#define SIMULATOR_STATUS_MEANINGS_H_

#include <string_view>

namespace simulator {

// Empty when `function` never returns `status`.
std::string_view StatusMeaning(std::string_view function, int status);

}  // namespace simulator

#endif  // SIMULATOR_STATUS_MEANINGS_H_
