// Turns the record of one library call into the lines the encoder panel
// shows: what was passed, what came back and what the status means.
#ifndef CARDLIB_CALL_TRACE_H_
#define CARDLIB_CALL_TRACE_H_

#include <optional>
#include <string>
#include <string_view>

#include "cardlib/card_calls.h"
#include "platform/date_time.h"

namespace cardlib {

// "30 31 0A": each byte as two upper-case hexadecimal digits.
std::string HexBytes(std::string_view bytes);

// What the library documents a status of `function` to mean; no value where
// it says nothing.
std::optional<std::string> StatusMeaning(std::string_view function,
                                         std::int32_t status);

// The call at `at`, as a few lines of text: the call with its arguments,
// then each returned text (decoded, as bytes, and whether it was
// terminated or overran its buffer).
std::string FormatCallRecord(const CallRecord& record,
                             const platform::LocalDateTime& at);

}  // namespace cardlib

#endif  // CARDLIB_CALL_TRACE_H_
