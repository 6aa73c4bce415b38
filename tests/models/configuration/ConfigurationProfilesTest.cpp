/*
 * Tests how one Configuration record yields the settings for a given application and keyboard
 * kind, and how the profiles behind that are edited and stored. Resolution starts from the record
 * and lays the matching profiles over it, from the keyboard-wide one through the application's to
 * the one for that application on that keyboard. The result carries no profiles of its own.
 * Further tests cover the JSON form of a profile, the shortcuts other features claim, and the
 * labels and identities used while editing.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "models/configuration/Configuration.h"
#include "models/configuration/Json.h"
#include "models/configuration/KeyboardEdit.h"

namespace tarnwick {
namespace {

const Shortcut kControlY{16, Modifiers::control};
const Shortcut kControlShiftZ{6, Modifiers(1 | 4)};
const Shortcut kCommandLeft{123, Modifiers::command};

// The id fills the first two members, so a rule is fully determined by the arguments and two calls
// with the same ones compare equal.
Mapping shortcutRule(std::string id, Shortcut input, Shortcut output, bool enabled = true) {
  return Mapping{id, id, input, output, enabled};
}

std::vector<std::string> ruleIDs(const std::vector<Mapping>& rules) {
  std::vector<std::string> result;
  for (const Mapping& r : rules) result.push_back(r.id);
  return result;
}

// A scope with a keyboard but no application applies to whichever application is in front,
// including none.
const KeyboardScope kBuiltInWide{std::nullopt, KeyboardKind::builtIn};

// The maps are present but empty, yet the expected record has them absent. Resolution must reset
// both members rather than copy them, or the whole-record comparison fails.
TEST(ProfileResolutionTest, RecordWithoutProfilesResolvesToItself) {
  Configuration config;
  config.keyboardProfiles = AppProfileMap{};
  config.deviceProfiles = DeviceProfileMap{};
  Configuration expected = config;
  expected.keyboardProfiles.reset();
  expected.deviceProfiles.reset();
  for (std::optional<KeyboardKind> kind :
       {std::optional<KeyboardKind>(), std::optional(KeyboardKind::builtIn),
        std::optional(KeyboardKind::external)}) {
    EXPECT_EQ(config.keyboardConfiguration("com.example.app", kind), expected);
    EXPECT_EQ(config.keyboardConfiguration(std::nullopt, kind), expected);
  }
}

// Compares whole records, so a field that resolution forgets to carry over shows up as a
// difference. A field newly added to Configuration should be given a value here that differs from
// its default, since otherwise losing it would go unnoticed.
TEST(ProfileResolutionTest, EveryFieldButTheProfilesIsCopied) {
  Configuration config;
  config.mappingsOn = false;
  config.switcherOn = false;
  config.snappingOn = false;
  config.switchKey = SwitchKey::control;
  config.snapKey = SnapKey::alternative;
  config.includeMinimized = false;
  config.switcherSettings = SwitcherOptions{};
  config.switcherSettings->style = SwitcherStyle::list;
  ClipboardOptions clipboard;
  clipboard.enabled = true;
  config.setClipboard(clipboard);
  config.snapActions = {SnapAction::restore};
  config.modifierLayout = ModifierLayout{};
  config.modifierLayout->assign(ModifierKey::option, ModifierKey::command);
  MouseOptions mouse;
  mouse.enabled = true;
  config.setMouse(mouse);
  config.rules = {shortcutRule("own", kControlY, kControlShiftZ)};
  config.includesDesktopAndEditingPresets.reset();
  config.excludedApps = {"com.example.excluded"};
  config.setSnapShortcut(kCommandLeft, SnapAction::restore);
  // These profiles make both maps non-empty, but they belong to another application. Their switch
  // key must not leak into the result for com.example.app or for no application.
  AppKeyboardProfile elsewhere;
  elsewhere.switchKey = SwitchKey::command;
  config.setAppProfile("com.other", elsewhere);
  config.setProfile({"com.other", KeyboardKind::builtIn}, elsewhere);

  Configuration expected = config;
  expected.keyboardProfiles.reset();
  expected.deviceProfiles.reset();
  EXPECT_EQ(config.keyboardConfiguration("com.example.app", KeyboardKind::builtIn), expected);
  EXPECT_EQ(config.keyboardConfiguration(std::nullopt, std::nullopt), expected);
}

// The default rules already hold one with the id "redo". The profile's version goes to the front
// and the inherited one is dropped, so the number of rules stays the same.
TEST(ProfileResolutionTest, ProfileRuleReplacesInheritedRuleOfSameIdAndComesFirst) {
  Configuration config;
  AppKeyboardProfile profile;
  profile.rules = {shortcutRule("redo", kControlShiftZ, Shortcut{6, Modifiers(12)})};
  config.setAppProfile("com.example.app", profile);
  const Configuration result = config.keyboardConfiguration("com.example.app", std::nullopt);
  EXPECT_EQ(result.rules.front(), profile.rules.front());
  EXPECT_EQ(std::count_if(result.rules.begin(), result.rules.end(),
                          [](const Mapping& r) { return r.id == "redo"; }),
            1);
  EXPECT_EQ(result.rules.size(), config.rules.size());
  EXPECT_FALSE(result.keyboardProfiles || result.deviceProfiles);
  // Inherited rules keep their order behind the profile's.
  std::vector<std::string> expected = ruleIDs(config.rules);
  // Builds the expected order by hand: take "redo" out of its inherited place, then put it in
  // front. The remaining ids must not move relative to each other.
  expected.erase(std::find(expected.begin(), expected.end(), "redo"));
  expected.insert(expected.begin(), "redo");
  EXPECT_EQ(ruleIDs(result.rules), expected);
}

// Inherited rules are also matched by input, not just by id. "mine" shares no id with the
// inherited rule, but its input is enough to hide it, and this works although the profile's rule
// is disabled. That is how a shortcut can be switched off for a single application.
TEST(ProfileResolutionTest, DisabledProfileRuleHidesInheritedRuleOfSameInput) {
  Configuration config;
  AppKeyboardProfile profile;
  profile.rules = {shortcutRule("mine", kControlY, Shortcut{1, {}}, /*enabled=*/false)};
  config.setAppProfile("com.example.app", profile);
  const Configuration result = config.keyboardConfiguration("com.example.app", std::nullopt);
  EXPECT_FALSE(std::any_of(result.rules.begin(), result.rules.end(),
                           [](const Mapping& r) { return r.input == kControlY && r.enabled; }));
  // Other applications keep the base rule.
  EXPECT_EQ(config.keyboardConfiguration("com.other", std::nullopt).rules, config.rules);
}

