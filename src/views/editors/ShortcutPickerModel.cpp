/*
 * Supplies the shortcut picker's contents and edits without touching any widget. Labels are worked
 * out from the keycaps on each call, while edits take a shortcut by value and return the changed
 * copy, so the caller decides whether to store it.
 */
#include "views/editors/ShortcutPickerModel.h"

namespace tarnwick {

namespace {

std::vector<KeyMenuItem> items(const std::vector<KeyChoice>& choices, KeyboardKeycaps keycaps) {
  std::vector<KeyMenuItem> result;
  result.reserve(choices.size());
  for (const KeyChoice& choice : choices) {
    result.push_back({choice.code, KeyChoice::labelFor(choice.code, keycaps)});
  }
  return result;
}

}  // namespace

std::vector<ModifierToggle> modifierToggles(const Shortcut& shortcut, KeyboardKeycaps keycaps) {
  std::vector<ModifierToggle> toggles;
  // The order of this table fixes which button shows which modifier, as the picker pairs them by
  // index.
  for (const Modifiers::Named& entry : Modifiers::ordered) {
    const Modifiers bit(entry.bit);
    toggles.push_back(
        {bit, entry.name, std::string(label(keycaps, bit)), shortcut.mods.contains(bit)});
  }
  return toggles;
}

std::vector<KeyMenuSection> keyMenu(KeyboardKeycaps keycaps) {
  return {
      {"Editing and navigation", items(KeyChoice::navigation(), keycaps)},
      {"Typing", items(KeyChoice::typing(), keycaps)},
      {"Function keys", items(KeyChoice::functionKeys(), keycaps)},
      {"Numeric keypad", items(KeyChoice::keypad(), keycaps)},
  };
}

Shortcut togglingModifier(Shortcut shortcut, Modifiers bit) {
  // Exclusive or flips just the given bit: 0101 with 0100 gives 0001, and applying 0100 again
  // restores 0101.
  shortcut.mods = Modifiers(shortcut.mods.rawValue() ^ bit.rawValue());
  return shortcut;
}

Shortcut choosingKey(Shortcut shortcut, std::uint16_t code) {
  shortcut.key = code;
  return shortcut;
}

}  // namespace tarnwick
