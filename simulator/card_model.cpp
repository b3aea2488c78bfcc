/*
 * Builds and reads the 92-character card string and checks values before they are stored in one.
 * EncodeCard appends the fields in a fixed order and ends with a checksum over the 88 characters
 * before it. ParseCard tests length and checksum first, then the constant parts and each field,
 * and fills a Card only when everything has passed. The two share constants but each spells out
 * the positions for itself, so a change of layout has to be made in both.
 */
#include "simulator/card_model.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/date_time.h"

namespace simulator {
namespace {

// Fixed parts of the string, by position (1-based).
constexpr std::string_view kHeader = "A501";  // marker A5, layout version 01
constexpr std::string_view kInField = "01";
constexpr std::string_view kReserved78 = "00";
constexpr std::size_t kReservedTailLength = 22;  // 55-76
constexpr std::size_t kChecksumAt = 89;

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Characters first..last (1-based, inclusive); callers check the length.
std::string_view Part(std::string_view text, std::size_t first,
                      std::size_t last) {
  return text.substr(first - 1, last - first + 1);
}

// Fills the digits from the right and drops what does not fit: 0x123 in two digits gives "23".
std::string Hex(std::uint32_t value, int digits) {
  std::string out(static_cast<std::size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i) {
    out[static_cast<std::size_t>(i)] = kHexDigits[value & 0xF];
    value >>= 4;
  }
  return out;
}

bool IsUpperHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsAsciiAlnum(char c) {
  return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Upper-case hexadecimal only; anything else gives no value.
std::optional<std::uint32_t> ParseHex(std::string_view text) {
  // Eight digits are exactly 32 bits, so the multiplication below cannot overflow.
  if (text.empty() || text.size() > 8) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : text) {
    if (!IsUpperHex(c)) return std::nullopt;
    value = value * 16 +
            static_cast<std::uint32_t>(c <= '9' ? c - '0' : c - 'A' + 10);
  }
  return value;
}

bool AllDigits(std::string_view text) {
  return std::ranges::all_of(text, IsDigit);
}

// `at` counts from 0, unlike the positions Part takes, and both characters must already be known
// to be digits.
int TwoDigits(std::string_view text, std::size_t at) {
  return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

}  // namespace

char Card::TypeCode() const { return kHexDigits[(serial >> 28) & 0xF]; }

Card BlankCardOnChip(std::string_view chip_id) {
  Card card;
  card.chip_id = std::string(chip_id);
  return card;
}

// The CRC of each byte on its own, worked out once: a card's checksum is
// part of every call that reads or writes one.
constexpr std::array<std::uint16_t, 256> kCrcOfByte = [] {
  // Each byte starts in the top half of the 16 bits and is shifted out bit by bit, with the
  // polynomial 0x1021 mixed in whenever a 1 leaves the top. Byte 1 reaches the top bit after seven
  // shifts, and the eighth makes its entry 0x1021.
  std::array<std::uint16_t, 256> table{};
  for (std::size_t byte = 0; byte < table.size(); ++byte) {
    auto crc = static_cast<std::uint16_t>(byte << 8);
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 0x8000) != 0
                ? static_cast<std::uint16_t>((crc << 1) ^ 0x1021)
                : static_cast<std::uint16_t>(crc << 1);
    }
    table[byte] = crc;
  }
  return table;
}();

std::string Checksum(std::string_view text) {
  std::uint16_t crc = 0xFFFF;
  for (char c : text) {
    const auto top =
        static_cast<std::uint8_t>((crc >> 8) ^ static_cast<unsigned char>(c));
    crc = static_cast<std::uint16_t>((crc << 8) ^ kCrcOfByte[top]);
  }
  return Hex(crc, 4);
}

std::string EncodeCard(const Card& card) {
  const auto id = static_cast<std::uint32_t>(card.hotel_id);
  std::string lock_field = card.lock_number;
  // Pads with zeros on the right: "1203" becomes "12030000". The length stored ahead of the field,
  // here 04, is what tells padding from zeros that belong to the number.
  lock_field.resize(kMaxLockNumberLength, '0');

  std::string out;
  out.reserve(kCardDataLength);
  out += kHeader;
  out += kInField;
  out += kReserved78;
  out += Hex((id >> 16) & 0xFF, 2);
  // The low 14 bits hold part of the hotel ID and the top two hold the flags. ID 0x123456 with
  // flags 3 is written as "12" and then "F456". Bits 14 and 15 of an ID have no place here, which
  // is why IsStorableHotelId refuses them.
  out += Hex((id & 0x3FFF) | ((card.flags & 0x3) << 14), 4);
  // The times and the chip ID go in as they are, so they must be exactly 10 and 12 characters long
  // or every later field shifts.
  out += card.issue_time;
  out += Hex(card.serial, 8);
  out += card.checkout_time;
  out += Hex(static_cast<std::uint32_t>(card.dai) & 0xFF, 2);
  out += Hex(static_cast<std::uint32_t>(card.lock_number.size()), 2);
  out += lock_field;
  out.append(kReservedTailLength, '0');
  out += card.chip_id;
  out += Checksum(out);
  return out;
}

