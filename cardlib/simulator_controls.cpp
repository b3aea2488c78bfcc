/*
 * Wraps the simulated encoder's C functions in C++ types. Find hands out controls only when every
 * slot of the table is bound, so the methods call through them without a null check. Texts come
 * back through AskForText, which supplies the buffer and retries once if it was too small.
 */
#include "cardlib/simulator_controls.h"

#include <utility>
#include <vector>

namespace cardlib {
namespace {

// A control function's text: `ask(buf, size)` returns the length the text
// needs, so one retry always fits. Empty for a negative status.
template <typename Ask>
std::optional<std::string> AskForText(Ask ask) {
  std::vector<char> buffer(256, '\0');
  int needed = ask(buffer.data(), static_cast<int>(buffer.size()));
  // A length equal to the buffer size leaves no room for the NUL: 255 fits in 256 bytes, 256 needs
  // a second call with 257. The comparison is by value, so a negative status is not mistaken for a
  // huge length.
  if (std::cmp_greater_equal(needed, buffer.size())) {
    buffer.assign(static_cast<std::size_t>(needed) + 1, '\0');
    needed = ask(buffer.data(), static_cast<int>(buffer.size()));
  }
  if (needed < 0) return std::nullopt;
  // Ends the text inside the buffer whatever the call wrote, since the string below is read up to
  // the first NUL.
  buffer.back() = '\0';
  return std::string(buffer.data());
}

}  // namespace

std::optional<SimulatorControls> SimulatorControls::Find(
    const std::function<void*(const char*)>& find_symbol) {
  SimulatorControls controls;
  if (!BindAll(controls.table_, find_symbol).empty()) return std::nullopt;
  return controls;
}

std::optional<SimulatorControls> SimulatorControls::Of(
    const LoadedLibrary& library) {
  // Capturing by reference is enough, because Find uses the lookup only while it runs.
  return Find(
      [&library](const char* name) { return library.FindSymbol(name); });
}

int SimulatorControls::DeckSize() const { return table_.QuabelSim_DeckSize(); }

std::string SimulatorControls::CardName(int index) const {
  // A negative status and an empty name both come back as an empty string.
  return AskForText([&](char* buf, int size) {
           return table_.QuabelSim_CardName(index, buf, size);
         })
      .value_or("");
}

std::string SimulatorControls::CardData(int index) const {
  return AskForText([&](char* buf, int size) {
           return table_.QuabelSim_CardData(index, buf, size);
         })
      .value_or("");
}

int SimulatorControls::CardInField() const {
  return table_.QuabelSim_CardInField();
}

bool SimulatorControls::PutCard(int index) const {
  return table_.QuabelSim_PutCard(index) == 0;
}

void SimulatorControls::SetReadFails(bool on) const {
  table_.QuabelSim_SetReadFails(on ? 1 : 0);
}

bool SimulatorControls::ReadFails() const {
  return table_.QuabelSim_ReadFails() != 0;
}

void SimulatorControls::SetSlow(int ms) const { table_.QuabelSim_SetSlow(ms); }

int SimulatorControls::Slow() const { return table_.QuabelSim_Slow(); }

void SimulatorControls::SetNoAnswer(bool on) const {
  table_.QuabelSim_SetNoAnswer(on ? 1 : 0);
}

bool SimulatorControls::NoAnswer() const {
  return table_.QuabelSim_NoAnswer() != 0;
}

void SimulatorControls::Reset() const { table_.QuabelSim_Reset(); }

int SimulatorControls::FailNext(std::string_view function, int status) const {
  // A string_view need not end in a NUL, so the copy supplies one and lives until the call
  // returns.
  return table_.QuabelSim_FailNext(std::string(function).c_str(), status);
}

int SimulatorControls::PutData(std::string_view card_data) const {
  return table_.QuabelSim_PutData(std::string(card_data).c_str());
}

std::string SimulatorControls::PendingFailures() const {
  return AskForText([&](char* buf, int size) {
           return table_.QuabelSim_PendingFailures(buf, size);
         })
      .value_or("");
}

std::optional<std::string> SimulatorControls::StatusMeaning(
    std::string_view function, int status) const {
  const std::string name(function);
  std::optional<std::string> meaning = AskForText([&](char* buf, int size) {
    return table_.QuabelSim_StatusMeaning(name.c_str(), status, buf, size);
  });
  // An empty text counts as no meaning, just like a negative status.
  if (meaning && meaning->empty()) return std::nullopt;
  return meaning;
}

MeaningSource SimulatorControls::Meanings() const {
  // Captured by value, since the source may outlive this object.
  return [controls = *this](std::string_view function, std::int32_t status) {
    return controls.StatusMeaning(function, status);
  };
}

}  // namespace cardlib
