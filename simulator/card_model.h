// The card as the simulated encoder holds it, and its card data string.
// Positions are counted from 1, as the program counts them; the README
// has the full layout.
#ifndef SIMULATOR_CARD_MODEL_H_
#define SIMULATOR_CARD_MODEL_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace simulator {

inline constexpr std::size_t kCardDataLength = 92;
inline constexpr std::size_t kMaxLockNumberLength = 8;
// Largest coID whose bits fit 9-10 and the low 14 bits of 11-14.
inline constexpr std::int64_t kMaxHotelId = 0xFF3FFF;

inline constexpr std::uint32_t kBlankSerial = 0xFFFFFFFFU;
inline constexpr char kGuestType = '6';
inline constexpr char kMasterType = 'B';
inline constexpr char kBlankType = 'F';

// The two top bits of the 16-bit field at 11-14, which are ours, not the
// hotel's: every hotel-keyed card has kHotelKeysFlag, and a card that this
// encoder wrote also has kWrittenHereFlag.
inline constexpr unsigned kHotelKeysFlag = 0x1;
inline constexpr unsigned kWrittenHereFlag = 0x2;

struct Card {
  std::uint32_t serial = kBlankSerial;  // top hex digit is the type code
  std::int32_t hotel_id = 0;
  unsigned flags = 0;                        // kHotelKeysFlag etc.
  std::string issue_time = "0000000000";     // YYMMDDHHMM
  std::string checkout_time = "0000000000";  // YYMMDDHHMM
  int dai = 0;
  std::string lock_number;               // 0-8 ASCII letters/digits
  std::string chip_id = "040000000000";  // 12 hex, kind at 1-4

  char TypeCode() const;
  bool IsBlank() const { return serial == kBlankSerial; }
  bool IsGuest() const { return TypeCode() == kGuestType; }

  friend bool operator==(const Card&, const Card&) = default;
};

// The blank card on the same chip: only the chip ID survives an erase.
Card BlankCardOnChip(std::string_view chip_id);

// The 92-character string; `card` must hold only values the fields can store.
std::string EncodeCard(const Card& card);

// The card a string describes, or none when the string is not one that
// EncodeCard could have produced (length, characters, checksum).
std::optional<Card> ParseCard(std::string_view text);

// The 4-hex-digit checksum over `text` (CRC-16/CCITT of its bytes).
std::string Checksum(std::string_view text);

// Validation of the values GuestCard is asked to store.
bool IsStorableHotelId(std::int64_t hotel_id);
bool IsStorableLockNumber(std::string_view lock_number);
// Exactly ten digits YYMMDDHHMM naming a real minute of 2000-2099.
bool IsRealTenDigitDateTime(std::string_view text);

}  // namespace simulator

#endif  // SIMULATOR_CARD_MODEL_H_
