// The simulated encoder: one port, the card in its field and the deck of
// cards a tester can lay there. Not thread-safe; the exported functions
// serialise access.
#ifndef SIMULATOR_ENCODER_H_
#define SIMULATOR_ENCODER_H_

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/date_time.h"
#include "simulator/card_model.h"

namespace simulator {

inline constexpr int kEncoderPort = 1;
// The demo hotel of the start card, and the other hotel of the deck.
inline constexpr std::int32_t kDemoHotelId = 0x012345;   // 74565
inline constexpr std::int32_t kOtherHotelId = 0x070123;  // 459043

// Deck positions, in the order QuabelSim_CardName lists them.
enum DeckIndex : int {
  kStartGuestCard = 0,
  kBlankCard,
  kOtherHotelGuestCard,
  kMasterCard,
  kLargerM1Card,
  kCardWithoutM1Id,
  kDeckSize
};

inline constexpr int kNoCard = -1;

// What ReadCard shows when the field is empty: 5-6 are "00".
inline constexpr std::string_view kNoCardData =
    "00000000000000000000000000000000";
inline constexpr std::string_view kReadFailedText = "读卡失败[Read failed]";

struct DeckEntry {
  std::string name;  // UTF-8, Chinese then the English name in brackets
  Card card;
};

struct GuestRequest {
  std::int64_t hotel_id = 0;
  std::int64_t dai = 0;
  // No value stands for a null pointer from the caller.
  std::optional<std::string> issue_time;
  std::optional<std::string> checkout_time;
  std::optional<std::string> lock_number;
};

struct EncoderResult {
  int status = 0;
  // The card string on success; for a failed read, kReadFailedText.
  std::string text;
};

class Encoder {
 public:
  // `now` dates the guest cards of the start deck: issued now, checking out
  // tomorrow at noon.
  explicit Encoder(const platform::LocalDateTime& now);

  void Reset(const platform::LocalDateTime& now);

  int OpenPort(int port);
  int Beep(int port) const;
  EncoderResult Read(int port) const;
  EncoderResult WriteGuest(int port, const GuestRequest& request);
  EncoderResult Erase(int port, std::int64_t hotel_id);

  int DeckSize() const { return static_cast<int>(deck_.size()); }
  // Null for an index outside the deck.
  const DeckEntry* Entry(int index) const;
  int CardInField() const { return in_field_; }
  // kNoCard takes the card away. False for any other index outside the deck.
  bool PutCard(int index);
  void SetReadFails(bool on) { read_fails_ = on; }
  bool read_fails() const { return read_fails_; }
  // How long every library call takes, in milliseconds; 0 or less clears it.
  void SetSlowMs(int ms) { slow_ms_ = ms > 0 ? ms : 0; }
  int slow_ms() const { return slow_ms_; }
  // While on, library calls do not answer at all.
  void SetNoAnswer(bool on) { no_answer_ = on; }
  bool no_answer() const { return no_answer_; }

  // Lays `card` in the field as the deck's last entry, the card laid from
  // data (one such entry, replaced by the next card laid); its index.
  int LayCard(const Card& card);

  // The next call of the library function `function` returns `status`
  // without doing anything; until then, or until a reset.
  void FailNext(const std::string& function, int status);
  // The status set for `function`'s next call, which it uses up.
  std::optional<int> TakeFailure(const std::string& function);
  // Every failure set and not yet used up, by function name.
  const std::map<std::string, int, std::less<>>& next_failures() const {
    return next_failures_;
  }

  // Each program on the desk opens the port for itself, so the desk's host
  // swaps a connection's port state in and out around its calls.
  bool port_open() const { return port_open_; }
  void set_port_open(bool open) { port_open_ = open; }

 private:
  bool PortOpen(int port) const;
  // Status of reaching the card in the field; 0 when it can be read.
  int CardAccess() const;

  bool port_open_ = false;
  bool read_fails_ = false;
  int slow_ms_ = 0;
  bool no_answer_ = false;
  int in_field_ = kStartGuestCard;
  std::uint32_t next_serial_ = 0;
  std::vector<DeckEntry> deck_;
  std::map<std::string, int, std::less<>> next_failures_;
};

}  // namespace simulator

#endif  // SIMULATOR_ENCODER_H_
