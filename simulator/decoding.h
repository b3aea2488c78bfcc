// The decode functions of the library: they read card strings and need no
// encoder.
#ifndef SIMULATOR_DECODING_H_
#define SIMULATOR_DECODING_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace simulator {

struct DecodeResult {
  int status = 0;
  std::string text;  // empty unless status is 0
};

// The type code of a valid card string.
std::optional<char> DecodeCardType(std::string_view card_data);

// What a guest card's decode function reads from it.
enum class GuestField { kLockNumber, kCheckout };

// Checks in this order: 1 not a valid card string; 3 a blank card (it
// belongs to no hotel, so asking which one is moot); 2 another hotel's card;
// 3 any other type than a guest card. Only then 0 and the field.
DecodeResult DecodeGuestField(GuestField field, std::int64_t hotel_id,
                              std::string_view card_data);

}  // namespace simulator

#endif  // SIMULATOR_DECODING_H_
