// The integer parse and decimal text that every typed number goes through.
#ifndef PLATFORM_TYPED_NUMBER_H_
#define PLATFORM_TYPED_NUMBER_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Leading spaces (spaces only), at most one sign, then decimal digits or
// hexadecimal digits after "$", "x", "X", "0x" or "0X", and nothing after.
// Decimal must fit a 32-bit signed integer; hexadecimal may use all 32 bits
// as a two's-complement pattern, and a minus sign negates it with 32-bit
// wrap-around. Anything else is no value.
std::optional<std::int32_t> TryParseTypedNumber(std::string_view text);

// What the window's number boxes mean: text that does not parse counts as 0.
std::int32_t TypedNumberOrZero(std::string_view text);

// The strict parse: text that does not parse throws ConversionError naming
// the text ("'…' is not a valid integer value").
std::int32_t ParseTypedNumber(std::string_view text);

// Decimal text with a leading minus sign when negative.
std::string DecimalText(std::int32_t value);

}  // namespace platform

#endif  // PLATFORM_TYPED_NUMBER_H_