TEST(ProfileResolutionTest, LaterProfilesWin) {
  Configuration config;
  AppKeyboardProfile keyboardWide;
  keyboardWide.switchKey = SwitchKey::control;
  config.setProfile(kBuiltInWide, keyboardWide);
  AppKeyboardProfile app;
  app.switchKey = SwitchKey::command;
  config.setAppProfile("com.example.app", app);

  // Four lookups separate the layers: both profiles apply and the application wins, only the
  // keyboard-wide one applies, only the application's applies, and neither applies, which leaves
  // the default of option.
  EXPECT_EQ(config.keyboardConfiguration("com.example.app", KeyboardKind::builtIn).switchKey,
            SwitchKey::command);
  EXPECT_EQ(config.keyboardConfiguration(std::nullopt, KeyboardKind::builtIn).switchKey,
            SwitchKey::control);
  EXPECT_EQ(config.keyboardConfiguration("com.example.app", std::nullopt).switchKey,
            SwitchKey::command);
  EXPECT_EQ(config.keyboardConfiguration("com.other", KeyboardKind::external).switchKey,
            SwitchKey::option);

  // Option is also the record's default, so this shows that a value set in the most specific
  // profile wins even when it equals the default. Treating it as unset would leave the
  // application's command in place.
  AppKeyboardProfile appOnKeyboard;
  appOnKeyboard.switchKey = SwitchKey::option;
  config.setProfile({"com.example.app", KeyboardKind::builtIn}, appOnKeyboard);
  EXPECT_EQ(config.keyboardConfiguration("com.example.app", KeyboardKind::builtIn).switchKey,
            SwitchKey::option);
}

