#include "cardlib/simulator_controls.h"

#include <vector>

namespace cardlib {
namespace {

template <typename Fn>
bool Bind(const std::function<void*(const char*)>& find_symbol,
          const char* name, Fn& slot) {
  slot = reinterpret_cast<Fn>(find_symbol(name));
  return slot != nullptr;
}

}  // namespace

std::optional<SimulatorControls> SimulatorControls::Find(
    const std::function<void*(const char*)>& find_symbol) {
  SimulatorControls controls;
  const bool all =
      Bind(find_symbol, "QuabelSim_DeckSize", controls.deck_size_) &&
      Bind(find_symbol, "QuabelSim_CardName", controls.card_name_) &&
      Bind(find_symbol, "QuabelSim_CardData", controls.card_data_) &&
      Bind(find_symbol, "QuabelSim_CardInField", controls.card_in_field_) &&
      Bind(find_symbol, "QuabelSim_PutCard", controls.put_card_) &&
      Bind(find_symbol, "QuabelSim_SetReadFails", controls.set_read_fails_) &&
      Bind(find_symbol, "QuabelSim_ReadFails", controls.read_fails_);
  if (!all) return std::nullopt;
  return controls;
}

std::string SimulatorControls::Text(TextFn fn, int index) {
  // The functions return the length they need, so one retry always fits.
  std::vector<char> buffer(256, '\0');
  int needed = fn(index, buffer.data(), static_cast<int>(buffer.size()));
  if (needed >= static_cast<int>(buffer.size())) {
    buffer.assign(static_cast<std::size_t>(needed) + 1, '\0');
    needed = fn(index, buffer.data(), static_cast<int>(buffer.size()));
  }
  if (needed < 0) return {};
  buffer.back() = '\0';
  return buffer.data();
}

int SimulatorControls::DeckSize() const { return deck_size_(); }
std::string SimulatorControls::CardName(int index) const {
  return Text(card_name_, index);
}
std::string SimulatorControls::CardData(int index) const {
  return Text(card_data_, index);
}
int SimulatorControls::CardInField() const { return card_in_field_(); }
bool SimulatorControls::PutCard(int index) const {
  return put_card_(index) == 0;
}
void SimulatorControls::SetReadFails(bool on) const {
  set_read_fails_(on ? 1 : 0);
}
bool SimulatorControls::ReadFails() const { return read_fails_() != 0; }

}  // namespace cardlib
