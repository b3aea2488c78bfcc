// The three typed-number entry points must agree on every text, and a value
// must survive being written out and read back.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "platform/errors.h"
#include "platform/typed_number.h"

namespace {

struct Oracle {
  bool applies = false;               // the text is plain decimal
  std::optional<std::int32_t> value;  // what it means when it does
};

// Plain decimal (spaces, one optional sign, 1-18 digits) has an obvious
// meaning that std::from_chars can tell independently.
Oracle DecimalOracle(std::string_view text) {
  std::size_t pos = text.find_first_not_of(' ');
  if (pos == std::string_view::npos) return {};
  bool negative = false;
  if (text[pos] == '+' || text[pos] == '-') {
    negative = text[pos] == '-';
    ++pos;
  }
  const std::string_view digits = text.substr(pos);
  if (digits.empty() || digits.size() > 18 ||
      digits.find_first_not_of("0123456789") != std::string_view::npos) {
    return {};
  }
  std::int64_t magnitude = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value < INT32_MIN || value > INT32_MAX) return {true, std::nullopt};
  return {true, static_cast<std::int32_t>(value)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view text = fuzz::AsText(data, size);
  const std::optional<std::int32_t> parsed =
      platform::TryParseTypedNumber(text);

  fuzz::Require(platform::TypedNumberOrZero(text) == parsed.value_or(0),
                "TypedNumberOrZero is the parse or 0");
  try {
    const std::int32_t strict = platform::ParseTypedNumber(text);
    fuzz::Require(parsed.has_value() && *parsed == strict,
                  "ParseTypedNumber returns exactly what parses");
  } catch (const platform::ConversionError& error) {
    fuzz::Require(!parsed.has_value(), "ParseTypedNumber throws only on junk");
    // what() is a C string: a NUL in the text ends the message there.
    const std::string expected =
        "'" + std::string(text) + "' is not a valid integer value";
    fuzz::Require(std::strcmp(error.what(), expected.c_str()) == 0,
                  "ConversionError names the text");
  }

  if (const Oracle expected = DecimalOracle(text); expected.applies) {
    fuzz::Require(parsed == expected.value,
                  "plain decimal parses as from_chars");
  }
  if (parsed) {
    fuzz::Require(
        platform::TryParseTypedNumber(platform::DecimalText(*parsed)) == parsed,
        "DecimalText reads back as the same value");
  }
  return 0;
}
