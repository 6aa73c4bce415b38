#include "platform/KeyLayout.h"

#include <gtest/gtest.h>

#include "platform/EventFlags.h"

namespace tarnwick {
namespace {

struct Case {
  std::uint16_t key;
  std::uint64_t flags;
  const char* text;
};

class KeyLayoutTest : public ::testing::TestWithParam<Case> {};

TEST_P(KeyLayoutTest, TypesTheUsAnsiCharacter) {
  const Case& c = GetParam();
  EXPECT_EQ(usAnsiCharacters(c.key, c.flags), c.text) << "key " << c.key << " flags " << c.flags;
}

constexpr std::uint64_t kShift = EventFlag::shift;
constexpr std::uint64_t kCaps = EventFlag::capsLock;

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyLayoutTest,
    ::testing::Values(Case{0, 0, "a"}, Case{0, kShift, "A"}, Case{0, kCaps, "A"},
                      Case{0, kCaps | kShift, "A"},  // caps lock with Shift stays capital
                      Case{18, kCaps, "1"},          // caps lock leaves digits alone
                      Case{18, kShift, "!"}, Case{50, 0, "`"}, Case{50, kShift, "~"},
                      Case{42, 0, "\\"}, Case{49, kShift, " "},
                      // Other modifiers never change the text.
                      Case{8, EventFlag::command | EventFlag::option | EventFlag::control, "c"},
                      Case{36, 0, "\r"}, Case{48, 0, "\t"}, Case{53, 0, "\x1b"},
                      Case{123, 0, "\xEF\x9C\x82"},  // U+F702, left arrow
                      Case{122, 0, "\xEF\x9C\x84"},  // U+F704, F1
                      Case{87, 0, "5"},              // keypad 5
                      Case{55, 0, ""},               // Command key types nothing
                      Case{10, 0, ""}, Case{65535, kShift, ""}));

}  // namespace
}  // namespace tarnwick
