/*
 * Checks the functions that work out what the key mapping page shows and stores, without building
 * a widget. Most tests start from a default Configuration, resolve it for a scope, and hand over
 * both the stored and the resolved one, because the answer depends on what the scope has of its
 * own and what it inherits. A change comes back as a new Configuration, which the test compares
 * with the earlier one or passes to the next step. Several tests undo a change and expect to get
 * exactly the configuration they started with.
 */
#include "views/pages/MappingSettingsModel.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tarnwick {
namespace {

constexpr Modifiers kCtrl = Modifiers::control;
constexpr Modifiers kCmd = Modifiers::command;

// Defined before the scopes that copy it: objects in one file are initialized in the order they
// are defined.
const std::string kEditorApp = "com.example.Editor";
// The four scopes cover the combinations of an app set or not and a keyboard kind set or not; with
// neither set, the scope is all apps.
const KeyboardScope kAllApps{};
const KeyboardScope kEditor{kEditorApp, std::nullopt};
const KeyboardScope kBuiltIn{std::nullopt, KeyboardKind::builtIn};
const KeyboardScope kEditorBuiltIn{kEditorApp, KeyboardKind::builtIn};

// Resolves the scope, so what it inherits is filled in; the stored profile alone would lack that.
Configuration selectedFor(const Configuration& config, const KeyboardScope& scope) {
  return config.keyboardConfiguration(scope.app, scope.kind);
}

MappingScopeSwitch scopeSwitch(const Configuration& config, const KeyboardScope& scope) {
  return mappingScopeSwitch(config, selectedFor(config, scope), scope);
}

// Folds the filter once with mappingSearchKey, since matches() takes the folded key and not the
// typed text. The titles keep the order of the rules.
std::vector<std::string> titlesMatching(const std::vector<Mapping>& rules,
                                        std::string_view filter) {
  const std::string key = mappingSearchKey(filter);
  std::vector<std::string> titles;
  for (const Mapping& rule : rules) {
    if (MappingSearch(rule).matches(key)) titles.push_back(rule.title);
  }
  return titles;
}

TEST(MappingSettingsModelTest, ScopeSwitchOfEachScope) {
  Configuration config;
  struct Case {
    KeyboardScope scope;
    std::string_view label;
  };
  // With both an app and a keyboard set, the label speaks of the keyboard scope: the kind decides
  // before the app does.
  const Case cases[] = {
      {kAllApps, "Key mappings for all apps"},
      {kEditor, "Key mappings for this app"},
      {kBuiltIn, "Key mappings for this keyboard scope"},
      {kEditorBuiltIn, "Key mappings for this keyboard scope"},
  };
  for (const Case& c : cases) {
    const MappingScopeSwitch shown = scopeSwitch(config, c.scope);
    EXPECT_EQ(shown.label, c.label);
    EXPECT_TRUE(shown.on);
    EXPECT_TRUE(shown.enabled);
  }
  // With mappings off for all apps, only the all-apps switch stays enabled, as it is the one that
  // can turn them on again. The others show off, whatever they would show otherwise.
  config.mappingsOn = false;
  EXPECT_TRUE(scopeSwitch(config, kAllApps).enabled);
  for (const KeyboardScope& scope : {kEditor, kBuiltIn, kEditorBuiltIn}) {
    EXPECT_FALSE(scopeSwitch(config, scope).enabled);
    EXPECT_FALSE(scopeSwitch(config, scope).on);
  }
}

TEST(MappingSettingsModelTest, AppSwitchIsTheExcludedListAndItsStatusLine) {
  Configuration config;
  EXPECT_EQ(mappingStatusLine(config, kEditor), std::nullopt);
  EXPECT_EQ(mappingStatusLine(config, kAllApps), std::nullopt);

  // The result is empty when there is nothing to change, so it may be dereferenced only where the
  // switch really moves, as it does here.
  Configuration off = *switchingMappings(config, kEditor, false);
  // A newly excluded app goes to the end of the list, behind those already there.
  EXPECT_EQ(off.excludedApps.back(), kEditorApp);
  EXPECT_FALSE(off.keyboardProfiles) << "the app scope never stores a switch in its profile";
  EXPECT_FALSE(scopeSwitch(off, kEditor).on);
  EXPECT_TRUE(scopeSwitch(off, kEditor).enabled);
  EXPECT_EQ(mappingStatusLine(off, kEditor),
            "Mappings are off for this app. Turn them on above to use these rules.");
  EXPECT_EQ(switchingMappings(off, kEditor, false), std::nullopt) << "already excluded";

  // In the app's keyboard scopes the exclusion disables the switch.
  EXPECT_FALSE(scopeSwitch(off, kEditorBuiltIn).enabled);
  EXPECT_FALSE(scopeSwitch(off, kEditorBuiltIn).on);
  EXPECT_EQ(mappingStatusLine(off, kEditorBuiltIn), "This app is excluded in All keyboards.");

  // The list now names the app twice; removing just the first copy would leave it excluded.
  off.excludedApps.push_back(kEditorApp);
  const Configuration on = *switchingMappings(off, kEditor, true);
  EXPECT_EQ(on.excludedApps, config.excludedApps) << "every copy removed";

  // This configuration never excluded the app, so the line can only come from the switch for all
  // apps.
  config.mappingsOn = false;
  EXPECT_EQ(mappingStatusLine(config, kEditor), "Key mappings are turned off in All apps.");
  EXPECT_EQ(mappingStatusLine(config, kEditorBuiltIn), "Key mappings are turned off in All apps.");
}

TEST(MappingSettingsModelTest, KeyboardScopeStoresItsSwitchOnlyWhileItDiffersFromTheInherited) {
  const Configuration config;
  const Configuration off = *switchingMappings(config, kBuiltIn, false);
  // Read from the scope's own profile, not from the resolved configuration, to prove that the
  // value is stored there.
  EXPECT_EQ(off.profile(kBuiltIn).mappingsEnabled, false);
  ASSERT_TRUE(off.deviceProfiles);
  EXPECT_TRUE(off.deviceProfiles->at("builtIn").contains(""));
  EXPECT_FALSE(scopeSwitch(off, kBuiltIn).on);
  EXPECT_FALSE(scopeSwitch(off, kEditorBuiltIn).on) << "the app inherits the keyboard's switch";

  // Comparing whole configurations also catches anything left behind in another field.
  EXPECT_EQ(*switchingMappings(off, kBuiltIn, true), config) << "the empty profile disappears";

  // Under a keyboard switched off, switching the app on stores true; off again removes it.
  const Configuration appOn = *switchingMappings(off, kEditorBuiltIn, true);
  EXPECT_EQ(appOn.profile(kEditorBuiltIn).mappingsEnabled, true);
  EXPECT_TRUE(scopeSwitch(appOn, kEditorBuiltIn).on);
  // Off is what the app inherits from the keyboard here, so the stored true is removed and no
  // false takes its place.
  EXPECT_EQ(*switchingMappings(appOn, kEditorBuiltIn, false), off);
}

TEST(MappingSettingsModelTest, ModifierColumnsShowTheRolesInEffect) {
  Configuration config;
  std::vector<ModifierColumn> columns = modifierColumns(config, KeyboardKeycaps::windows);
  // Stops the test before the indexes below could run past the end.
  ASSERT_EQ(columns.size(), 4u);
  EXPECT_EQ(columns[0].name, "Control");
  EXPECT_EQ(columns[1].name, "Alt");
  EXPECT_EQ(columns[2].name, "Win");
  EXPECT_EQ(columns[3].name, "Shift");
  // The third column takes its name from the keycaps: the same key reads Win on a PC's and Command
  // on a Mac's.
  EXPECT_EQ(modifierColumns(config, KeyboardKeycaps::mac)[2].name, "Command");
  for (const ModifierColumn& column : columns) EXPECT_EQ(column.role, column.key);

  // Giving Control the role of Command hands Command the role Control had, so the two swap and no
  // role is lost or doubled.
  config = choosingModifierRole(config, config, kAllApps, ModifierKey::control,
                                ModifierKey::command);
  ModifierLayout swapped;
  swapped.assignments = {{ModifierKey::control, ModifierKey::command},
                         {ModifierKey::command, ModifierKey::control}};
  EXPECT_EQ(config.modifierLayout, swapped);
  // Columns are found by key and not by role: 0 is still Control and 2 still Command, with their
  // roles exchanged.
  columns = modifierColumns(config, KeyboardKeycaps::mac);
  EXPECT_EQ(columns[0].role, ModifierKey::command);
  EXPECT_EQ(columns[2].role, ModifierKey::control);

  // Control takes its own role back from Command, which swaps the two again and leaves each key
  // playing itself.
  config = choosingModifierRole(config, config, kAllApps, ModifierKey::control,
                                ModifierKey::control);
  EXPECT_EQ(config.modifierLayout, ModifierLayout{}) << "an identity layout is stored empty";
  EXPECT_FALSE(showsInheritedModifierKeys(config, kAllApps));
}

TEST(MappingSettingsModelTest, FirstLayoutChangeInAScopeCopiesTheInheritedLayout) {
  Configuration config;
  config = choosingModifierRole(config, config, kAllApps, ModifierKey::control,
                                ModifierKey::command);
  // The answer is false while the scope merely inherits its layout and turns true below, once it
  // holds a layout of its own that could be dropped.
  EXPECT_FALSE(showsInheritedModifierKeys(config, kEditor));

  // The resolved configuration carries the swap made for all apps, which is how that swap gets
  // into the scope's first own layout.
  const Configuration scoped = choosingModifierRole(config, selectedFor(config, kEditor), kEditor,
                                                    ModifierKey::option, ModifierKey::shift);
  const ModifierLayout layout = *scoped.profile(kEditor).modifierLayout;
  EXPECT_EQ(layout.role(ModifierKey::control), ModifierKey::command) << "copied from all apps";
  EXPECT_EQ(layout.role(ModifierKey::option), ModifierKey::shift);
  // The scope received a copy, so changing it must leave the layout for all apps alone.
  EXPECT_EQ(scoped.modifierLayout, config.modifierLayout);
  EXPECT_TRUE(showsInheritedModifierKeys(scoped, kEditor));
  // Dropping the scope's only change gives back the configuration from before it.
  EXPECT_EQ(inheritingModifierKeys(scoped, kEditor), config);
}

TEST(MappingSettingsModelTest, RowsCarryWhereEachRuleComesFrom) {
  Configuration config;
  const Mapping copy = config.rules.front();
  EXPECT_EQ(mappingRows(config, config, kAllApps, KeyboardKeycaps::mac).front().caption,
            std::nullopt);
  // The rule now exists twice: switched off in the app's profile and unchanged in the list for all
  // apps.
  const Configuration switched = switchingRule(config, kEditor, copy, false);
  const std::vector<MappingRow> rows = mappingRows(switched, selectedFor(switched, kEditor),
                                                   kEditor, KeyboardKeycaps::mac);
  // The scope's copy replaces the inherited rule in the list; showing both would make one row
  // more.
  ASSERT_EQ(rows.size(), config.rules.size());
  EXPECT_EQ(rows[0].rule.id, copy.id);
  EXPECT_FALSE(rows[0].rule.enabled);
  EXPECT_EQ(rows[0].caption, "This app");
  EXPECT_EQ(rows[1].caption, "From All apps");
  EXPECT_TRUE(config.rules.front().enabled) << "all apps keep the rule on";

  const Configuration keyboard = switchingRule(config, kBuiltIn, copy, false);
  const std::vector<MappingRow> keyboardRows = mappingRows(
      keyboard, selectedFor(keyboard, kBuiltIn), kBuiltIn, KeyboardKeycaps::mac);
  EXPECT_EQ(keyboardRows[0].caption, "Built-in keyboard");
  // In a keyboard scope an inherited rule is just "Inherited", while the app scope above names All
  // apps as its origin.
  EXPECT_EQ(keyboardRows[1].caption, "Inherited");
}

// The rows a switch changes come back in the order shown, state and caption new; another list of
// rules comes in its stored order.
TEST(MappingSettingsModelTest, RowsKeepTheOrderShownWhileTheyAreTheSameRules) {
  const Configuration config;
  const std::vector<MappingRow> before = mappingRows(config, config, kBuiltIn,
                                                     KeyboardKeycaps::mac);
  std::vector<std::string> shown;
  for (const MappingRow& row : before) shown.push_back(row.rule.id);
  // The fourth rule is taken because its move to the front, once the scope owns it, shows up as a
  // different order; the first rule would stay where it is.
  const Mapping selectAll = before.at(3).rule;
  ASSERT_EQ(selectAll.title, "Select all");
  const Configuration switched = switchingRule(config, kBuiltIn, selectAll, false);
  const std::vector<MappingRow> stored = mappingRows(switched, selectedFor(switched, kBuiltIn),
                                                     kBuiltIn, KeyboardKeycaps::mac);
  ASSERT_EQ(stored.front().rule.id, selectAll.id) << "its own rules come first";

  std::vector<std::string> reversed(shown.rbegin(), shown.rend());
  std::vector<std::string> duplicated = shown;
  // As long as the list shown but with one rule missing, so comparing lengths alone would wrongly
  // accept it.
  duplicated.back() = duplicated.front();
  const struct {
    const char* name;
    std::vector<std::string> shownIDs;
    // Empty means that the rows are expected in their stored order.
    std::vector<std::string> expected;
  } cases[] = {
      {"the same rules", shown, shown},
      {"in another order", reversed, reversed},
      {"a rule fewer", {shown.begin(), shown.end() - 1}, {}},
      {"a rule more", [&] { auto more = shown; more.push_back("new"); return more; }(), {}},
      {"a rule named twice", duplicated, {}},
      {"none shown", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<MappingRow> rows = inShownOrder(stored, c.shownIDs);
    std::vector<std::string> ids;
    for (const MappingRow& row : rows) ids.push_back(row.rule.id);
    if (c.expected.empty()) {
      EXPECT_EQ(rows, stored) << "the stored order";
      continue;
    }
    EXPECT_EQ(ids, c.expected);
    // The order comes from the IDs shown before, but state and caption must come from the new
    // rows.
    const auto kept = std::find_if(rows.begin(), rows.end(),
                                   [&](const MappingRow& row) { return row.rule.id == selectAll.id; });
    ASSERT_NE(kept, rows.end());
    EXPECT_FALSE(kept->rule.enabled) << "shown in its new state";
    EXPECT_EQ(kept->caption, "Built-in keyboard");
  }
}

TEST(MappingSettingsModelTest, ColumnsFitTheirWidestChordAndGiveWayDownToTwoLines) {
  struct Case {
    const char* name;
    int widestInput;
    int widestOutput;
    // The two values in the cases are the minimum and the preferred width, in that order.
    MappingColumn input;
    MappingColumn output;
  };
  // The input column prefers 12 more than its widest chord: 130 gives 142 and 251 gives 263. The
  // output column prefers the chord's own width, 130 or 286. Short chords of 60 and 70 stay at the
  // floors of 115 and 120.
  const Case cases[] = {
      {"short chords: where the headings sit", 60, 70, {115, 115}, {120, 120}},
      {"a little wider", 130, 130, {142, 142}, {130, 130}},
      {"the longest: one line where there is room, two at the least", 251, 286, {157, 263},
       {145, 286}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MappingColumns columns = mappingColumns(c.widestInput, c.widestOutput);
    EXPECT_EQ(columns.input, c.input);
    EXPECT_EQ(columns.output, c.output);
    // The title column does not depend on the chords and is the one that takes up spare width.
    EXPECT_EQ(columns.title, (MappingColumn{.minimum = 145, .preferred = 145, .grows = true}));
  }
}

TEST(MappingSettingsModelTest, RowsWarnOfInputsReservedOnTheInputKeycaps) {
  Configuration config;
  // The stored input is the same in both checks; whether it counts as reserved depends on the
  // keycaps asked for.
  config.rules = {{.id = "v", .title = "Win V", .input = {9, kCmd}, .output = Shortcut{9, kCtrl}}};
  EXPECT_TRUE(mappingRows(config, config, kAllApps, KeyboardKeycaps::windows)[0].reserved);
  EXPECT_FALSE(mappingRows(config, config, kAllApps, KeyboardKeycaps::mac)[0].reserved);
}

TEST(MappingSettingsModelTest, SearchFindsRulesByAnyLegendTitleOrOutput) {
  const std::vector<Mapping> rules = Mapping::defaults();
  struct Case {
    std::string_view filter;
    std::vector<std::string> titles;
  };
  // Spaces and letter case are ignored but the plus sign is not: "ctrl + c" finds Copy, while
  // "ctrlc" finds nothing. "cmd + c" finds two rules because outputs are searched as well as
  // inputs.
  const Case cases[] = {
      {"show desktop", {"Show desktop"}},
      {"SHOWDESKTOP", {"Show desktop"}},
      {"ctrl + c", {"Copy"}},
      {"Ctrl+C", {"Copy"}},
      {"cmd + c", {"Copy", "Copy with Insert"}},
      {"cmdc", {}},
      {"ctrlc", {}},
      {"win+d", {"Show desktop"}},
      {"undo", {"Undo"}},
      {"zzz", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(titlesMatching(rules, c.filter), c.titles) << c.filter;
  // A blank filter folds to the same key as an empty one, and that key matches each rule.
  EXPECT_EQ(titlesMatching(rules, "   ").size(), rules.size());
  EXPECT_EQ(titlesMatching(rules, "").size(), rules.size());
  EXPECT_EQ(titlesMatching(rules, "alt").size(), 1u) << "only Close window's input holds Option";
}

TEST(MappingSettingsModelTest, SearchIgnoresLetterCaseBeyondAscii) {
  const Mapping rule{
      .id = "x", .title = "Größe ÄNDERN", .input = {0, kCtrl}, .output = Shortcut{0, kCmd}};
  const std::vector<Mapping> rules{rule};
  EXPECT_EQ(titlesMatching(rules, "größeändern").size(), 1u);
  // Case folding turns ß into ss, so "GRÖSSE" and "Größe" meet; lowercasing alone would keep them
  // apart.
  EXPECT_EQ(titlesMatching(rules, "GRÖSSE").size(), 1u);
  EXPECT_EQ(titlesMatching(rules, "grosse").size(), 0u) << "diacritics count";
}

}  // namespace
}  // namespace tarnwick
