/*
 * Table-driven check of usAnsiCharacters(), which turns a key code and modifier flags into the
 * text a US ANSI keyboard types. Each Case becomes one named test that makes a single call and
 * compares the result. Shift picks the second character of a key, while caps lock affects the
 * letter but not the digit.
 */
#include "platform/KeyLayout.h"

#include <gtest/gtest.h>

#include <ostream>

#include "platform/EventFlags.h"

namespace tarnwick {
namespace {

struct Case {
  const char* label;  // the test's name
  std::uint16_t key;
  std::uint64_t flags;
  const char* text;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to print the parameter;
// otherwise it would fall back to dumping the struct's bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.label; }

class KeyLayoutTest : public ::testing::TestWithParam<Case> {};

TEST_P(KeyLayoutTest, TypesTheUsAnsiCharacter) {
  const Case& c = GetParam();
  EXPECT_EQ(usAnsiCharacters(c.key, c.flags), c.text) << "key " << c.key << " flags " << c.flags;
}

constexpr std::uint64_t kShift = EventFlag::shift;
constexpr std::uint64_t kCaps = EventFlag::capsLock;

// The last argument builds the test name from the label, so labels must be unique and made of
// letters and digits. Caps lock and shift do not cancel out: key 0 gives "A" with either one and
// with both.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyLayoutTest,
    ::testing::Values(Case{"A", 0, 0, "a"}, Case{"ShiftA", 0, kShift, "A"},
                      Case{"CapsLockA", 0, kCaps, "A"},
                      Case{"CapsLockShiftA", 0, kCaps | kShift, "A"},  // stays capital
                      Case{"CapsLock1", 18, kCaps, "1"},  // caps lock leaves digits alone
                      Case{"Shift1", 18, kShift, "!"}, Case{"Grave", 50, 0, "`"},
                      Case{"ShiftGrave", 50, kShift, "~"}, Case{"Backslash", 42, 0, "\\"},
                      Case{"ShiftSpace", 49, kShift, " "},
                      // Other modifiers never change the text.
                      Case{"CommandOptionControlC", 8,
                           EventFlag::command | EventFlag::option | EventFlag::control, "c"},
                      Case{"Return", 36, 0, "\r"}, Case{"Tab", 48, 0, "\t"},
                      Case{"Escape", 53, 0, "\x1b"},
                      Case{"LeftArrow", 123, 0, "\xEF\x9C\x82"},  // U+F702
                      Case{"F1", 122, 0, "\xEF\x9C\x84"},         // U+F704
                      Case{"Keypad5", 87, 0, "5"},
                      Case{"CommandKeyTypesNothing", 55, 0, ""},
                      Case{"IsoSectionTypesNothing", 10, 0, ""},
                      Case{"UnknownKeyTypesNothing", 65535, kShift, ""}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace tarnwick