// An absent layout inherits, while a present but empty one replaces. The first profile has rules
// but no layout, so the record's assignment survives; the second holds an empty layout, which
// clears that assignment.
TEST(ProfileResolutionTest, LayoutReplacedOnlyWhenPresent) {
  Configuration config;
  config.modifierLayout = ModifierLayout{};
  config.modifierLayout->assign(ModifierKey::control, ModifierKey::command);
  AppKeyboardProfile profile;
  profile.rules = {shortcutRule("x", {1, {}}, {2, {}})};
  config.setProfile(kBuiltInWide, profile);
  EXPECT_EQ(config.keyboardConfiguration(std::nullopt, KeyboardKind::builtIn).modifierLayout,
            config.modifierLayout);
  profile.modifierLayout = ModifierLayout{};
  config.setAppProfile("a", profile);
  EXPECT_EQ(config.keyboardConfiguration("a", KeyboardKind::builtIn).modifierLayout,
            ModifierLayout{});
}

TEST(ProfileResolutionTest, MappingsSwitchComesFromKeyboardScopesOnly) {
  Configuration config;
  AppKeyboardProfile off;
  off.mappingsEnabled = false;
  config.setProfile(kBuiltInWide, off);
  EXPECT_FALSE(config.keyboardConfiguration("any.app", KeyboardKind::builtIn).mappingsOn);
  EXPECT_FALSE(config.keyboardConfiguration(std::nullopt, KeyboardKind::builtIn).mappingsOn);
  EXPECT_TRUE(config.keyboardConfiguration("any.app", KeyboardKind::external).mappingsOn);
  // Without a keyboard kind no keyboard scope can match, so the built-in keyboard's switch has no
  // effect.
  EXPECT_TRUE(config.keyboardConfiguration("any.app", std::nullopt).mappingsOn);

  // The profile for one.app on the built-in keyboard overrides the keyboard-wide switch, while
  // two.app still gets the keyboard-wide value.
  AppKeyboardProfile on;
  on.mappingsEnabled = true;
  config.setProfile({"one.app", KeyboardKind::builtIn}, on);
  EXPECT_TRUE(config.keyboardConfiguration("one.app", KeyboardKind::builtIn).mappingsOn);
  EXPECT_FALSE(config.keyboardConfiguration("two.app", KeyboardKind::builtIn).mappingsOn);

  // The record's own switch is a master switch: a profile may turn mappings off, but it cannot
  // turn them on again once the record has them off.
  config.mappingsOn = false;
  EXPECT_FALSE(config.keyboardConfiguration("one.app", KeyboardKind::builtIn).mappingsOn);

  // The application profile's own switch is not consulted.
  Configuration appOnly;
  appOnly.setAppProfile("one.app", off);
  EXPECT_TRUE(appOnly.keyboardConfiguration("one.app", KeyboardKind::builtIn).mappingsOn);
  EXPECT_TRUE(appOnly.keyboardConfiguration("one.app", std::nullopt).mappingsOn);
}

// kCommandLeft is the inherited shortcut of the left action. When the profile gives it to right,
// two enabled actions would answer to the same keys, so the inherited one is removed from the
// enabled actions.
TEST(ProfileResolutionTest, ProfileSnapShortcutPushesOutTheInheritedAction) {
  Configuration config;
  config.snapActions = {SnapAction::left, SnapAction::right};
  AppKeyboardProfile profile;
  profile.snapShortcuts = {{"right", kCommandLeft}};
  config.setAppProfile("a", profile);
  Configuration result = config.keyboardConfiguration("a", std::nullopt);
  EXPECT_EQ(result.effectiveSnapShortcut(SnapAction::right), kCommandLeft);
  EXPECT_EQ(result.snapActions, std::set<SnapAction>{SnapAction::right});

  // With a shortcut of its own in the same profile, left no longer collides with right, so both
  // actions stay enabled.
  profile.snapShortcuts["left"] = Shortcut{0, Modifiers::command};
  config.setAppProfile("a", profile);
  result = config.keyboardConfiguration("a", std::nullopt);
  EXPECT_EQ(result.snapActions, (std::set<SnapAction>{SnapAction::left, SnapAction::right}));
}

