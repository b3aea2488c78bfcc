// The simulated encoder's own control functions: which card lies in its
// field, the deck to choose from, the "read fails", "slow" and "no answer"
// faults and what its statuses mean. The maker's library has none of them, so
// they are looked up by name and the encoder panel shows its controls only when
// every one is there.
#ifndef CARDLIB_SIMULATOR_CONTROLS_H_
#define CARDLIB_SIMULATOR_CONTROLS_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "cardlib/library_loader.h"
#include "cardlib/library_table.h"

namespace cardlib {

// What a status of `function` means, in a few words; no value where the
// source has nothing to say.
using MeaningSource = std::function<std::optional<std::string>(
    std::string_view function, std::int32_t status)>;

class SimulatorControls {
 public:
  // Looks every control function up through `find_symbol`; no value unless
  // all are present.
  static std::optional<SimulatorControls> Find(
      const std::function<void*(const char*)>& find_symbol);
  // Looks them up in `library`, which must stay loaded while they are used.
  static std::optional<SimulatorControls> Of(const LoadedLibrary& library);

  int DeckSize() const;
  std::string CardName(int index) const;  // UTF-8
  std::string CardData(int index) const;
  int CardInField() const;        // deck index, or -1 for none
  bool PutCard(int index) const;  // -1 takes the card away
  void SetReadFails(bool on) const;
  bool ReadFails() const;
  // Every library call takes `ms` milliseconds; 0 clears it.
  void SetSlow(int ms) const;
  int Slow() const;
  // Library calls wait without answering until this is switched off.
  void SetNoAnswer(bool on) const;
  bool NoAnswer() const;
  // Back to the start state: port closed, no fault, the start card in the
  // field and every deck card as at start.
  void Reset() const;
  // The next call of `function` returns `status`; 0, or a negative status.
  int FailNext(std::string_view function, int status) const;
  // Lays the card `card_data` describes in the field; 0, or a negative
  // status with nothing changed.
  int PutData(std::string_view card_data) const;
  // The failures FailNext set and no call used up: "FUNCTION STATUS" lines.
  std::string PendingFailures() const;
  // What the simulator means by `status` from the library function
  // `function` (UTF-8); no value for a status it never returns from it.
  std::optional<std::string> StatusMeaning(std::string_view function,
                                           int status) const;
  // StatusMeaning as a meaning source for the call trace; it holds a copy of
  // these controls, so it lives as long as the library stays loaded.
  MeaningSource Meanings() const;

 private:
  SimulatorTable table_;
};

}  // namespace cardlib

#endif  // CARDLIB_SIMULATOR_CONTROLS_H_
