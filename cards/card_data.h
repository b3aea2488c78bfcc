// What the program knows of the card data string: a few fields at fixed
// positions, counted from 1. A field of a text that is too short is the
// characters that exist there, possibly none.
#ifndef CARDS_CARD_DATA_H_
#define CARDS_CARD_DATA_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace cards {

// Characters `first`..`last` (1-based, inclusive) of `text`, clipped to it.
// Positions count characters, not bytes, so a field never splits one.
std::string_view Field(std::string_view text, std::size_t first,
                       std::size_t last);

// 5-6: "01" when a card lies in the encoder's field.
bool CardInField(std::string_view card_data);
// 9-10: hotel identifier bits 16 and up, hexadecimal.
std::string_view HotelHighField(std::string_view card_data);
// 11-14: hotel identifier low 14 bits (and two bits of the library's own).
std::string_view HotelLowField(std::string_view card_data);
// 25: card type code, "6" for a guest card.
std::string_view CardTypeField(std::string_view card_data);
bool IsGuestCard(std::string_view card_data);
// 25-32: issue serial; "FFFFFFFF" marks a blank card.
std::string_view IssueSerialField(std::string_view card_data);
bool IsBlankCard(std::string_view card_data);
// 77-80 "0400" or "0200": an M1 card, whose inherent ID is 77-88.
bool IsM1Card(std::string_view card_data);
std::string_view M1IdField(std::string_view card_data);

// The hotel identifier a card belongs to: L = 11-14 then H = 9-10, each read
// as "$" + field by the strict integer parse, and H * 65536 + (L mod 16384).
// Throws platform::ConversionError when a field is not all hexadecimal
// digits or holds no character.
std::int32_t HotelIdFromCard(std::string_view card_data);

// The name of a card type code; no value for a code outside the table
// (matched exactly: a lower-case letter is outside it).
std::optional<std::string_view> CardTypeName(char code);

}  // namespace cards

#endif  // CARDS_CARD_DATA_H_
