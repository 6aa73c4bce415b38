/*
 * Pins how a shortcut, a key code plus a set of modifier bits, is named, compared, converted and
 * stored. The label tests go from single modifiers and keys up to the whole list a shortcut shows
 * for one keycaps style. The key list tests fix the codes, names and order of the offered keys.
 * The last tests turn shortcuts into JSON and back, where unknown modifier bits survive but
 * missing or malformed members throw.
 */
#include "models/input/Shortcut.h"

#include <gtest/gtest.h>

#include <set>
#include <unordered_set>

#include "models/configuration/Json.h"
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
  // 16 is none of the four named bits, 1, 2, 4 and 8, and still has to come out as Ctrl in each
  // style. So a lone unknown bit falls back to a name here, whereas Shortcut::labels leaves such
  // bits out.
  const Case cases[] = {
      {Modifiers::control, "Ctrl", "Ctrl", "Ctrl"},  {Modifiers::option, "Alt", "Option", "Alt"},
      {Modifiers::shift, "Shift", "Shift", "Shift"}, {Modifiers::command, "Cmd", "Cmd", "Win"},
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
  // Codes found in none of the key lists, such as 10, 55 and 63, are named from the number itself,
  // up to 65535, the largest value a 16-bit code can hold. Among these rows the styles differ only
  // for 51, 114, 36 and 117; the others check that a style does not change a shared name.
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
  // Modifiers(12) is 4 + 8, so Shift comes before Cmd, and the key comes last. In the final row 8
  // | 16 | 256 is 280, but only bit 8 gets a label: the unknown bits 16 and 256 add nothing.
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
  EXPECT_EQ(KeyChoice::typing().size(), 51u);
  EXPECT_EQ(KeyChoice::navigation().size(), 11u);
  EXPECT_EQ(KeyChoice::functionKeys().size(), 20u);
  EXPECT_EQ(KeyChoice::keypad().size(), 18u);

  std::vector<KeyChoice> joined;
  // Taking addresses avoids copying the lists and needs the four functions to return references.
  // The order here matters, since all() is compared element by element with the joined list.
  for (const auto* list : {&KeyChoice::typing(), &KeyChoice::navigation(),
                           &KeyChoice::functionKeys(), &KeyChoice::keypad()}) {
    joined.insert(joined.end(), list->begin(), list->end());
  }
  EXPECT_EQ(KeyChoice::all(), joined);

  // A set drops repeats, so 100 entries, the sum 51 + 11 + 20 + 18, means that no code and no name
  // occurs twice. The Keypad prefix keeps names such as 0 and Keypad 0 apart.
  std::set<std::uint16_t> codes;
  std::set<std::string> labels;
  for (const KeyChoice& choice : KeyChoice::all()) {
    codes.insert(choice.code);
    labels.insert(choice.label);
  }
  EXPECT_EQ(codes.size(), 100u);
  EXPECT_EQ(labels.size(), 100u);
}

// Every key of each list, in list order, with its code and its shared-keycaps name.
TEST(KeyChoiceTest, ListsHoldEveryKeyInOrder) {
  using List = std::vector<KeyChoice>;
  const List typing = {
      {0, "A"},       {11, "B"},    {8, "C"},  {2, "D"},  {14, "E"}, {3, "F"},      {5, "G"},
      {4, "H"},       {34, "I"},    {38, "J"}, {40, "K"}, {37, "L"}, {46, "M"},     {45, "N"},
      {31, "O"},      {35, "P"},    {12, "Q"}, {15, "R"}, {1, "S"},  {17, "T"},     {32, "U"},
      {9, "V"},       {13, "W"},    {7, "X"},  {16, "Y"}, {6, "Z"},  {29, "0"},     {18, "1"},
      {19, "2"},      {20, "3"},    {21, "4"}, {23, "5"}, {22, "6"}, {26, "7"},     {28, "8"},
      {25, "9"},      {50, "\x60"}, {27, "-"}, {24, "="}, {33, "["}, {30, "]"},     {42, "\x5C"},
      {41, ";"},      {39, "'"},    {43, ","}, {47, "."}, {44, "/"}, {49, "Space"}, {48, "Tab"},
      {36, "Return"}, {53, "Esc"},
  };
  const List navigation = {
      {51, "Backspace"},     {117, "Forward Delete"}, {114, "Insert"},       {115, "Home"},
      {119, "End"},          {116, "Page Up"},        {121, "Page Down"},    {123, "\xE2\x86\x90"},
      {124, "\xE2\x86\x92"}, {126, "\xE2\x86\x91"},   {125, "\xE2\x86\x93"},
  };
  // The codes do not rise with the key number, F1 being 122 and F3 being 99, so they have to be
  // listed one by one.
  const List functionKeys = {
      {122, "F1"},  {120, "F2"},  {99, "F3"},   {118, "F4"},  {96, "F5"},
      {97, "F6"},   {98, "F7"},   {100, "F8"},  {101, "F9"},  {109, "F10"},
      {103, "F11"}, {111, "F12"}, {105, "F13"}, {107, "F14"}, {113, "F15"},
      {106, "F16"}, {64, "F17"},  {79, "F18"},  {80, "F19"},  {90, "F20"},
  };
  // Multiplication sign, division sign and minus sign (not the hyphen), as UTF-8 bytes.
  const List keypad = {
      {82, "Keypad 0"}, {83, "Keypad 1"},        {84, "Keypad 2"},
      {85, "Keypad 3"}, {86, "Keypad 4"},        {87, "Keypad 5"},
      {88, "Keypad 6"}, {89, "Keypad 7"},        {91, "Keypad 8"},
      {92, "Keypad 9"}, {65, "Keypad ."},        {67, "Keypad \xC3\x97"},
      {69, "Keypad +"}, {75, "Keypad \xC3\xB7"}, {78, "Keypad \xE2\x88\x92"},
      {81, "Keypad ="}, {76, "Keypad Enter"},    {71, "Keypad Clear"},
  };
  EXPECT_EQ(KeyChoice::typing(), typing);
  EXPECT_EQ(KeyChoice::navigation(), navigation);
  EXPECT_EQ(KeyChoice::functionKeys(), functionKeys);
  EXPECT_EQ(KeyChoice::keypad(), keypad);
}

