/*
 * Builds the default shortcut of a snap action from an arrow key code and the modifiers of the
 * chosen snap key.
 */
#include "models/windows/SnapAction.h"

namespace tarnwick {

Modifiers modifiers(SnapKey key) {
  switch (key) {
    case SnapKey::command: return Modifiers::command;
    case SnapKey::alternative: return Modifiers::control | Modifiers::option;
  }
  return Modifiers();
}

Shortcut defaultSnapShortcut(SnapAction action, SnapKey key) {
  // A value outside the enumeration keeps this, the left arrow.
  std::uint16_t arrow = 123;
  switch (action) {
    case SnapAction::left: arrow = 123; break;
    case SnapAction::right: arrow = 124; break;
    case SnapAction::maximize: arrow = 126; break;
    case SnapAction::restore: arrow = 125; break;
  }
  return Shortcut{arrow, modifiers(key)};
}

}  // namespace tarnwick
