/*
 * Exercises the functions that compute what a shortcut picker shows and writes, with no widget
 * involved. A shortcut and a keycap legend go in; labelled on/off buttons or a grouped key menu
 * come out, and a click or a key choice is a function that returns the changed shortcut. The tests
 * share no state, so a failure points at the function its test calls.
 */
#include "views/editors/ShortcutPickerModel.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

// Holds just the two visible parts of a toggle, so the defaulted equality lets whole button rows
// be compared at once.
struct ToggleView {
  std::string label;
  bool on;
  friend bool operator==(const ToggleView&, const ToggleView&) = default;
};

// Drops each toggle's id and bit, which the table below therefore does not cover; the separate
// checks on the Windows legend do.
std::vector<ToggleView> toggles(const Shortcut& shortcut, KeyboardKeycaps keycaps) {
  std::vector<ToggleView> result;
  for (const ModifierToggle& toggle : modifierToggles(shortcut, keycaps)) {
    result.push_back({toggle.label, toggle.on});
  }
  return result;
}

TEST(ShortcutPickerModelTest, ModifierButtonsNameTheKeycapsAndShowWhatIsHeld) {
  struct Case {
    Shortcut shortcut;
    KeyboardKeycaps keycaps;
    std::vector<ToggleView> toggles;
  };
  // The shared legend mixes the other two: it says "Alt" as Windows does and "Cmd" as the Mac
  // does.
  const Case cases[] = {
      {{2, Modifiers::command},
       KeyboardKeycaps::windows,
       {{"Ctrl", false}, {"Alt", false}, {"Shift", false}, {"Win", true}}},
      {{2, Modifiers::command},
       KeyboardKeycaps::mac,
       {{"Ctrl", false}, {"Option", false}, {"Shift", false}, {"Cmd", true}}},
      {{6, Modifiers{Modifiers::control, Modifiers::option, Modifiers::shift}},
       KeyboardKeycaps::shared,
       {{"Ctrl", true}, {"Alt", true}, {"Shift", true}, {"Cmd", false}}},
      // A bit beyond the four shows on no button.
      {{6, Modifiers(16)},
       KeyboardKeycaps::shared,
       {{"Ctrl", false}, {"Alt", false}, {"Shift", false}, {"Cmd", false}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(toggles(c.shortcut, c.keycaps), c.toggles);
  }
  // The buttons keep their identities whatever the legend.
  const std::vector<ModifierToggle> windows = modifierToggles({}, KeyboardKeycaps::windows);
  // An assertion rather than an expectation, because the lines below index up to 3 and must not
  // run on a shorter list.
  ASSERT_EQ(windows.size(), 4u);
  EXPECT_EQ(windows[1].id, "Alt");
  // The label here is "Win" while the id stays "Cmd", so code that looks up a button must use the
  // id and not the label.
  EXPECT_EQ(windows[3].id, "Cmd");
  EXPECT_EQ(windows[3].bit, Modifiers::command);
}

TEST(ShortcutPickerModelTest, ClickingTogglesOneBitAndKeepsEverythingElse) {
  Shortcut shortcut{0, Modifiers(64)};  // a bare A, with a bit the buttons do not show
  // The toggles are computed once, before the loop starts, so reassigning the shortcut inside does
  // not disturb the iteration. The four bits add up to 15: 64 becomes 79 here, and the second pass
  // brings it back to 64.
  for (const ModifierToggle& toggle : modifierToggles(shortcut, KeyboardKeycaps::shared)) {
    shortcut = togglingModifier(shortcut, toggle.bit);
  }
  EXPECT_EQ(shortcut, (Shortcut{0, Modifiers(64 | 15)}));
  for (const ModifierToggle& toggle : modifierToggles(shortcut, KeyboardKeycaps::shared)) {
    shortcut = togglingModifier(shortcut, toggle.bit);
  }
  EXPECT_EQ(shortcut, (Shortcut{0, Modifiers(64)}));
  // No modifier is ever forced.
  EXPECT_EQ(togglingModifier({8, Modifiers::command}, Modifiers::command), (Shortcut{8, {}}));
}

TEST(ShortcutPickerModelTest, ChoosingAKeyKeepsTheModifiers) {
  EXPECT_EQ(choosingKey({8, Modifiers{Modifiers::control, Modifiers::shift}}, 105),
            (Shortcut{105, Modifiers{Modifiers::control, Modifiers::shift}}));
}

TEST(ShortcutPickerModelTest, KeyMenuHasFourGroupsOfAHundredKeysNamedOnTheKeycaps) {
  const std::vector<KeyMenuSection> menu = keyMenu(KeyboardKeycaps::shared);
  // The groups table has four entries and is indexed by the menu's size, so a longer menu would
  // read past its end.
  ASSERT_EQ(menu.size(), 4u);
  const std::pair<const char*, std::size_t> groups[] = {
      {"Editing and navigation", 11}, {"Typing", 51}, {"Function keys", 20}, {"Numeric keypad", 18}};
  std::size_t total = 0;
  for (std::size_t i = 0; i < menu.size(); ++i) {
    EXPECT_EQ(menu[i].heading, groups[i].first);
    EXPECT_EQ(menu[i].items.size(), groups[i].second);
    total += menu[i].items.size();
  }
  EXPECT_EQ(total, 100u);
  EXPECT_EQ(menu[0].items.front().title, "Backspace");
  // Index 12 is the thirteenth entry.
  EXPECT_EQ(menu[2].items[12].title, "F13");
  EXPECT_EQ(menu[2].items[12].code, 105);

  // The four keys named differently per keycaps; everything else reads as listed.
  struct Case {
    std::uint16_t code;
    KeyboardKeycaps keycaps;
    const char* title;
  };
  const Case cases[] = {
      {51, KeyboardKeycaps::mac, "Delete ⌫"},       {114, KeyboardKeycaps::mac, "Help / Insert"},
      {36, KeyboardKeycaps::windows, "Enter"},      {117, KeyboardKeycaps::windows, "Delete"},
      {51, KeyboardKeycaps::windows, "Backspace"},  {36, KeyboardKeycaps::mac, "Return"},
      {117, KeyboardKeycaps::mac, "Forward Delete"}, {76, KeyboardKeycaps::windows, "Keypad Enter"},
  };
  for (const Case& c : cases) {
    // Without this flag a code missing from the menu would pass unnoticed, since no title would be
    // compared.
    bool found = false;
    for (const KeyMenuSection& section : keyMenu(c.keycaps)) {
      for (const KeyMenuItem& item : section.items) {
        if (item.code != c.code) continue;
        EXPECT_EQ(item.title, c.title) << c.code;
        found = true;
      }
    }
    EXPECT_TRUE(found) << c.code;
  }
}

}  // namespace
}  // namespace tarnwick
