/*
 * Checks the table that lets one modifier key play the role of another, along with the key names
 * and labels it depends on. Assignments are sparse: a key without an entry plays itself, so the
 * identity layout is an empty map. assign() keeps roles unique by swapping with the key that
 * currently plays the wanted role, and the tests follow this through chains and through stored
 * layouts that break uniqueness. The JSON tests cover the flat list of key and role names used for
 * storage.
 */
#include "models/input/ModifierLayout.h"

#include <gtest/gtest.h>

#include <set>

#include "models/configuration/Json.h"

namespace tarnwick {
namespace {

using K = ModifierKey;

// The set drops duplicates, so four distinct roles for the four keys means that no role is doubled
// or lost.
bool isPermutation(const ModifierLayout& layout) {
  std::set<ModifierKey> roles;
  for (ModifierKey key : allCases<ModifierKey>()) roles.insert(layout.role(key));
  return roles.size() == 4;
}

TEST(ModifierKeyTest, RawValuesAndInputLabels) {
  EXPECT_EQ(rawValue(K::command), "Command");
  EXPECT_EQ(fromRawValue<ModifierKey>("Option"), K::option);
  // Raw names are matched with their case, so "option" yields no key.
  EXPECT_EQ(fromRawValue<ModifierKey>("option"), std::nullopt);
  const auto order = allCases<ModifierKey>();
  EXPECT_EQ((std::vector<ModifierKey>(order.begin(), order.end())),
            (std::vector<ModifierKey>{K::control, K::option, K::command, K::shift}));

  struct Case {
    ModifierKey key;
    const char* windows;
    const char* mac;
  };
  const Case cases[] = {{K::control, "Control", "Control"},
                        {K::option, "Alt", "Option"},
                        {K::command, "Win", "Command"},
                        {K::shift, "Shift", "Shift"}};
  for (const Case& c : cases) {
    EXPECT_EQ(inputLabel(c.key, KeyboardKeycaps::windows), c.windows);
    EXPECT_EQ(inputLabel(c.key, KeyboardKeycaps::mac), c.mac);
    // The shared keycaps setting uses the Mac labels, so the option key reads "Option" and not
    // "Alt".
    EXPECT_EQ(inputLabel(c.key, KeyboardKeycaps::shared), c.mac);
  }
}

TEST(ModifierLayoutTest, AssignSwapsTwoKeysAndBackRestoresIdentity) {
  ModifierLayout layout;
  layout.assign(K::control, K::command);
  EXPECT_EQ(layout.assignments,
            (ModifierLayout::Assignments{{K::control, K::command}, {K::command, K::control}}));
  // Control takes its own role back from Command, which receives Command in exchange. Both entries
  // are then identities and must be erased, not stored.
  layout.assign(K::control, K::control);
  EXPECT_TRUE(layout.assignments.empty());
}

TEST(ModifierLayoutTest, AssigningTheCurrentRoleChangesNothing) {
  ModifierLayout layout;
  layout.assign(K::option, K::option);
  EXPECT_TRUE(layout.assignments.empty());
  layout.assign(K::control, K::command);
  const ModifierLayout before = layout;
  // Repeating an assignment must not act as a toggle: a second swap here would undo the first.
  layout.assign(K::control, K::command);
  EXPECT_EQ(layout, before);
}

TEST(ModifierLayoutTest, ChainedAssignmentsStayAPermutation) {
  ModifierLayout layout;
  layout.assign(K::control, K::command);
  layout.assign(K::option, K::control);  // command played control; it now plays option
  EXPECT_EQ(layout.role(K::control), K::command);
  EXPECT_EQ(layout.role(K::option), K::control);
  EXPECT_EQ(layout.role(K::command), K::option);
  EXPECT_EQ(layout.role(K::shift), K::shift);
  EXPECT_TRUE(isPermutation(layout));
  // Control plays Command at this point, so it takes over Shift's old role, while the entries for
  // Option and Command stay as they are.
  layout.assign(K::shift, K::command);
  EXPECT_TRUE(isPermutation(layout));
}

TEST(ModifierLayoutTest, NonPermutationStoredLayoutIsLeftAlone) {
  ModifierLayout layout;
  // Written directly because assign() swaps roles and would not produce this state from an
  // identity layout. Control and Command both play Command now.
  layout.assignments = {{K::control, K::command}};  // nothing plays control
  const ModifierLayout before = layout;
  layout.assign(K::shift, K::control);
  // With no key playing Control there is no partner to swap with, so the call does nothing.
  EXPECT_EQ(layout, before);
  // Two keys play Command: the first of them in role order swaps with the key assigned.
  layout.assign(K::shift, K::command);
  // Control comes before Command in role order, so it gives up the role and takes Shift. Command
  // keeps playing itself without an entry.
  EXPECT_EQ(layout.assignments,
            (ModifierLayout::Assignments{{K::control, K::shift}, {K::shift, K::command}}));
}

TEST(ModifierLayoutJsonTest, WritesFlatPairs) {
  ModifierLayout swapped;
  swapped.assign(K::control, K::command);
  // Names alternate between a key and the role it plays, which makes the list length twice the
  // number of entries.
  EXPECT_EQ(encodeJson(swapped), R"({"assignments":["Control","Command","Command","Control"]})");
  EXPECT_EQ(encodeJson(ModifierLayout{}), R"({"assignments":[]})");
}

TEST(ModifierLayoutJsonTest, ReadsPairsInAnyOrder) {
  ModifierLayout expected;
  expected.assign(K::control, K::command);
  expected.assign(K::option, K::shift);
  const ModifierLayout read = decodeJson<ModifierLayout>(
      R"({"assignments":["Shift","Option","Command","Control","Option","Shift","Control","Command"]})");
  EXPECT_EQ(read, expected);
  EXPECT_EQ(decodeJson<ModifierLayout>(encodeJson(expected)), expected);
  // Not checked for being a permutation.
  EXPECT_EQ(decodeJson<ModifierLayout>(R"({"assignments":["Control","Command"]})").assignments,
            (ModifierLayout::Assignments{{K::control, K::command}}));
}

TEST(ModifierLayoutJsonTest, StrictReadingFailures) {
  // Beyond missing or mistyped members, the list fails on a name in the wrong case, an unknown
  // name, or an odd length that leaves a key without a role.
  const char* cases[] = {
      R"({})",
      R"({"assignments": null})",
      R"({"assignments": ["control", "Command"]})",
      R"({"assignments": ["Control", "Fn"]})",
      R"({"assignments": ["Control"]})",
      R"({"assignments": [1, 2]})",
      R"({"assignments": {"Control": "Command"}})",
      R"([])",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    EXPECT_THROW(decodeJson<ModifierLayout>(text), JsonError);
  }
}

}  // namespace
}  // namespace tarnwick