// A conflict counts only when the action receiving the shortcut is enabled. Here right is off, so
// left keeps working, but the profile's shortcut is still merged into the result.
TEST(ProfileResolutionTest, ShortcutOfADisabledActionPushesNothingOut) {
  Configuration config;
  config.snapActions = {SnapAction::left};
  AppKeyboardProfile profile;
  profile.snapShortcuts = {{"right", kCommandLeft}};  // right stays disabled
  config.setAppProfile("a", profile);
  const Configuration result = config.keyboardConfiguration("a", std::nullopt);
  EXPECT_EQ(result.snapActions, std::set<SnapAction>{SnapAction::left});
  EXPECT_EQ(result.snapShortcuts->at("right"), kCommandLeft);
}

// Starting from left alone, the false entry removes left and the true entry adds restore.
// "sideways" names no known action and is skipped without an error, so the result is restore
// alone.
TEST(ProfileResolutionTest, SnapEnabledAddsAndRemovesActions) {
  Configuration config;
  config.snapActions = {SnapAction::left};
  AppKeyboardProfile profile;
  profile.snapEnabled = {{"left", false}, {"restore", true}, {"sideways", true}};
  config.setAppProfile("a", profile);
  EXPECT_EQ(config.keyboardConfiguration("a", std::nullopt).snapActions,
            std::set<SnapAction>{SnapAction::restore});
}

// The profile sets only a switch key, so it must not disturb the pause state, the excluded
// applications, the snap key or the preset marker.
TEST(ProfileResolutionTest, OtherFieldsAreTheRecordsOwn) {
  Configuration config;
  config.paused = true;
  config.excludedApps = {"x"};
  config.snapKey = SnapKey::alternative;
  AppKeyboardProfile profile;
  profile.switchKey = SwitchKey::command;
  config.setAppProfile("a", profile);
  const Configuration result = config.keyboardConfiguration("a", std::nullopt);
  EXPECT_TRUE(result.paused);
  EXPECT_EQ(result.excludedApps, config.excludedApps);
  EXPECT_EQ(result.snapKey, SnapKey::alternative);
  EXPECT_EQ(result.includesDesktopAndEditingPresets, config.includesDesktopAndEditingPresets);
}

// --- Editing profiles --------------------------------------------------------------------------

TEST(ProfileEditingTest, EmptyProfileRemovesTheEntryAndEmptyMapsBecomeAbsent) {
  Configuration config;
  AppKeyboardProfile profile;
  profile.switchKey = SwitchKey::control;
  const KeyboardScope scope{"a", KeyboardKind::external};
  config.setProfile(scope, profile);
  ASSERT_TRUE(config.deviceProfiles);
  EXPECT_EQ(config.profile(scope), profile);
  // Saving an empty profile is how an entry is deleted. The map it leaves empty must become absent
  // as well, because the comparison here is with nullopt and an empty map would not equal it.
  config.setProfile(scope, AppKeyboardProfile{});
  EXPECT_EQ(config.deviceProfiles, std::nullopt);

  // The same rule for the other map: a scope without a keyboard kind is stored in keyboardProfiles
  // and read back through appProfile.
  config.setProfile({"a", std::nullopt}, profile);
  EXPECT_EQ(config.appProfile("a"), profile);
  config.setProfile({"a", std::nullopt}, AppKeyboardProfile{});
  EXPECT_EQ(config.keyboardProfiles, std::nullopt);
}

TEST(ProfileEditingTest, ScopesAreStoredWhereTheyBelong) {
  Configuration config;
  AppKeyboardProfile profile;
  profile.mappingsEnabled = true;
  config.setProfile(kBuiltInWide, profile);
  config.setProfile({"a", KeyboardKind::builtIn}, profile);
  config.setProfile({"b", std::nullopt}, profile);
  // Both profiles sit under the keyboard's name: the one for application "a" under its id, and the
  // keyboard-wide one under the empty string. An empty application id is therefore taken as a key.
  EXPECT_EQ(config.deviceProfiles->at("builtIn").size(), 2u);
  EXPECT_TRUE(config.deviceProfiles->at("builtIn").contains(""));
  EXPECT_TRUE(config.keyboardProfiles->contains("b"));
  // Looking up a scope without a stored profile returns an empty profile, so callers need no
  // separate check for a missing one.
  EXPECT_EQ(config.profile({"a", KeyboardKind::external}), AppKeyboardProfile{});
  EXPECT_EQ(config.profile({}), AppKeyboardProfile{});

  // A scope with neither application nor keyboard stands for the record itself, which is no
  // profile. Storing into it must change nothing.
  const Configuration before = config;
  config.setProfile({}, profile);
  EXPECT_EQ(config, before);
}

