// Reading a saved trace back: the JSON Lines that `quabel --json`,
// `quabel watch --json`, the monitor's Save and the spy's log write. A trace
// comes from elsewhere (a hotel's desk), so every line is checked before it
// is used: its size, that it is one JSON object, and each member a call
// needs against the calls' description.
#ifndef TRACE_TRACE_READER_H_
#define TRACE_TRACE_READER_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "abi/quabel_calls.h"
#include "cardlib/card_calls.h"

namespace trace {

// No line our tools write comes near this; a longer one is refused before
// it is held in memory.
inline constexpr std::size_t kMaxLineBytes = std::size_t{1} << 20;

// Reads a trace line by line, never holding more than kMaxLineBytes (and a
// block read ahead). What the stream holds already is taken in one go;
// beyond that it waits for no more than one byte, so a trace still being
// written gives its lines as they come.
class LineReader {
 public:
  explicit LineReader(std::istream& in) : in_(in) {}

  enum class Outcome { kLine, kEnd, kTooLong };
  // The next line, without its "\r\n" or "\n". After kTooLong the reader
  // stops: the rest of the file is not read.
  Outcome Next(std::string& line);
  // Of the line last returned, from 1.
  std::size_t number() const { return number_; }

 private:
  // Reads more into the block; false at the stream's end.
  bool Fill();

  std::istream& in_;
  std::size_t number_ = 0;
  bool stopped_ = false;
  std::vector<char> block_;
  std::size_t next_ = 0;  // in the block
  std::size_t end_ = 0;
};

// "line 7: " for messages about a trace's lines.
std::string LineLabel(std::size_t line);

// One line as a JSON object; no value for a blank line. `error` says why a
// line is no JSON object.
std::optional<nlohmann::json> ParseLine(std::string_view line,
                                        std::string& error);

// Where a trace was refused: the line, from 1, and why.
struct LineRefusal {
  std::size_t line = 0;
  std::string why;
};

// Reads `in` line by line, each a JSON object handed to `take` with its
// line number; blank lines are passed over. Stops at the first line that
// is too long or no JSON object, or that `take` refuses by returning why.
// No value once the whole trace was taken.
std::optional<LineRefusal> ForEachObject(
    std::istream& in,
    const std::function<std::optional<std::string>(const nlohmann::json&,
                                                   std::size_t)>& take);

// The bytes "41350A" stands for (two hexadecimal digits a byte, either
// case); no value for anything else.
std::optional<std::string> BytesFromHex(std::string_view hex);
// The same appended to `bytes`; false, with `bytes` as it was, for anything
// else.
bool AppendBytesFromHex(std::string_view hex, std::string& bytes);

// What the library left in one output.
struct RecordedOutput {
  std::string bytes;
  bool terminated = true;
  bool overran = false;
};

// One recorded call, ready to be made again.
struct RecordedCall {
  std::size_t line = 0;  // in the trace, from 1
  std::optional<std::int64_t> pid;
  quabel::FunctionId function = quabel::FunctionId::initializeUSB;
  std::vector<cardlib::CallInput> inputs;  // one per input, in order
  std::int32_t status = 0;
  std::vector<RecordedOutput> outputs;  // one per output, in order
  // Why the row is not to be called again; empty for a call.
  std::string skipped;
  // A control row, which names no library function.
  bool control = false;
};

// The call a trace line records, checked member by member: a function of
// the nine, each input in range (numbers of 32 bits, texts no longer than
// a buffer and without a NUL), each output within its buffer. A row that
// records no call into the library (a control, a call the spy did not
// forward, a call declined before it was made) comes back with `skipped`
// set. The error names the member at fault.
std::variant<RecordedCall, std::string> ReadCall(const nlohmann::json& object,
                                                 std::size_t line);

}  // namespace trace

#endif  // TRACE_TRACE_READER_H_
