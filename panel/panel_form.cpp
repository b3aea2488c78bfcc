#include "panel/panel_form.h"

namespace panel {

void Perform(PanelAction action, PanelActions& actions) {
  switch (action) {
    case PanelAction::kPutChosenCard:
      actions.PutChosenCard();
      break;
    case PanelAction::kSetReadFails:
      actions.SetReadFails();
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

}  // namespace panel
