// Turns the record of one library call into the lines the encoder panel
// shows: what was passed, what came back and what the status means.
#ifndef PANEL_CALL_TRACE_H_
#define PANEL_CALL_TRACE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cardlib/card_calls.h"
#include "cardlib/simulator_controls.h"
#include "platform/date_time.h"

namespace panel {

// "30 31 0A": each byte as two upper-case hexadecimal digits.
std::string HexBytes(std::string_view bytes);

// "\"01\" [30 31]": a text as the program shows it (decoded from GB2312,
// control characters as \xNN), then the bytes that actually crossed.
std::string QuotedText(const cardlib::TracedValue& value);

// The meanings the program itself relies on, which hold for any library
// (0 success, and what the calls' description says of each function), and
// the spy's own status, which no library returns.
std::optional<std::string> StatusMeaning(std::string_view function,
                                         std::int32_t status);

// The call at `at` as text. Every front end shows this same text, so its
// shape stays fixed:
//
//   09:15:42.007  GuestCard = -5  (meaning)  port=1 coID=74565 Dai=1 ...
//       LockNo = "0315" [30 33 31 35]
//       cardHexStr -> "..." [..]  no NUL within 257 bytes
//
// The first line starts with what the panel must show even at its
// narrowest: the time of day, two spaces, the function, " = " and the
// status, and two spaces and the status's meaning in brackets where one is
// known; a call the program declined to make has "  not called: ..." in
// place of its status. Then, after two spaces, the numbers passed, each as
// name=value and one space apart, so that they read back as a command line;
// a call without numbers ends there. Each passed text follows on its own
// line ("name = text"), then each returned one ("name -> text"), indented
// by four spaces: the text decoded from GB2312 in quotes (control
// characters as \xNN), then its bytes in hexadecimal in square brackets,
// then what was wrong with the buffer. Lines end with "\n" except the last.
//
// `meanings` (the simulated encoder's, for one) is asked first; the
// program's own StatusMeaning answers where it has nothing to say.
std::string FormatCallRecord(const cardlib::CallRecord& record,
                             const platform::LocalDateTime& at,
                             const cardlib::MeaningSource& meanings = {});

// "09:15:44.010  ReadCard  running: no answer for 3 s": the line that
// stands for a call which has not answered after `seconds` seconds, at
// `at`; the panel replaces it with the call's record once it answers.
std::string FormatRunningCall(std::string_view function, int seconds,
                              const platform::LocalDateTime& at);

}  // namespace panel

#endif  // PANEL_CALL_TRACE_H_
