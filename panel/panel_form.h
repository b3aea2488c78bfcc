// The encoder panel described once as data: its controls, their kinds,
// the part of the panel each sits in, their texts and what each does. The
// Qt and the Win32 panel both build themselves from this table in one loop,
// so the two cannot drift apart; where the parts go, and how big the
// controls are, panel_layout.h says. No toolkit here.
//
// Texts are UTF-8; a '&' marks the letter that reaches a control with Alt.
#ifndef PANEL_PANEL_FORM_H_
#define PANEL_PANEL_FORM_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cardlib/simulator_controls.h"
#include "panel/panel_texts.h"

namespace panel {

enum class PanelControlKind : std::uint8_t {
  kLibraryText,  // which library is loaded, and its file: a few lines
  kGroupBox,     // frames the simulator's controls, which follow it
  kLabel,        // names the control in the next row; Alt moves there
  kCardList,     // a drop-down list: no card, then every card of the deck
  kCheckBox,
  kMilliseconds,  // a whole number of milliseconds to type; 0 for none
  kCardData,      // one line of text to read and copy, not to edit
  kTrace,         // the call trace: many lines to read, scrolled both ways
  kButton,
};

// The panel's parts. A column stacks them one below the other; a row sets
// the library, the simulator and the trace side by side (ButtonsUnder says
// where the buttons go).
enum class PanelPart : std::uint8_t {
  kLibrary,
  kSimulator,  // only on the simulated encoder
  kTrace,
  kButtons,
};

enum class PanelAction : std::uint8_t {
  kNone,
  kPutChosenCard,  // the card list: the chosen card into the field
  // The simulated encoder's faults, each as its control now says.
  kSetReadFails,
  kSetNoAnswer,
  kSetSlow,
  kSaveTrace,
  kCopyTrace,
  kClearTrace,
};

struct PanelControl {
  // How front ends and tests find the control; labels go without.
  std::string_view name{};
  PanelControlKind kind = PanelControlKind::kLabel;
  PanelPart part = PanelPart::kLibrary;
  // A label's, group box's, check box's or button's caption. The library's
  // text is made at run time (LoadedLibraryText).
  std::string_view text{};
  PanelAction on_activate = PanelAction::kNone;
  // On the line of the control before it, rather than a line of its own:
  // the faults side by side keep the panel low.
  bool beside_previous = false;
};

// In the order of Tab and of creation: a label right before the control it
// names, the group box before what it frames.
inline constexpr std::array kPanelControls = [] {
  using enum PanelControlKind;
  using enum PanelAction;
  constexpr PanelPart kSim = PanelPart::kSimulator;
  constexpr PanelPart kButtons = PanelPart::kButtons;
  return std::array<PanelControl, 15>{{
      {.name = "LibraryLabel",
       .kind = kLibraryText,
       .part = PanelPart::kLibrary},
      {.name = "SimulatorGroup",
       .kind = kGroupBox,
       .part = kSim,
       .text = kSimulatorGroupText},
      {.kind = kLabel, .part = kSim, .text = kCardInFieldText},
      {.name = "CardChoice",
       .kind = kCardList,
       .part = kSim,
       .on_activate = kPutChosenCard},
      {.name = "ReadFails",
       .kind = kCheckBox,
       .part = kSim,
       .text = kReadFailsText,
       .on_activate = kSetReadFails},
      {.kind = kLabel, .part = kSim, .text = kSlowText},
      {.name = "SlowMs",
       .kind = kMilliseconds,
       .part = kSim,
       .on_activate = kSetSlow},
      {.name = "NoAnswer",
       .kind = kCheckBox,
       .part = kSim,
       .text = kNoAnswerText,
       .on_activate = kSetNoAnswer,
       .beside_previous = true},
      {.kind = kLabel, .part = kSim, .text = kCardDataText},
      {.name = "FieldCardData", .kind = kCardData, .part = kSim},
      {.kind = kLabel, .part = PanelPart::kTrace, .text = kTraceText},
      {.name = "Trace", .kind = kTrace, .part = PanelPart::kTrace},
      {.name = "SaveTrace",
       .kind = kButton,
       .part = kButtons,
       .text = kSaveText,
       .on_activate = kSaveTrace},
      {.name = "CopyTrace",
       .kind = kButton,
       .part = kButtons,
       .text = kCopyText,
       .on_activate = kCopyTrace},
      {.name = "ClearTrace",
       .kind = kButton,
       .part = kButtons,
       .text = kClearText,
       .on_activate = kClearTrace},
  }};
}();

// What a front end's panel does for each action.
class PanelActions {
 public:
  virtual ~PanelActions() = default;
  virtual void PutChosenCard() = 0;  // the card the list now shows
  // The fault that `action` sets, as its control now says.
  virtual void SetFault(PanelAction action) = 0;
  virtual void SaveTrace() = 0;
  virtual void CopyTrace() = 0;
  virtual void ClearTrace() = 0;
};

// Calls the member of `actions` that `action` names.
void Perform(PanelAction action, PanelActions& actions);

// The "slow" field takes up to ten minutes, in steps of half a second.
inline constexpr int kSlowMaximumMs = 600000;
inline constexpr int kSlowStepMs = 500;

// What the control whose action is `action` shows of its fault: 1 or 0 for
// a check box, the milliseconds for "slow".
int FaultSetting(PanelAction action,
                 const cardlib::SimulatorControls& controls);
// Sets that fault to what its control now shows, `setting` as above.
void ChangeFault(PanelAction action, int setting,
                 const cardlib::SimulatorControls& controls);

// Beyond this many lines the trace drops its oldest, so a long session
// cannot grow forever.
inline constexpr int kTraceLineLimit = 20000;
// Where dropping the oldest line moves every row the operator sees and
// has chosen (a Win32 list), a trace drops this many at once past the
// limit, so that happens once in many calls.
inline constexpr int kTraceLinesDroppedAtOnce = kTraceLineLimit / 10;

// The row of the label that names the control in row `index`, or none.
inline constexpr std::size_t kNoRow = kPanelControls.size();
constexpr std::size_t LabelOf(std::size_t index) {
  if (index == 0 || index >= kPanelControls.size()) return kNoRow;
  return kPanelControls.at(index - 1).kind == PanelControlKind::kLabel
             ? index - 1
             : kNoRow;
}

// The text that names the control in row `index` for accessibility, marks
// and all: its label's, else its own.
constexpr std::string_view NamingText(std::size_t index) {
  const std::size_t label = LabelOf(index);
  return label == kNoRow ? kPanelControls.at(index).text
                         : kPanelControls.at(label).text;
}

// The row of the one control of `kind` (a label, a check box or a button
// excepted).
constexpr std::size_t RowOf(PanelControlKind kind) {
  for (std::size_t i = 0; i < kPanelControls.size(); ++i) {
    if (kPanelControls.at(i).kind == kind) return i;
  }
  return kNoRow;
}

// Whether the control in row `index` shares its line with the next.
constexpr bool SharesItsLine(std::size_t index) {
  return index + 1 < kPanelControls.size() &&
         kPanelControls.at(index + 1).beside_previous;
}

// Only the trace grows with the panel; every other control keeps the size
// its text needs.
constexpr bool TakesTheRest(PanelControlKind kind) {
  return kind == PanelControlKind::kTrace;
}

namespace internal {

constexpr bool TakesFocus(PanelControlKind kind) {
  using enum PanelControlKind;
  return kind == kCardList || kind == kCheckBox || kind == kMilliseconds ||
         kind == kCardData || kind == kTrace || kind == kButton;
}

constexpr bool Acts(PanelControlKind kind) {
  using enum PanelControlKind;
  return kind == kCardList || kind == kCheckBox || kind == kMilliseconds ||
         kind == kButton;
}

// A name on every control but the labels, and each label right before a
// control of its part that takes the focus.
constexpr bool IsNamedRight(std::size_t i) {
  const PanelControl& row = kPanelControls.at(i);
  if (row.kind != PanelControlKind::kLabel) return !row.name.empty();
  return row.name.empty() && i + 1 < kPanelControls.size() &&
         TakesFocus(kPanelControls.at(i + 1).kind) &&
         kPanelControls.at(i + 1).part == row.part;
}

// One control of each kind but labels, check boxes and buttons, so a front
// end may keep one pointer to it; buttons in their own part, and only
// there.
constexpr bool IsOfItsKindRight(std::size_t i) {
  using enum PanelControlKind;
  const PanelControl& row = kPanelControls.at(i);
  return (row.kind == kLabel || row.kind == kCheckBox || row.kind == kButton ||
          RowOf(row.kind) == i) &&
         (row.kind == kButton) == (row.part == PanelPart::kButtons);
}

// Only a simulator's check box shares a line, with the control before it
// (the "slow" field, or a check box), and only two share one.
constexpr bool IsBesideRight(std::size_t i) {
  using enum PanelControlKind;
  const PanelControl& row = kPanelControls.at(i);
  if (!row.beside_previous) return true;
  if (i < 1 || row.kind != kCheckBox || row.part != PanelPart::kSimulator) {
    return false;
  }
  const PanelControl& before = kPanelControls.at(i - 1);
  return before.part == row.part && !before.beside_previous &&
         (before.kind == kCheckBox || before.kind == kMilliseconds);
}

// An action exactly where one can happen; no name and no action twice.
constexpr bool IsUnique(std::size_t i) {
  const PanelControl& row = kPanelControls.at(i);
  if (Acts(row.kind) != (row.on_activate != PanelAction::kNone)) return false;
  for (std::size_t j = 0; j < kPanelControls.size(); ++j) {
    const PanelControl& other = kPanelControls.at(j);
    if (j == i) continue;
    if (!row.name.empty() && other.name == row.name) return false;
    if (Acts(row.kind) && other.on_activate == row.on_activate) return false;
  }
  return true;
}

// The group box first of the simulator's rows, which follow it unbroken.
constexpr bool SimulatorFollowsItsGroup() {
  const std::size_t group = RowOf(PanelControlKind::kGroupBox);
  if (group == kNoRow ||
      kPanelControls.at(group).part != PanelPart::kSimulator) {
    return false;
  }
  bool inside = true;
  for (std::size_t i = group; i < kPanelControls.size(); ++i) {
    const bool in_simulator =
        kPanelControls.at(i).part == PanelPart::kSimulator;
    if (in_simulator && !inside) return false;
    inside = inside && in_simulator;
  }
  for (std::size_t i = 0; i < group; ++i) {
    if (kPanelControls.at(i).part == PanelPart::kSimulator) return false;
  }
  return true;
}

// What the front ends rely on.
constexpr bool IsWellFormed() {
  for (std::size_t i = 0; i < kPanelControls.size(); ++i) {
    if (!IsNamedRight(i) || !IsOfItsKindRight(i) || !IsUnique(i) ||
        !IsBesideRight(i)) {
      return false;
    }
  }
  return SimulatorFollowsItsGroup() &&
         RowOf(PanelControlKind::kTrace) != kNoRow &&
         RowOf(PanelControlKind::kLibraryText) != kNoRow;
}

static_assert(IsWellFormed());

}  // namespace internal

}  // namespace panel

#endif  // PANEL_PANEL_FORM_H_
