#include "simulator/encoder.h"

#include "abi/quabel_sim.h"

namespace simulator {
namespace {

// Serials this encoder hands out: type '6' and a counter in the other seven
// hex digits, starting well clear of the start deck's serials.
constexpr std::uint32_t kFirstSerialCounter = 0x0100001;

platform::LocalDateTime TomorrowAtNoon(const platform::LocalDateTime& now) {
  platform::LocalDateTime moment = platform::AddDays(now, 1);
  moment.hour = 12;
  moment.minute = 0;
  moment.second = 0;
  moment.millisecond = 0;
  return moment;
}

Card GuestCardOf(std::int32_t hotel_id, std::uint32_t serial, int dai,
                 std::string lock_number, std::string chip_id,
                 const platform::LocalDateTime& now) {
  Card card;
  card.serial = serial;
  card.hotel_id = hotel_id;
  card.flags = kHotelKeysFlag;
  card.issue_time = platform::TenDigitDateTime(now);
  card.checkout_time = platform::TenDigitDateTime(TomorrowAtNoon(now));
  card.dai = dai;
  card.lock_number = std::move(lock_number);
  card.chip_id = std::move(chip_id);
  return card;
}

std::vector<DeckEntry> StartDeck(const platform::LocalDateTime& now) {
  Card master;
  master.serial = 0xB0000007;
  master.hotel_id = kDemoHotelId;
  master.flags = kHotelKeysFlag;
  master.issue_time = "2401010900";
  master.checkout_time = "9912312359";  // a master card does not expire
  master.chip_id = "0400C4D2A611";

  std::vector<DeckEntry> deck(kDeckSize);
  deck[kStartGuestCard] = {
      "开始的宾客卡[Start guest card]",
      GuestCardOf(kDemoHotelId, 0x6012C45A, 1, "01020A", "04005A3C91E2", now)};
  deck[kBlankCard] = {"空白卡[Blank card]", BlankCardOnChip("040017B4C0D8")};
  deck[kOtherHotelGuestCard] = {
      "他店宾客卡[Other hotel's guest card]",
      GuestCardOf(kOtherHotelId, 0x60A0B3C1, 3, "0305", "04009E21F305", now)};
  deck[kMasterCard] = {"总卡[Master card]", master};
  deck[kLargerM1Card] = {
      "大容量M1宾客卡[Larger M1 guest card]",
      GuestCardOf(kDemoHotelId, 0x6012C460, 2, "0211", "02003F8E7B10", now)};
  deck[kCardWithoutM1Id] = {
      "无M1卡号的宾客卡[Guest card without M1 ID]",
      GuestCardOf(kDemoHotelId, 0x6012C461, 1, "0107", "00448804A1B2", now)};
  return deck;
}

int ValidateRequest(const GuestRequest& request) {
  if (!IsStorableHotelId(request.hotel_id)) return QUABEL_SIM_BAD_HOTEL_ID;
  if (request.dai < 0 || request.dai > 255) return QUABEL_SIM_BAD_DAI;
  if (!request.lock_number || !IsStorableLockNumber(*request.lock_number)) {
    return QUABEL_SIM_BAD_LOCK_NUMBER;
  }
  if (!request.issue_time || !IsRealTenDigitDateTime(*request.issue_time)) {
    return QUABEL_SIM_BAD_ISSUE_TIME;
  }
  if (!request.checkout_time ||
      !IsRealTenDigitDateTime(*request.checkout_time)) {
    return QUABEL_SIM_BAD_CHECKOUT_TIME;
  }
  return QUABEL_OK;
}

}  // namespace

Encoder::Encoder(const platform::LocalDateTime& now) { Reset(now); }

void Encoder::Reset(const platform::LocalDateTime& now) {
  port_open_ = false;
  read_fails_ = false;
  slow_ms_ = 0;
  no_answer_ = false;
  in_field_ = kStartGuestCard;
  next_serial_ = kFirstSerialCounter;
  deck_ = StartDeck(now);
  next_failures_.clear();
}

int Encoder::LayCard(const Card& card) {
  if (deck_.size() == kDeckSize) {
    deck_.push_back({"数据卡[Card from data]", card});
  } else {
    deck_.back().card = card;
  }
  in_field_ = static_cast<int>(deck_.size()) - 1;
  return in_field_;
}

void Encoder::FailNext(const std::string& function, int status) {
  next_failures_[function] = status;
}

std::optional<int> Encoder::TakeFailure(const std::string& function) {
  const auto found = next_failures_.find(function);
  if (found == next_failures_.end()) return std::nullopt;
  const int status = found->second;
  next_failures_.erase(found);
  return status;
}

int Encoder::OpenPort(int port) {
  if (port != kEncoderPort) return QUABEL_SIM_NO_SUCH_PORT;
  port_open_ = true;
  return QUABEL_OK;
}

bool Encoder::PortOpen(int port) const {
  return port_open_ && port == kEncoderPort;
}

int Encoder::Beep(int port) const {
  if (!PortOpen(port)) return QUABEL_SIM_PORT_NOT_OPEN;
  return QUABEL_OK;
}

int Encoder::CardAccess() const {
  if (read_fails_) return QUABEL_SIM_READ_FAULT;
  if (in_field_ == kNoCard) return QUABEL_SIM_NO_CARD;
  return QUABEL_OK;
}

EncoderResult Encoder::Read(int port) const {
  if (!PortOpen(port)) return {QUABEL_SIM_PORT_NOT_OPEN, ""};
  if (read_fails_) {
    return {QUABEL_READ_FAILED, std::string(kReadFailedText)};
  }
  if (in_field_ == kNoCard) return {QUABEL_OK, std::string(kNoCardData)};
  return {QUABEL_OK, EncodeCard(deck_[in_field_].card)};
}

EncoderResult Encoder::WriteGuest(int port, const GuestRequest& request) {
  if (!PortOpen(port)) return {QUABEL_SIM_PORT_NOT_OPEN, ""};
  if (int status = ValidateRequest(request); status != QUABEL_OK) {
    return {status, ""};
  }
  if (int status = CardAccess(); status != QUABEL_OK) return {status, ""};
  Card& card = deck_[in_field_].card;
  if (!card.IsBlank()) {
    if (card.hotel_id != request.hotel_id) {
      return {QUABEL_SIM_CARD_OF_OTHER_HOTEL, ""};
    }
    if (!card.IsGuest()) return {QUABEL_SIM_CARD_NOT_WRITABLE, ""};
  }
  Card written;
  written.serial = (static_cast<std::uint32_t>(kGuestType - '0') << 28) |
                   (next_serial_++ & 0x0FFFFFFF);
  written.hotel_id = static_cast<std::int32_t>(request.hotel_id);
  written.flags = kHotelKeysFlag | kWrittenHereFlag;
  written.issue_time = *request.issue_time;
  written.checkout_time = *request.checkout_time;
  written.dai = static_cast<int>(request.dai);
  written.lock_number = *request.lock_number;
  written.chip_id = card.chip_id;
  card = std::move(written);
  return {QUABEL_OK, EncodeCard(card)};
}

EncoderResult Encoder::Erase(int port, std::int64_t hotel_id) {
  if (!PortOpen(port)) return {QUABEL_SIM_PORT_NOT_OPEN, ""};
  if (int status = CardAccess(); status != QUABEL_OK) return {status, ""};
  Card& card = deck_[in_field_].card;
  if (!card.IsBlank() && card.hotel_id != hotel_id) {
    return {QUABEL_SIM_CARD_OF_OTHER_HOTEL, ""};
  }
  card = BlankCardOnChip(card.chip_id);
  return {QUABEL_OK, EncodeCard(card)};
}

const DeckEntry* Encoder::Entry(int index) const {
  if (index < 0 || index >= DeckSize()) return nullptr;
  return &deck_[static_cast<std::size_t>(index)];
}

bool Encoder::PutCard(int index) {
  if (index != kNoCard && Entry(index) == nullptr) return false;
  in_field_ = index;
  return true;
}

}  // namespace simulator