TEST(ProfileEditingTest, SaveMappingReplacesInPlaceOrAppends) {
  Configuration config;
  // Relies on the order of the default rules, where "redo" is at index 11 of 24. The assertion
  // stops the test if that order changes, before the later checks could mislead.
  Mapping redo = config.rules[11];
  ASSERT_EQ(redo.id, "redo");
  redo.input = kControlShiftZ;
  config.saveMapping(redo, std::nullopt, std::nullopt);
  EXPECT_EQ(config.rules[11], redo);
  EXPECT_EQ(config.rules.size(), 24u);
  const Mapping added = shortcutRule("new", {1, Modifiers(3)}, {2, {}});
  config.saveMapping(added, std::nullopt, std::nullopt);
  EXPECT_EQ(config.rules.back(), added);

  // Into a scope that had no profile: one is created.
  config.saveMapping(added, "a", KeyboardKind::external);
  EXPECT_EQ(config.profile({"a", KeyboardKind::external}).rules, std::vector<Mapping>{added});
  // The rule is changed only after "other" has been added behind it. Saving by the same id must
  // then keep the order new, other; removing and appending would give other, new.
  Mapping changed = added;
  changed.title = "Changed";
  config.saveMapping(shortcutRule("other", {3, {}}, {4, {}}), "a", KeyboardKind::external);
  config.saveMapping(changed, "a", KeyboardKind::external);
  EXPECT_EQ(ruleIDs(config.profile({"a", KeyboardKind::external}).rules),
            (std::vector<std::string>{"new", "other"}));
  EXPECT_EQ(config.profile({"a", KeyboardKind::external}).rules.front().title, "Changed");
  config.saveMapping(added, "b", std::nullopt);
  EXPECT_EQ(config.appProfile("b").rules.size(), 1u);
  config.saveMapping(added, std::nullopt, KeyboardKind::builtIn);
  EXPECT_EQ(config.profile(kBuiltInWide).rules, std::vector<Mapping>{added});
  // The count is 24 defaults plus the one rule appended to the record. Rules saved into
  // application or keyboard scopes must not reach the record's own list.
  EXPECT_EQ(config.rules.size(), 25u);
}

TEST(ProfileEditingTest, ConfiguredKeyboardApps) {
  Configuration config;
  AppKeyboardProfile profile;
  profile.mappingsEnabled = false;
  config.setProfile(kBuiltInWide, profile);
  // A keyboard-wide profile belongs to no application, so its empty key must not be reported as
  // one.
  EXPECT_TRUE(config.configuredKeyboardApps().empty());
  config.setProfile({"a", KeyboardKind::builtIn}, profile);
  config.setProfile({"a", KeyboardKind::external}, profile);
  config.setProfile({"b", std::nullopt}, profile);
  std::vector<std::string> apps = config.configuredKeyboardApps();
  // Sorting keeps the test independent of the order in which the two maps are walked. Application
  // "a" has profiles on two keyboards but must be listed once.
  std::sort(apps.begin(), apps.end());
  EXPECT_EQ(apps, (std::vector<std::string>{"a", "b"}));
}

