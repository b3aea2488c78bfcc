// Card data strings come from a library we do not control: the field
// readers must stay inside the text and never split a character, and the
// hotel identifier is a value in range or a ConversionError, nothing else.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cards/card_data.h"
#include "fuzz/fuzz_check.h"
#include "platform/errors.h"

namespace {

// Largest hotel identifier two hex digits of high part and the low 14 bits
// of the low part can make: 0xFF * 65536 + 0x3FFF.
constexpr std::int32_t kMaxHotelId = 16728063;

bool StartsCharacter(std::string_view text, std::size_t offset) {
  return offset == 0 || offset == text.size() ||
         (static_cast<unsigned char>(text[offset]) & 0xC0) != 0x80;
}

void CheckInside(std::string_view text, std::string_view field) {
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  if (field.empty()) return;
  fuzz::Require(field.data() >= begin && field.data() + field.size() <= end,
                "a field is a piece of its text");
  const auto offset = static_cast<std::size_t>(field.data() - begin);
  fuzz::Require(StartsCharacter(text, offset) &&
                    StartsCharacter(text, offset + field.size()),
                "a field never splits a character");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size < 2) return 0;
  // Two bytes pick the positions; the rest is the card text.
  const std::size_t first = data[0];
  const std::size_t last = data[1];
  const std::string_view text = fuzz::AsText(data + 2, size - 2);

  const std::string_view field = cards::Field(text, first, last);
  CheckInside(text, field);
  if (first == 0 || last < first) {
    fuzz::Require(field.empty(), "an empty range is an empty field");
  }

  for (const std::string_view piece :
       {cards::HotelHighField(text), cards::HotelLowField(text),
        cards::CardTypeField(text), cards::IssueSerialField(text),
        cards::M1IdField(text)}) {
    CheckInside(text, piece);
  }
  fuzz::Require(cards::CardInField(text) == (cards::Field(text, 5, 6) == "01"),
                "CardInField is positions 5-6");
  fuzz::Require(!cards::IsGuestCard(text) || cards::CardTypeField(text) == "6",
                "a guest card has type 6");
  fuzz::Require(
      !cards::IsBlankCard(text) || cards::IssueSerialField(text) == "FFFFFFFF",
      "a blank card has serial FFFFFFFF");
  fuzz::Require(!cards::IsM1Card(text) || cards::M1IdField(text).size() >= 4,
                "an M1 card has its kind in the ID field");
  const auto name = cards::CardTypeName(static_cast<char>(data[0]));
  fuzz::Require(!name || !name->empty(), "a known type has a name");

  try {
    const std::int32_t hotel_id = cards::HotelIdFromCard(text);
    fuzz::Require(hotel_id >= 0 && hotel_id <= kMaxHotelId,
                  "a hotel identifier is within 0..16728063");
  } catch (const platform::ConversionError&) {
    // What a field that is not hexadecimal is meant to raise.
  }
  return 0;
}
