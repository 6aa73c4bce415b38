#pragma once

#include <cstdint>

#include "models/input/Shortcut.h"

namespace tarnwick {

// The event flags a key event synthesized for `shortcut` carries: its modifiers, plus the
// numeric-pad and secondary-function flags that the system itself sets on arrow, navigation,
// function and keypad keys. Never caps lock. The input engine's remapped keys and the chords it
// sends on its own both carry them.
std::uint64_t outputFlags(const Shortcut& shortcut);

}  // namespace tarnwick
