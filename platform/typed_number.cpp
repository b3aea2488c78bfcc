#include "platform/typed_number.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/errors.h"

namespace platform {
namespace {

// Value of a hexadecimal digit, or -1. Locale-free on purpose: only ASCII
// digits count, whatever the byte.
int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Length of the hexadecimal prefix at the start of `rest`, or 0 when there
// is none. "0" followed by anything but 'x'/'X' is a decimal digit, not a
// prefix.
std::size_t HexPrefixLength(std::string_view rest) {
  if (rest.empty()) return 0;
  if (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X') return 1;
  if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X'))
    return 2;
  return 0;
}

// All arithmetic stays unsigned: the caller reinterprets the 32-bit pattern,
// so no input can overflow a signed type.
std::optional<std::uint32_t> ParseHexDigits(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    const int digit = HexDigitValue(c);
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<std::uint64_t>(digit);
    if (value > 0xFFFFFFFFULL) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

// Magnitude only; the caller applies the sign and checks the range.
std::optional<std::uint64_t> ParseDecimalDigits(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Past 2^31 nothing can fit any more; stopping here keeps long digit
    // runs from wrapping the 64-bit accumulator.
    if (value > 0x80000000ULL) return std::nullopt;
  }
  return value;
}

}  // namespace

std::optional<std::int32_t> TryParseTypedNumber(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ') ++pos;

  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }

  const std::string_view rest = text.substr(pos);
  const std::size_t prefix = HexPrefixLength(rest);
  if (prefix > 0) {
    const std::optional<std::uint32_t> pattern =
        ParseHexDigits(rest.substr(prefix));
    if (!pattern) return std::nullopt;
    // Negation in uint32_t wraps by definition; the conversion to int32_t is
    // two's complement since C++20.
    const std::uint32_t bits = negative ? 0U - *pattern : *pattern;
    return static_cast<std::int32_t>(bits);
  }

  const std::optional<std::uint64_t> magnitude = ParseDecimalDigits(rest);
  if (!magnitude) return std::nullopt;
  if (negative) {
    if (*magnitude > 0x80000000ULL) return std::nullopt;
    return static_cast<std::int32_t>(0U -
                                     static_cast<std::uint32_t>(*magnitude));
  }
  if (*magnitude > 0x7FFFFFFFULL) return std::nullopt;
  return static_cast<std::int32_t>(*magnitude);
}

std::int32_t TypedNumberOrZero(std::string_view text) {
  return TryParseTypedNumber(text).value_or(0);
}

std::int32_t ParseTypedNumber(std::string_view text) {
  const std::optional<std::int32_t> value = TryParseTypedNumber(text);
  if (!value) throw ConversionError(text);
  return *value;
}

std::string DecimalText(std::int32_t value) { return std::to_string(value); }

}  // namespace platform
