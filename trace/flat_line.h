// A trace line as the values it holds, each with where it stands
// ("args.LockNo", "outputs.cardHexStr"), read straight from the line's
// bytes without building a JSON document: what setting two traces side by
// side needs, at a cost of a few allocations a line. The line comes from
// elsewhere, so it is checked as ParseLine checks it, and what it may hold
// is bounded.
#ifndef TRACE_FLAT_LINE_H_
#define TRACE_FLAT_LINE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace trace {

// A line of more values than this is no call of ours.
inline constexpr std::size_t kMaxFlatValues = 4096;
// Nor one whose values and their paths take more than this: a long name
// above many values would otherwise be held once for each of them.
inline constexpr std::size_t kMaxFlatBytes = std::size_t{2} << 20;

enum class FlatKind : std::uint8_t {
  kText,    // a text object ({"text": ..., "hex": ...}): its bytes
  kString,  // any other string, as it reads once unescaped
  kOther,   // a number, true, false or null, as JSON writes it
};

struct FlatValue {
  std::uint32_t path_begin = 0;
  std::uint32_t path_size = 0;
  std::uint32_t value_begin = 0;
  std::uint32_t value_size = 0;
  FlatKind kind = FlatKind::kOther;
};

// One line's values in the order the line has them; a text object's
// other members (terminated, overran) come before its bytes.
struct FlatLine {
  std::optional<std::int64_t> pid;
  std::string program;
  // The function the line calls, "sim NAME" for a control, or empty.
  std::string key;
  std::vector<FlatValue> values;
  std::string held;  // every path and value, one after another

  std::string_view Path(const FlatValue& value) const {
    return std::string_view(held).substr(value.path_begin, value.path_size);
  }
  std::string_view Value(const FlatValue& value) const {
    return std::string_view(held).substr(value.value_begin, value.value_size);
  }
  // The value as JSON writes it (a text's bytes as they are).
  std::string Json(const FlatValue& value) const;
};

enum class FlatOutcome { kLine, kBlank, kError };

// Reads `line` into `flat`, leaving out every value under a member named in
// `masks` (wherever it stands). kError with `error` saying why: as
// ParseLine says it ("not JSON", "not a JSON object"), or a pid that is no
// integer, a program that is no string, or too much to hold.
FlatOutcome FlattenLine(std::string_view line,
                        std::span<const std::string> masks, FlatLine& flat,
                        std::string& error);

}  // namespace trace

#endif  // TRACE_FLAT_LINE_H_