TEST(KeyChoiceTest, ListsStartAndEndWhereExpected) {
  EXPECT_EQ(KeyChoice::typing().front(), (KeyChoice{0, "A"}));
  EXPECT_EQ(KeyChoice::typing().back(), (KeyChoice{53, "Esc"}));
  EXPECT_EQ(KeyChoice::navigation().front(), (KeyChoice{51, "Backspace"}));
  EXPECT_EQ(KeyChoice::functionKeys().back(), (KeyChoice{90, "F20"}));
  EXPECT_EQ(KeyChoice::keypad().back(), (KeyChoice{71, "Keypad Clear"}));
  // Equality has to count the label as well as the code. If it looked at the code alone, the list
  // comparisons in these tests would pass with wrong names.
  EXPECT_NE((KeyChoice{0, "A"}), (KeyChoice{0, "B"}));
}

TEST(ModifiersTest, OrderedListIsTheDisplayOrder) {
  // Stops the test on a wrong size, because the indexing below would otherwise read past the end
  // of a shorter list.
  ASSERT_EQ(Modifiers::ordered.size(), 4u);
  EXPECT_EQ(Modifiers::ordered[0].bit, 1);
  EXPECT_EQ(Modifiers::ordered[0].name, "Ctrl");
  EXPECT_EQ(Modifiers::ordered[1].bit, 2);
  EXPECT_EQ(Modifiers::ordered[1].name, "Alt");
  EXPECT_EQ(Modifiers::ordered[2].bit, 4);
  EXPECT_EQ(Modifiers::ordered[2].name, "Shift");
  EXPECT_EQ(Modifiers::ordered[3].bit, 8);
  EXPECT_EQ(Modifiers::ordered[3].name, "Cmd");
}

TEST(ModifiersTest, SetOperationsAndHashingFollowTheRawValue) {
  const Modifiers shiftCommand{Modifiers::shift, Modifiers::command};
  EXPECT_EQ(shiftCommand.rawValue(), 12);
  EXPECT_TRUE(shiftCommand.contains(Modifiers::shift));
  EXPECT_FALSE(shiftCommand.contains(Modifiers::control));
  // Control | shift is 5 and the set is 12, which share only bit 4. Holding some of the asked bits
  // is not enough; contains needs them all.
  EXPECT_FALSE(shiftCommand.contains(Modifiers::control | Modifiers::shift));
  EXPECT_TRUE(Modifiers().isEmpty());
  // The first two entries are equal, as command has the raw value 8, so the set keeps two of the
  // three. This relies on equal shortcuts having equal hashes.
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
    EXPECT_EQ(Modifiers::fromEventFlags(c.flags), Modifiers(c.raw));
  }
  // Bits outside the four add no flag, and other flags add no modifier.
  EXPECT_EQ(Modifiers(8 | 0x70).cgFlags(), EventFlag::command);
  // 0x8 and 0x1 are the raw values of command and control, but not their event flags. A conversion
  // that passed low bits straight through would fail here.
  EXPECT_EQ(Modifiers::fromEventFlags(EventFlag::capsLock | EventFlag::numericPad |
                                      EventFlag::secondaryFunction | 0x8 | 0x1),
            Modifiers());
}

TEST(ShortcutJsonTest, WritesKeyAndModsAsIntegers) {
  EXPECT_EQ(encodeJson(Shortcut{8, Modifiers::command}), R"({"key":8,"mods":8})");
}

TEST(ShortcutJsonTest, RoundTripsIncludingUnknownModifierBits) {
  // 65535 is the largest key code. 0x4000000000 is bit 38, so raw values need more than 32 bits,
  // and -1 sets every bit and must stay negative when written and read.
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
  // Nothing is converted to fit: 1.0 is refused although its value is whole, and so are true and
  // the string "8". 65536 is one past the largest key code, 9223372036854775808 one past the
  // largest signed 64-bit value and -9223372036854775809 one below the smallest, so a reader that
  // wrapped or clamped would be caught.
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
