// The simulated encoder's own control functions: which card lies in its
// field, the deck to choose from, and the "read fails" fault. The maker's
// library has none of them, so they are looked up by name and the encoder
// panel shows its controls only when every one is there.
#ifndef CARDLIB_SIMULATOR_CONTROLS_H_
#define CARDLIB_SIMULATOR_CONTROLS_H_

#include <functional>
#include <optional>
#include <string>

#include "cardlib/card_library.h"

namespace cardlib {

class SimulatorControls {
 public:
  // Looks every control function up through `find_symbol`; no value unless
  // all are present.
  static std::optional<SimulatorControls> Find(
      const std::function<void*(const char*)>& find_symbol);

  int DeckSize() const;
  std::string CardName(int index) const;  // UTF-8
  std::string CardData(int index) const;
  int CardInField() const;        // deck index, or -1 for none
  bool PutCard(int index) const;  // -1 takes the card away
  bool TakeCardAway() const { return PutCard(-1); }
  void SetReadFails(bool on) const;
  bool ReadFails() const;

 private:
  using IntFn = int(QUABEL_CALL*)();
  using TextFn = int(QUABEL_CALL*)(int, char*, int);
  using IntArgFn = int(QUABEL_CALL*)(int);

  static std::string Text(TextFn fn, int index);

  IntFn deck_size_ = nullptr;
  TextFn card_name_ = nullptr;
  TextFn card_data_ = nullptr;
  IntFn card_in_field_ = nullptr;
  IntArgFn put_card_ = nullptr;
  IntArgFn set_read_fails_ = nullptr;
  IntFn read_fails_ = nullptr;
};

}  // namespace cardlib

#endif  // CARDLIB_SIMULATOR_CONTROLS_H_
