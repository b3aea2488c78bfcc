#include "panel/panel_form.h"

#include <algorithm>

namespace panel {

void Perform(PanelAction action, PanelActions& actions) {
  switch (action) {
    case PanelAction::kPutChosenCard:
      actions.PutChosenCard();
      break;
    case PanelAction::kSetReadFails:
    case PanelAction::kSetNoAnswer:
    case PanelAction::kSetSlow:
      actions.SetFault(action);
      break;
    case PanelAction::kSaveTrace:
      actions.SaveTrace();
      break;
    case PanelAction::kCopyTrace:
      actions.CopyTrace();
      break;
    case PanelAction::kClearTrace:
      actions.ClearTrace();
      break;
    case PanelAction::kNone:
      break;
  }
}

int FaultSetting(PanelAction action,
                 const cardlib::SimulatorControls& controls) {
  switch (action) {
    case PanelAction::kSetReadFails:
      return controls.ReadFails() ? 1 : 0;
    case PanelAction::kSetNoAnswer:
      return controls.NoAnswer() ? 1 : 0;
    case PanelAction::kSetSlow:
      return controls.Slow();
    default:
      return 0;
  }
}

void ChangeFault(PanelAction action, int setting,
                 const cardlib::SimulatorControls& controls) {
  switch (action) {
    case PanelAction::kSetReadFails:
      controls.SetReadFails(setting != 0);
      break;
    case PanelAction::kSetNoAnswer:
      controls.SetNoAnswer(setting != 0);
      break;
    case PanelAction::kSetSlow:
      controls.SetSlow(std::clamp(setting, 0, kSlowMaximumMs));
      break;
    default:
      break;
  }
}

}  // namespace panel
