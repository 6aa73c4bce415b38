#pragma once

#include <string>

#include "models/configuration/KeyboardScope.h"
#include "models/input/Mapping.h"
#include "models/input/Shortcut.h"
#include "models/windows/SnapAction.h"

namespace tarnwick {

// The identity of an item edited in a sheet.
inline const std::string& editIdentity(const Mapping& mapping) { return mapping.id; }
inline SnapAction editIdentity(SnapAction action) { return action; }

// An item being edited in a sheet, with the scope it belongs to and the keycaps to label its
// keys with. Its identity is the item's.
template <class Item>
struct KeyboardEdit {
  Item item;
  KeyboardScope scope;
  KeyboardKeycaps keycaps = KeyboardKeycaps::shared;

  decltype(auto) id() const { return editIdentity(item); }
};

}  // namespace tarnwick
