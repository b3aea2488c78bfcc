#include "simulator/decoding.h"

#include "abi/quabel_sim.h"
#include "simulator/card_model.h"

namespace simulator {
namespace {

// The guest card behind `card_data` for `hotel_id`, or the status why not.
std::optional<Card> GuestCardOf(std::int64_t hotel_id,
                                std::string_view card_data, int& status) {
  std::optional<Card> card = ParseCard(card_data);
  if (!card) {
    status = QUABEL_INVALID_CARD_DATA;
  } else if (!card->IsBlank() && card->hotel_id != hotel_id) {
    // A blank card belongs to no hotel, so it is only "not a guest card".
    status = QUABEL_CARD_OF_OTHER_HOTEL;
  } else if (!card->IsGuest()) {
    status = QUABEL_NOT_GUEST_CARD;
  } else {
    status = QUABEL_OK;
    return card;
  }
  return std::nullopt;
}

}  // namespace

std::optional<char> DecodeCardType(std::string_view card_data) {
  std::optional<Card> card = ParseCard(card_data);
  if (!card) return std::nullopt;
  return card->TypeCode();
}

DecodeResult DecodeGuestField(GuestField field, std::int64_t hotel_id,
                              std::string_view card_data) {
  DecodeResult result;
  if (auto card = GuestCardOf(hotel_id, card_data, result.status)) {
    result.text = field == GuestField::kLockNumber ? card->lock_number
                                                   : card->checkout_time;
  }
  return result;
}

}  // namespace simulator