TEST(ProfileJsonTest, MembersAndStrictness) {
  AppKeyboardProfile empty;
  // The two maps and the rule list are written even when empty, while unset optional members are
  // left out instead of being written as null.
  EXPECT_EQ(encodeJson(empty), R"({"rules":[],"snapShortcuts":{},"snapEnabled":{}})");
  AppKeyboardProfile full;
  full.mappingsEnabled = false;
  full.rules = {Mapping::defaults().front()};
  full.modifierLayout = ModifierLayout{};
  full.switchKey = SwitchKey::command;
  full.snapShortcuts = {{"left", kCommandLeft}};
  full.snapEnabled = {{"restore", false}};
  EXPECT_EQ(
      encodeJson(full),
      R"({"mappingsEnabled":false,"rules":[)" + encodeJson(full.rules.front()) +
          R"(],"modifierLayout":{"assignments":[]},"switchKey":"Command",)"
          R"("snapShortcuts":{"left":{"key":123,"mods":8}},"snapEnabled":{"restore":false}})");
  EXPECT_EQ(decodeJson<AppKeyboardProfile>(encodeJson(full)), full);
  // Decoding is more lenient than encoding: null counts as absent for the optional members, and an
  // unknown member such as "other" is ignored.
  EXPECT_EQ(decodeJson<AppKeyboardProfile>(
                R"({"mappingsEnabled":null,"rules":[],"modifierLayout":null,"switchKey":null,)"
                R"("snapShortcuts":{},"snapEnabled":{},"other":1})"),
            empty);
  // The rule list and both maps are required, so leaving one out is an error rather than an empty
  // default. A number in place of a boolean, an array in place of an object and a switch key
  // spelled "option" are refused too.
  for (const char* text :
       {R"({"snapShortcuts":{},"snapEnabled":{}})", R"({"rules":[],"snapEnabled":{}})",
        R"({"rules":[],"snapShortcuts":{}})",
        R"({"rules":[],"snapShortcuts":{},"snapEnabled":{"left":1}})",
        R"({"rules":[],"snapShortcuts":[],"snapEnabled":{}})",
        R"({"rules":[],"snapShortcuts":{},"snapEnabled":{},"switchKey":"option"})"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(decodeJson<AppKeyboardProfile>(text), JsonError);
  }
}

// --- Shortcuts used by other features ----------------------------------------------------------

TEST(ReservedShortcutTest, WindowShortcuts) {
  Configuration config;
  // With the default switch key, key 48 is claimed with the option modifier alone and with 2 | 4,
  // but not with 2 | 1. An extra modifier is thus not ignored in general.
  EXPECT_TRUE(config.isWindowShortcut({48, Modifiers::option}));
  EXPECT_TRUE(config.isWindowShortcut({48, Modifiers(2 | 4)}));
  EXPECT_FALSE(config.isWindowShortcut({48, Modifiers(2 | 1)}));
  EXPECT_TRUE(config.isWindowShortcut(kCommandLeft));
  config.switcherOn = false;
  EXPECT_FALSE(config.isWindowShortcut({48, Modifiers::option}));
  // kCommandLeft is claimed only through the left action. The action is put back before snapping
  // is turned off, so the last check depends on that switch alone.
  config.snapActions.erase(SnapAction::left);
  EXPECT_FALSE(config.isWindowShortcut(kCommandLeft));
  config.snapActions.insert(SnapAction::left);
  config.snappingOn = false;
  EXPECT_FALSE(config.isWindowShortcut(kCommandLeft));
}

// The same keys are reserved or free depending on the keycaps passed in. kCommandLeft stays
// reserved with mac keycaps because the window shortcuts count there too.
TEST(ReservedShortcutTest, ClipboardShortcutCountsPerKeycaps) {
  Configuration config;
  const Shortcut commandV{9, Modifiers::command};
  EXPECT_TRUE(config.isReserved(commandV, KeyboardKeycaps::windows));
  EXPECT_FALSE(config.isReserved(commandV, KeyboardKeycaps::mac));
  EXPECT_TRUE(config.isReserved(kCommandLeft, KeyboardKeycaps::mac));
}

// When a scope has both an application and a keyboard, the label names the keyboard. "This app"
// appears only when no keyboard is set.
TEST(KeyboardScopeTest, LocalLabelAndEditIdentity) {
  EXPECT_EQ((KeyboardScope{"a", std::nullopt}).localLabel(), "This app");
  EXPECT_EQ((KeyboardScope{"a", KeyboardKind::builtIn}).localLabel(), "Built-in keyboard");
  EXPECT_EQ((KeyboardScope{std::nullopt, KeyboardKind::external}).localLabel(),
            "External keyboards");
  EXPECT_NE((KeyboardScope{"a", std::nullopt}), (KeyboardScope{std::nullopt, std::nullopt}));
  // An edit takes its identity from the item being edited: the rule's id string for a mapping, the
  // action value itself for a snap action.
  const KeyboardEdit<Mapping> edit{Mapping::defaults().front(), {}, KeyboardKeycaps::mac};
  EXPECT_EQ(edit.id(), "default.8");
  EXPECT_EQ((KeyboardEdit<SnapAction>{SnapAction::right, {}}).id(), SnapAction::right);
}

}  // namespace
}  // namespace tarnwick
