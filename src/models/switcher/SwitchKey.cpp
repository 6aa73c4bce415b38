/*
 * Maps each switch key to its modifier; a value outside the enum gives an empty set.
 */
#include "models/switcher/SwitchKey.h"

namespace tarnwick {

Modifiers switchModifiers(SwitchKey key) {
  switch (key) {
    case SwitchKey::option: return Modifiers::option;
    case SwitchKey::control: return Modifiers::control;
    case SwitchKey::command: return Modifiers::command;
  }
  return Modifiers();
}

}  // namespace tarnwick
