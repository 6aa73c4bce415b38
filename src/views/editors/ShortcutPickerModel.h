#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "models/input/Shortcut.h"

namespace tarnwick {

// One modifier button of the shortcut picker.
struct ModifierToggle {
  Modifiers bit;        // the one modifier it adds or removes
  std::string_view id;  // its entry's identity in Modifiers::ordered ("Ctrl", "Alt", ...)
  std::string label;    // its name on the keycaps shown ("Alt" or "Option", "Cmd" or "Win")
  bool on = false;      // the shortcut holds it
};

// One key of the picker's menu: the key's name on the keycaps shown, tagged with its code.
struct KeyMenuItem {
  std::uint16_t code = 0;
  std::string title;
};

struct KeyMenuSection {
  std::string_view heading;
  std::vector<KeyMenuItem> items;
};

// The four modifier buttons, in display order (Ctrl, Option or Alt, Shift, Cmd or Win).
std::vector<ModifierToggle> modifierToggles(const Shortcut& shortcut, KeyboardKeycaps keycaps);

// The key menu: editing and navigation keys, typing keys, function keys and the numeric keypad,
// each under its heading; 100 keys in all.
std::vector<KeyMenuSection> keyMenu(KeyboardKeycaps keycaps);

// The shortcut after clicking the button of `bit`: the bit is added when absent, removed when
// held. The key and every other bit are kept.
Shortcut togglingModifier(Shortcut shortcut, Modifiers bit);

// The shortcut after choosing a key from the menu; the modifiers are kept.
Shortcut choosingKey(Shortcut shortcut, std::uint16_t code);

}  // namespace tarnwick