std::optional<Card> ParseCard(std::string_view text) {
  if (text.size() != kCardDataLength) return std::nullopt;
  if (Part(text, kChecksumAt, kCardDataLength) !=
      Checksum(text.substr(0, kChecksumAt - 1))) {
    return std::nullopt;
  }
  if (Part(text, 1, 4) != kHeader || Part(text, 5, 6) != kInField ||
      Part(text, 7, 8) != kReserved78) {
    return std::nullopt;
  }
  const auto high = ParseHex(Part(text, 9, 10));
  const auto low = ParseHex(Part(text, 11, 14));
  const auto serial = ParseHex(Part(text, 25, 32));
  const auto dai = ParseHex(Part(text, 43, 44));
  const auto lock_length = ParseHex(Part(text, 45, 46));
  // The chip ID is parsed only to prove that it is upper-case hexadecimal. It takes two parts
  // because ParseHex accepts at most eight digits.
  const auto chip_high = ParseHex(Part(text, 77, 80));
  const auto chip_low = ParseHex(Part(text, 81, 88));
  if (!high || !low || !serial || !dai || !lock_length || !chip_high ||
      !chip_low || *lock_length > kMaxLockNumberLength) {
    return std::nullopt;
  }
  const std::string_view issue = Part(text, 15, 24);
  const std::string_view checkout = Part(text, 33, 42);
  // Digits are enough here, without a real date, because a blank card carries "0000000000" in both
  // times.
  if (!AllDigits(issue) || !AllDigits(checkout)) return std::nullopt;

  const std::string_view lock_field = Part(text, 47, 54);
  const std::string_view lock_number = lock_field.substr(0, *lock_length);
  for (char c : lock_number) {
    if (!IsAsciiAlnum(c)) return std::nullopt;
  }
  if (lock_field.substr(*lock_length).find_first_not_of('0') !=
      std::string_view::npos) {
    return std::nullopt;
  }
  if (Part(text, 55, 76).find_first_not_of('0') != std::string_view::npos) {
    return std::nullopt;
  }

  Card card;
  card.serial = *serial;
  // Undoes the packing in EncodeCard: "12" and "F456" give ID 0x123456 and flags 3.
  card.hotel_id = static_cast<std::int32_t>((*high << 16) | (*low & 0x3FFF));
  card.flags = *low >> 14;
  card.issue_time = std::string(issue);
  card.checkout_time = std::string(checkout);
  card.dai = static_cast<int>(*dai);
  card.lock_number = std::string(lock_number);
  card.chip_id = std::string(Part(text, 77, 88));
  return card;
}

// Storable IDs are not one unbroken range: after 16383 (0x3FFF) the next is 65536 (0x10000).
bool IsStorableHotelId(std::int64_t hotel_id) {
  return hotel_id >= 0 && hotel_id <= kMaxHotelId && (hotel_id & 0xC000) == 0;
}

bool IsStorableLockNumber(std::string_view lock_number) {
  // An empty number is refused here although ParseCard accepts one, as a blank card has none.
  if (lock_number.empty() || lock_number.size() > kMaxLockNumberLength) {
    return false;
  }
  return std::ranges::all_of(lock_number, IsAsciiAlnum);
}

bool IsRealTenDigitDateTime(std::string_view text) {
  if (text.size() != 10 || !AllDigits(text)) return false;
  const int year = 2000 + TwoDigits(text, 0);
  const int month = TwoDigits(text, 2);
  const int day = TwoDigits(text, 4);
  const int hour = TwoDigits(text, 6);
  const int minute = TwoDigits(text, 8);
  if (month < 1 || month > 12 || hour > 23 || minute > 59 || day < 1) {
    return false;
  }
  // The month has been checked by now, so DaysInMonth gets only 1 to 12. "2402290000" passes,
  // while "2302290000" fails because 2023 has no 29 February.
  return day <= platform::DaysInMonth(year, month);
}

}  // namespace simulator
