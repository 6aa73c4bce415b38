#include "services/input/OutputFlags.h"

#include <gtest/gtest.h>

#include <set>

#include "services/input/OwnEventMarker.h"

namespace tarnwick {
namespace {

TEST(InputEngineOutputFlagsTest, FlagsByModifiersAndKeyCode) {
  struct Case {
    std::uint16_t key;
    std::int64_t mods;
    std::uint64_t flags;
  };
  const Case cases[] = {
      {8, 8, 0x100000},    // Command+C
      {6, 12, 0x120000},   // Shift+Command+Z
      {123, 2, 0xA80000},  // Option+Left Arrow
      {124, 0, 0xA00000},
      {125, 0, 0xA00000},
      {126, 1, 0xA40000},
      {118, 8, 0x900000},                // Command+F4
      {122, 0, 0x800000},                // F1
      {90, 0, 0x800000},                 // F20
      {64, 0, 0x800000},                 // F17
      {87, 0, 0x200000},                 // Keypad 5
      {76, 0, 0x200000},                 // Keypad Enter
      {71, 4, 0x220000},                 // Shift+Keypad Clear
      {115, 0, 0x800000},                // Home
      {114, 0, 0x800000},                // Help/Insert
      {116, 0, 0x800000},                // Page Up
      {117, 0, 0x800000},                // Forward Delete
      {119, 0, 0x800000},                // End
      {121, 0, 0x800000},                // Page Down
      {51, 0, 0},                        // Backspace
      {36, 0, 0},                        // Return
      {8, 8 | 0x10 | 0x4000, 0x100000},  // unknown modifier bits add nothing
      {300, 15, 0x1E0000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << c.key << " mods " << c.mods);
    EXPECT_EQ(outputFlags(Shortcut{c.key, Modifiers(c.mods)}), c.flags);
  }
}

// Every key code without modifiers: only arrows, the navigation block, function keys and keypad
// keys get extra flags, and each gets exactly its own.
TEST(InputEngineOutputFlagsTest, ExtraFlagsOfEveryKeyCode) {
  const std::set<std::uint16_t> arrows = {123, 124, 125, 126};
  const std::set<std::uint16_t> secondaryFunction = {
      114, 115, 116, 117, 119, 121,                     // navigation block
      122, 120, 99,  118, 96,  97,  98, 100, 101, 109,  // F1 to F10
      103, 111, 105, 107, 113, 106, 64, 79,  80,  90,   // F11 to F20
  };
  const std::set<std::uint16_t> numericPad = {
      82, 83, 84, 85, 86, 87, 88, 89, 91, 92, 65, 67, 69, 75, 78, 81, 76, 71,
  };
  for (std::uint32_t key = 0; key <= 0xFFFF; ++key) {
    const auto code = static_cast<std::uint16_t>(key);
    std::uint64_t expected = 0;
    if (arrows.contains(code)) expected = 0xA00000;
    if (secondaryFunction.contains(code)) expected = 0x800000;
    if (numericPad.contains(code)) expected = 0x200000;
    ASSERT_EQ(outputFlags(Shortcut{code, Modifiers()}), expected) << key;
  }
}

TEST(InputEngineOutputFlagsTest, NeverCarriesCapsLock) {
  for (std::uint32_t key = 0; key <= 0xFFFF; ++key) {
    const auto flags = outputFlags(Shortcut{static_cast<std::uint16_t>(key), Modifiers(-1)});
    ASSERT_EQ(flags & 0x10000u, 0u) << key;
  }
}

TEST(OwnEventMarkerTest, IsNotAValueEventsCarryByDefault) { EXPECT_NE(kOwnEventMarker, 0); }

}  // namespace
}  // namespace tarnwick
