#pragma once

#include <cstdint>

#include "models/Shortcut.h"

namespace tarnwick {

class InputEngine {
 public:
  // The event flags a key event synthesized for `shortcut` carries: its modifiers, plus the
  // numeric-pad and secondary-function flags that the system itself sets on arrow, navigation,
  // function and keypad keys. Never caps lock.
  static std::uint64_t outputFlags(const Shortcut& shortcut);
};

}  // namespace tarnwick
