/*
 * Picks a fixed badge text by kind; only a Space badge uses the number, and a kind outside the
 * enum gives an empty string.
 */
#include "models/switcher/SwitchWindowState.h"

namespace tarnwick {

std::string SwitchWindowState::label() const {
  switch (kind_) {
    case Kind::minimized: return "Minimized";
    case Kind::hidden: return "Hidden";
    case Kind::fullScreen: return "Full screen";
    case Kind::space: return "Space " + std::to_string(space_);
    case Kind::multipleSpaces: return "Multiple Spaces";
    case Kind::offScreen: return "Off screen";
  }
  return {};
}

}  // namespace tarnwick
