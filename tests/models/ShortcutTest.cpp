/*
 * Checks the names, lists, bit operations and stored form of keyboard shortcuts. A Shortcut pairs
 * a key code with a Modifiers bit set; labels turns both into text for a given set of keycaps,
 * cgFlags and fromEventFlags translate the bits to and from event flags, and the JSON functions
 * store both as integers. A rule that runs through the tests is that unknown modifier bits are
 * carried along and compared, yet produce no label in a shortcut and no event flag.
 */
#include "models/Shortcut.h"

#include <gtest/gtest.h>

#include <set>
#include <unordered_set>

#include "models/Json.h"
#include "platform/EventFlags.h"

namespace tarnwick {
namespace {

using Labels = std::vector<std::string>;

TEST(ModifierLabelTest, NamesEachBitPerKeycaps) {
  struct Case {
    Modifiers bit;
    const char* shared;
    const char* mac;
    const char* windows;
  };
  // Only option and command change their names with the keycaps. The last row passes a bit outside
  // the four, for which label gives "Ctrl".
  const Case cases[] = {
      {Modifiers::control, "Ctrl", "Ctrl", "Ctrl"},
      {Modifiers::option, "Alt", "Option", "Alt"},
      {Modifiers::shift, "Shift", "Shift", "Shift"},
      {Modifiers::command, "Cmd", "Cmd", "Win"},
      {Modifiers(16), "Ctrl", "Ctrl", "Ctrl"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bit.rawValue());
    EXPECT_EQ(label(KeyboardKeycaps::shared, c.bit), c.shared);
    EXPECT_EQ(label(KeyboardKeycaps::mac, c.bit), c.mac);
    EXPECT_EQ(label(KeyboardKeycaps::windows, c.bit), c.windows);
  }
}

TEST(KeyLabelTest, NamesKeysPerKeycaps) {
  struct Case {
    std::uint16_t code;
    const char* shared;
    const char* mac;
    const char* windows;
  };
  // Codes without a name of their own, such as 10 or 65535, give "Key" and the number, so any
  // 16-bit code has a label.
  const Case cases[] = {
      {0, "A", "A", "A"},
      {50, "`", "`", "`"},
      {42, "\\", "\\", "\\"},
      {51, "Backspace", "Delete \u232B", "Backspace"},
      {114, "Insert", "Help / Insert", "Insert"},
      {36, "Return", "Return", "Enter"},
      {117, "Forward Delete", "Forward Delete", "Delete"},
      {76, "Keypad Enter", "Keypad Enter", "Keypad Enter"},
      {78, "Keypad \u2212", "Keypad \u2212", "Keypad \u2212"},
      {123, "\u2190", "\u2190", "\u2190"},
      {125, "\u2193", "\u2193", "\u2193"},
      {90, "F20", "F20", "F20"},
      {10, "Key 10", "Key 10", "Key 10"},
      {55, "Key 55", "Key 55", "Key 55"},
      {63, "Key 63", "Key 63", "Key 63"},
      {65535, "Key 65535", "Key 65535", "Key 65535"},
  };
  for (const Case& c : cases) {
    // Streamed as a number, the code identifies the row that failed.
    SCOPED_TRACE(c.code);
    EXPECT_EQ(KeyChoice::labelFor(c.code, KeyboardKeycaps::shared), c.shared);
    EXPECT_EQ(KeyChoice::labelFor(c.code, KeyboardKeycaps::mac), c.mac);
    EXPECT_EQ(KeyChoice::labelFor(c.code, KeyboardKeycaps::windows), c.windows);
  }
}

TEST(ShortcutLabelsTest, ModifiersInDisplayOrderThenKey) {
  struct Case {
    Shortcut shortcut;
    KeyboardKeycaps keycaps;
    Labels expected;
  };
  const Modifiers all{Modifiers::control, Modifiers::option, Modifiers::shift, Modifiers::command};
  // Modifiers(12) is shift 4 plus command 8. The last row adds 16 and 256 to command; labels must
  // drop both, although label on its own gives a name for 16.
  const Case cases[] = {
      {{6, Modifiers(12)}, KeyboardKeycaps::mac, {"Shift", "Cmd", "Z"}},
      {{6, Modifiers(12)}, KeyboardKeycaps::windows, {"Shift", "Win", "Z"}},
      {{51, all}, KeyboardKeycaps::mac, {"Ctrl", "Option", "Shift", "Cmd", "Delete \u232B"}},
      {{51, all}, KeyboardKeycaps::windows, {"Ctrl", "Alt", "Shift", "Win", "Backspace"}},
      {{36, Modifiers()}, KeyboardKeycaps::windows, {"Enter"}},
      {{8, Modifiers(8 | 16 | 256)}, KeyboardKeycaps::shared, {"Cmd", "C"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.shortcut.labels(c.keycaps), c.expected);
  }
}

TEST(KeyChoiceTest, ListsHaveTheirSizesAndAllJoinsThemWithoutRepeats) {
  // The four sizes add up to the 100 checked at the end: 51 + 11 + 20 + 18.
  EXPECT_EQ(KeyChoice::typing().size(), 51u);
  EXPECT_EQ(KeyChoice::navigation().size(), 11u);
  EXPECT_EQ(KeyChoice::functionKeys().size(), 20u);
  EXPECT_EQ(KeyChoice::keypad().size(), 18u);

  std::vector<KeyChoice> joined;
  for (const auto* list : {&KeyChoice::typing(), &KeyChoice::navigation(),
                           &KeyChoice::functionKeys(), &KeyChoice::keypad()}) {
    joined.insert(joined.end(), list->begin(), list->end());
  }
  // Order counts as well: all() must list typing, navigation, function keys and keypad in that
  // sequence.
  EXPECT_EQ(KeyChoice::all(), joined);

  // Sets drop repeats, so 100 entries in each prove that no code and no label occurs twice in the
  // joined list.
  std::set<std::uint16_t> codes;
  std::set<std::string> labels;
  for (const KeyChoice& choice : KeyChoice::all()) {
    codes.insert(choice.code);
    labels.insert(choice.label);
  }
  EXPECT_EQ(codes.size(), 100u);
  EXPECT_EQ(labels.size(), 100u);
}

TEST(KeyChoiceTest, ListsStartAndEndWhereExpected) {
  EXPECT_EQ(KeyChoice::typing().front(), (KeyChoice{0, "A"}));
  EXPECT_EQ(KeyChoice::typing().back(), (KeyChoice{53, "Esc"}));
  EXPECT_EQ(KeyChoice::navigation().front(), (KeyChoice{51, "Backspace"}));
  EXPECT_EQ(KeyChoice::functionKeys().back(), (KeyChoice{90, "F20"}));
  EXPECT_EQ(KeyChoice::keypad().back(), (KeyChoice{71, "Keypad Clear"}));
  // Equality covers the label too, so the comparisons above check both members.
  EXPECT_NE((KeyChoice{0, "A"}), (KeyChoice{0, "B"}));
}

TEST(ModifiersTest, OrderedListIsTheDisplayOrder) {
  ASSERT_EQ(Modifiers::ordered.size(), 4u);
  // These values are what the raw integers in stored shortcuts are made of; changing one would
  // give stored shortcuts another meaning.
  EXPECT_EQ(Modifiers::ordered[0].bit, 1);
  EXPECT_EQ(Modifiers::ordered[0].name, "Ctrl");
  EXPECT_EQ(Modifiers::ordered[1].bit, 2);
  EXPECT_EQ(Modifiers::ordered[1].name, "Alt");
  EXPECT_EQ(Modifiers::ordered[2].bit, 4);
  EXPECT_EQ(Modifiers::ordered[3].bit, 8);
  EXPECT_EQ(Modifiers::ordered[3].name, "Cmd");
}

TEST(ModifiersTest, SetOperationsAndHashingFollowTheRawValue) {
  const Modifiers shiftCommand{Modifiers::shift, Modifiers::command};
  EXPECT_EQ(shiftCommand.rawValue(), 12);
  EXPECT_TRUE(shiftCommand.contains(Modifiers::shift));
  EXPECT_FALSE(shiftCommand.contains(Modifiers::control));
  // contains asks for every bit of its argument: the set 12 shares shift with 1 | 4 but lacks
  // control.
  EXPECT_FALSE(shiftCommand.contains(Modifiers::control | Modifiers::shift));
  EXPECT_TRUE(Modifiers().isEmpty());
  // The first two elements are the same shortcut written in two ways, so equality and hash must
  // agree for the set to end with two.
  std::unordered_set<Shortcut> set{{8, Modifiers::command}, {8, Modifiers(8)}, {8, Modifiers(1)}};
  EXPECT_EQ(set.size(), 2u);
}

TEST(ModifiersTest, EventFlagConversionBothWays) {
  struct Case {
    std::int64_t raw;
    std::uint64_t flags;
  };
  const Case cases[] = {
      {0, 0},
      {1, EventFlag::control},
      {2, EventFlag::option},
      {4, EventFlag::shift},
      {8, EventFlag::command},
      {15, EventFlag::control | EventFlag::option | EventFlag::shift | EventFlag::command},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw);
    EXPECT_EQ(Modifiers(c.raw).cgFlags(), c.flags);
    // Each row is checked in both directions, so the two conversions are inverses for the listed
    // combinations.
    EXPECT_EQ(Modifiers::fromEventFlags(c.flags), Modifiers(c.raw));
  }
  // Bits outside the four add no flag, and other flags add no modifier.
  EXPECT_EQ(Modifiers(8 | 0x70).cgFlags(), EventFlag::command);
  // The trailing 0x8 and 0x1 equal the raw command and control bits, but as event flags they mean
  // neither; a conversion that copied low bits would fail here.
  EXPECT_EQ(Modifiers::fromEventFlags(EventFlag::capsLock | EventFlag::numericPad |
                                      EventFlag::secondaryFunction | 0x8 | 0x1),
            Modifiers());
}

TEST(ShortcutJsonTest, WritesKeyAndModsAsIntegers) {
  EXPECT_EQ(encodeJson(Shortcut{8, Modifiers::command}), R"({"key":8,"mods":8})");
}

TEST(ShortcutJsonTest, RoundTripsIncludingUnknownModifierBits) {
  // The third value has a bit above the lowest 32 and the fourth has all bits set, so the
  // modifiers must pass through JSON as a full signed 64-bit integer, without masking to the four
  // known bits.
  const Shortcut cases[] = {
      {0, Modifiers()},
      {65535, Modifiers(15)},
      {6, Modifiers(12 | 0x100 | 0x4000000000)},
      {1, Modifiers(-1)},
  };
  for (const Shortcut& shortcut : cases) {
    EXPECT_EQ(decodeJson<Shortcut>(encodeJson(shortcut)), shortcut);
  }
}

TEST(ShortcutJsonTest, ReadsMembersInAnyOrderAndIgnoresOthers) {
  EXPECT_EQ(decodeJson<Shortcut>(R"({"mods": 12, "extra": [], "key": 6})"),
            (Shortcut{6, Modifiers(12)}));
}

TEST(ShortcutJsonTest, StrictReadingFailures) {
  // Both members are required and null does not stand in for a value. The key must fit 16 bits, so
  // 65536 fails by one, and mods must fit 64 signed bits. Fractions, booleans and numeric strings
  // are not converted, and the last two texts are not objects.
  const char* cases[] = {
      R"({"key": 8})",
      R"({"mods": 8})",
      R"({"key": null, "mods": 8})",
      R"({"key": 8, "mods": null})",
      R"({"key": 70000, "mods": 8})",
      R"({"key": 65536, "mods": 0})",
      R"({"key": -1, "mods": 0})",
      R"({"key": 8.5, "mods": 0})",
      R"({"key": 8, "mods": 1.0})",
      R"({"key": true, "mods": 0})",
      R"({"key": "8", "mods": 0})",
      R"({"key": 8, "mods": false})",
      R"({"key": 8, "mods": 9223372036854775808})",
      R"({"key": 8, "mods": -9223372036854775809})",
      R"([8, 8])",
      R"("8")",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    EXPECT_THROW(decodeJson<Shortcut>(text), JsonError);
  }
}

}  // namespace
}  // namespace tarnwick
