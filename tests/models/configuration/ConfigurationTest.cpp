/*
 * Checks a settings record from its defaults, through JSON storage, to the shortcuts and presets
 * derived from it. Many JSON tests take the text of minimalRecord, alter a piece, hand it to
 * Configuration::decode and then compare the record, encode it again or inspect the JsonError.
 * fullRecord supplies a record with its optional parts filled in for the round-trip and
 * determinism tests. Presence of an optional member counts in equality, so several tests hinge on
 * absent versus present but default. The migration tests share a fixture that first undoes the
 * state of a new record, where the presets already count as added.
 */
#include "models/configuration/Configuration.h"

#include <gtest/gtest.h>

#include "models/configuration/Json.h"
#include "models/configuration/KeyboardEditorTarget.h"
#include "models/configuration/Section.h"

namespace tarnwick {
namespace {

// The smallest readable record: the ten required members.
std::string minimalRecord(const std::string& rules = "[]", const std::string& more = "") {
  // Both arguments are spliced in as raw JSON. `more` follows the excludedApps value directly, so
  // it has to start with a comma, as in `,"paused2":1`; without one the text would no longer
  // parse.
  return R"j({"paused":false,"mappingsOn":true,"switcherOn":true,"snappingOn":true,)j"
         R"j("switchKey":"Option (Alt)","snapKey":"Command (Win)","includeMinimized":true,)j"
         R"j("snapActions":["left","right","maximize","restore"],"rules":)j" +
         rules + R"j(,"excludedApps":[])j" + more + "}";
}

TEST(ConfigurationDefaultsTest, NewRecordHasTheDocumentedValues) {
  const Configuration config;
  EXPECT_FALSE(config.paused);
  EXPECT_TRUE(config.mappingsOn && config.switcherOn && config.snappingOn);
  EXPECT_EQ(config.switchKey, SwitchKey::option);
  EXPECT_EQ(config.snapKey, SnapKey::command);
  EXPECT_TRUE(config.includeMinimized);
  EXPECT_EQ(config.snapActions.size(), 4u);
  EXPECT_EQ(config.rules, Mapping::defaults());
  EXPECT_EQ(config.includesDesktopAndEditingPresets, true);
  EXPECT_EQ(config.excludedApps,
            (std::vector<std::string>{"com.apple.Terminal", "com.googlecode.iterm2"}));
  EXPECT_FALSE(config.switcherSettings || config.clipboardSettings || config.modifierLayout ||
               config.mouseSettings || config.snapShortcuts || config.keyboardProfiles ||
               config.deviceProfiles);
  // The accessors fall back to default options while the stored member is absent, so callers need
  // not test the optional first.
  EXPECT_EQ(config.clipboard(), ClipboardOptions{});
  EXPECT_EQ(config.mouse(), MouseOptions{});
  EXPECT_EQ(config.switcher(), SwitcherOptions{});
}

TEST(ConfigurationJsonTest, NewRecordRoundTripsAndWritesOnlyPresentOptionals) {
  const std::string text = Configuration().encode();
  EXPECT_EQ(Configuration::decode(text), Configuration());
  // Searching backwards from position 0 can match only at index 0, which makes this a "starts
  // with" check. It pins the member order and puts the rule default.8 first.
  EXPECT_EQ(text.rfind(R"j({"paused":false,"mappingsOn":true,"switcherOn":true,"snappingOn":true,)j"
                       R"j("switchKey":"Option (Alt)","snapKey":"Command (Win)",)j"
                       R"j("includeMinimized":true,"snapActions":["left","right","maximize",)j"
                       R"j("restore"],"rules":[{"id":"default.8",)j",
                       0),
            0u);
  // The leading comma and the closing brace are part of the pattern: the two members must be
  // adjacent, and nothing may follow excludedApps.
  EXPECT_NE(text.find(R"j(,"includesDesktopAndEditingPresets":true,"excludedApps":[)j"
                      R"j("com.apple.Terminal","com.googlecode.iterm2"]})j"),
            std::string::npos);
  // "null" is in the list because an absent optional must be left out altogether, not written as a
  // null member.
  for (const char* absent :
       {"switcherSettings", "clipboardSettings", "modifierLayout", "mouseSettings", "snapShortcuts",
        "keyboardProfiles", "deviceProfiles", "null"}) {
    EXPECT_EQ(text.find(absent), std::string::npos) << absent;
  }
}

// A record that differs from a new one in many members. Some optionals get plain default options
// on purpose: if encoding dropped them as redundant, they would read back as absent and the round
// trip would fail.
Configuration fullRecord() {
  Configuration config;
  config.paused = true;
  config.switchKey = SwitchKey::command;
  config.snapKey = SnapKey::alternative;
  config.switcherSettings = SwitcherOptions{};
  // The optional has to hold a value before `->` may be used, so the assignment above must come
  // first. The same goes for modifierLayout below.
  config.switcherSettings->autoSizeEnabled = false;
  config.setClipboard(ClipboardOptions{});
  config.snapActions = {SnapAction::restore, SnapAction::left};
  config.modifierLayout = ModifierLayout{};
  config.modifierLayout->assign(ModifierKey::control, ModifierKey::command);
  config.setMouse(MouseOptions{});
  config.includesDesktopAndEditingPresets = false;
  // Deliberately unsorted: the list is a vector, so a round trip that sorted it would compare
  // unequal.
  config.excludedApps = {"z", "a"};
  config.setSnapShortcut(Shortcut{0, Modifiers(9)}, SnapAction::left);
  AppKeyboardProfile profile;
  profile.mappingsEnabled = false;
  profile.rules = {Mapping::defaults()[3]};
  profile.switchKey = SwitchKey::control;
  profile.snapShortcuts = {{"right", Shortcut{124, Modifiers(1)}}};
  profile.snapEnabled = {{"maximize", false}};
  config.setAppProfile("com.example.editor", profile);
  // One target has no app and the other names one, so both forms of the key pass through the
  // stored text.
  config.setProfile({std::nullopt, KeyboardKind::external}, profile);
  config.setProfile({"com.example.editor", KeyboardKind::builtIn}, profile);
  return config;
}

TEST(ConfigurationJsonTest, EveryFieldRoundTrips) {
  const Configuration config = fullRecord();
  const std::string text = config.encode();
  EXPECT_EQ(Configuration::decode(text), config);
}

TEST(ConfigurationJsonTest, WritingIsDeterministic) {
  Configuration a = fullRecord();
  Configuration b = fullRecord();
  // Same sets and maps filled in another order.
  b.snapActions.clear();
  b.snapActions.insert(SnapAction::left);
  b.snapActions.insert(SnapAction::restore);
  EXPECT_EQ(a.encode(), b.encode());
  // fullRecord names restore before left, yet left is written first: the order comes from the set,
  // not from the order of insertion.
  EXPECT_NE(a.encode().find(R"j("snapActions":["left","restore"])j"), std::string::npos);
  // Reading and writing again must reproduce the text byte for byte, so saving an unchanged record
  // does not alter it.
  EXPECT_EQ(Configuration::decode(a.encode()).encode(), a.encode());
}

TEST(ConfigurationJsonTest, MinimalRecordReadsWithOptionalsAbsent) {
  const Configuration config = Configuration::decode(minimalRecord());
  EXPECT_TRUE(config.rules.empty());
  // A new record holds true here. If decode left that default standing for a missing member,
  // addMissingMappingPresets would take the record as already migrated and add nothing.
  EXPECT_EQ(config.includesDesktopAndEditingPresets, std::nullopt);
  EXPECT_EQ(config.snapShortcuts, std::nullopt);
  EXPECT_EQ(config.clipboard(), ClipboardOptions{});
}

TEST(ConfigurationJsonTest, NullOptionalsReadAsAbsentAndAreNotWritten) {
  const Configuration config = Configuration::decode(minimalRecord(
      "[]",
      R"j(,"snapShortcuts":null,"switcherSettings":null,"clipboardSettings":null,)j"
      R"j("modifierLayout":null,"mouseSettings":null,"includesDesktopAndEditingPresets":null,)j"
      R"j("keyboardProfiles":null,"deviceProfiles":null)j"));
  // A null optional and a missing one give equal records. Since neither is written back, the nulls
  // vanish with the next encode.
  EXPECT_EQ(config, Configuration::decode(minimalRecord()));
  EXPECT_EQ(config.encode().find("null"), std::string::npos);
  EXPECT_EQ(config.encode().find("snapShortcuts"), std::string::npos);
}

TEST(ConfigurationJsonTest, UnknownMembersAreIgnoredAndDropped) {
  // `paused2` holds a number and starts with the name of a boolean member, so matching names by
  // prefix would make this read throw. The nested value of `futureSwitch` has to be skipped as a
  // whole.
  const Configuration config = Configuration::decode(
      minimalRecord("[]", R"j(,"futureSwitch":{"x":[1,2]},"paused2":1)j"));
  EXPECT_EQ(config.encode().find("future"), std::string::npos);
}

TEST(ConfigurationJsonTest, SnapActionsAreASet) {
  std::string text = minimalRecord();
  const std::string all = R"j(["left","right","maximize","restore"])j";
  // The repeated action is no error; the two entries collapse into one element of the set.
  text.replace(text.find(all), all.size(), R"j(["left","left"])j");
  EXPECT_EQ(Configuration::decode(text).snapActions, std::set<SnapAction>{SnapAction::left});
}

TEST(ConfigurationJsonTest, UnknownProfileKeysAreKeptButNeverApply) {
  const std::string profile =
      R"j({"rules":[],"switchKey":"Command","snapShortcuts":{},"snapEnabled":{}})j";
  // Neither `tablet` nor `up` is the raw value of a KeyboardKind or SnapAction. As keys of a map
  // they are kept and written back, whereas an unknown text inside the snapActions list makes the
  // whole record unreadable.
  const Configuration config = Configuration::decode(
      minimalRecord("[]", R"j(,"deviceProfiles":{"tablet":{"":)j" + profile + "}}" +
                              R"j(,"snapShortcuts":{"up":{"key":1,"mods":0}})j"));
  // Stops the test here if the optional is empty, since the next line dereferences it.
  ASSERT_TRUE(config.deviceProfiles);
  EXPECT_TRUE(config.deviceProfiles->contains("tablet"));
  EXPECT_NE(config.encode().find(R"j("deviceProfiles":{"tablet":{"":)j"), std::string::npos);
  EXPECT_NE(config.encode().find(R"j("snapShortcuts":{"up":)j"), std::string::npos);
  // The stored profile asks for Command, but every kind still resolves to the record's own Option
  // key, so the unknown entry has no effect.
  for (KeyboardKind kind : allCases<KeyboardKind>()) {
    EXPECT_EQ(config.keyboardConfiguration(std::nullopt, kind).switchKey, SwitchKey::option);
  }
}

// The error of reading `text`, which must fail.
JsonError decodeError(const std::string& text) {
  try {
    Configuration::decode(text);
  } catch (const JsonError& error) {
    return error;
  }
  // FAIL() returns without a value and so cannot be used in a function that returns one.
  // ADD_FAILURE records the failure and goes on; the empty error below just satisfies the return
  // type.
  ADD_FAILURE() << "read without error: " << text;
  return JsonError("");
}

TEST(ConfigurationJsonTest, EachRequiredMemberMissingOrNullFails) {
  for (const char* member :
       {"paused", "mappingsOn", "switcherOn", "snappingOn", "switchKey", "snapKey",
        "includeMinimized", "snapActions", "rules", "excludedApps"}) {
    SCOPED_TRACE(member);
    const std::string text = minimalRecord();
    // The quotes and the colon belong to the pattern so that it finds the member itself, not the
    // same word inside a value.
    const std::string key = std::string("\"") + member + "\":";
    std::string renamed = text;
    // Renaming keeps the value in place, so the text stays valid JSON and the missing name is the
    // sole defect. The offset found in `text` also holds for its unchanged copy.
    renamed.replace(text.find(key), key.size(), "\"renamed\":");
    EXPECT_EQ(decodeError(renamed).path(), member);
    // The member holds null; its old value moves to a member nobody reads.
    std::string nulled = text;
    // For paused, `"paused":false` becomes `"paused":null,"ignored":false`. Unknown members are
    // ignored, so the null alone must cause the error.
    nulled.insert(text.find(key) + key.size(), "null,\"ignored\":");
    EXPECT_EQ(decodeError(nulled).path(), member);
  }
}

// One bad value anywhere rejects the whole record; decode does not repair it or fall back to
// defaults. Each case below is a separate text with its own defect.
TEST(ConfigurationJsonTest, AnyProblemMakesTheRecordUnreadable) {
  std::vector<std::string> cases;
  // Takes the text by value, so `base` stays intact for the next case. If `from` is not found,
  // std::string::replace throws std::out_of_range, so a stale pattern cannot slip by as an
  // unchanged record.
  const auto replaced = [](std::string text, const std::string& from, const std::string& to) {
    return text.replace(text.find(from), from.size(), to);
  };
  const std::string base = minimalRecord();
  // Enumerations are stored by raw value, so the name of the case, `option`, is refused.
  cases.push_back(replaced(base, R"j("Option (Alt)")j", R"j("option")j"));
  cases.push_back(replaced(base, R"j("Command (Win)")j", R"j("command")j"));
  cases.push_back(replaced(base, R"j("left",)j", R"j("up",)j"));
  cases.push_back(replaced(base, R"j("paused":false)j", R"j("paused":0)j"));
  cases.push_back(replaced(base, R"j("excludedApps":[])j", R"j("excludedApps":[null])j"));
  // 70000 is above 65535, the largest value 16 bits can hold.
  cases.push_back(minimalRecord(
      R"j([{"id":"a","title":"t","input":{"key":70000,"mods":0},"output":"showDesktop","enabled":true}])j"));
  // Thumbnails is a valid style, so it is the missing other members that fail. An options object
  // may be absent as a whole but not partly filled; the empty mouseSettings below fails likewise.
  cases.push_back(minimalRecord("[]", R"j(,"switcherSettings":{"style":"Thumbnails"})j"));
  cases.push_back(minimalRecord("[]", R"j(,"mouseSettings":{})j"));
  cases.push_back(minimalRecord("[]", R"j(,"clipboardSettings":{"limit":"5"})j"));
  cases.push_back(minimalRecord("[]", R"j(,"modifierLayout":{"assignments":["Fn","Control"]})j"));
  // Null stands for absent on the optional member itself, but not for an entry inside its map.
  cases.push_back(minimalRecord("[]", R"j(,"snapShortcuts":{"left":null})j"));
  cases.push_back(minimalRecord("[]", R"j(,"keyboardProfiles":{"a":{"rules":[]}})j"));
  cases.push_back(minimalRecord("[]", R"j(,"deviceProfiles":{"builtIn":[]})j"));
  cases.push_back(minimalRecord("[]", R"j(,"includesDesktopAndEditingPresets":"yes")j"));
  cases.push_back("[]");
  cases.push_back("");
  // Text after the closing brace is an error even though the record before it is complete.
  cases.push_back(base + "x");
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    EXPECT_THROW(Configuration::decode(text), JsonError);
  }
}

TEST(ConfigurationAccessorsTest, AssigningClipboardStoresItEvenWhenDefault) {
  Configuration config;
  // Looks like a no-op, but clipboard() returns defaults for the absent member and setClipboard
  // stores them, so the record no longer equals a new one.
  config.setClipboard(config.clipboard());
  EXPECT_TRUE(config.clipboardSettings.has_value());
  EXPECT_NE(config, Configuration());
  config = Configuration();
  config.setMouse(MouseOptions{});
  EXPECT_NE(config, Configuration());
}

TEST(ConfigurationEqualityTest, AbsentDiffersFromPresentEmptyOrFalse) {
  Configuration a;
  Configuration b;
  b.snapShortcuts = SnapShortcutMap{};
  EXPECT_NE(a, b);
  // A new record holds true here, so it is cleared first; otherwise the comparison would be true
  // against false rather than absent against false.
  a.includesDesktopAndEditingPresets.reset();
  b = a;
  b.includesDesktopAndEditingPresets = false;
  EXPECT_NE(a, b);
}

TEST(ConfigurationShortcutsTest, SwitcherTriggers) {
  Configuration config;
  EXPECT_TRUE(config.isSwitcherTrigger({48, Modifiers::option}));
  // Modifier bit 4 may be held along with the switch key, while bit 1 may not: with Option (2),
  // the value 6 triggers and 3 does not.
  EXPECT_TRUE(config.isSwitcherTrigger({48, Modifiers(2 | 4)}));
  EXPECT_FALSE(config.isSwitcherTrigger({48, Modifiers(2 | 1)}));
  EXPECT_FALSE(config.isSwitcherTrigger({48, Modifiers()}));
  EXPECT_FALSE(config.isSwitcherTrigger({49, Modifiers::option}));
  config.switchKey = SwitchKey::control;
  // The accepted modifiers follow switchKey: for Control (1), holding bit 4 as well gives 5.
  EXPECT_TRUE(config.isSwitcherTrigger({48, Modifiers(1 | 4)}));
}

TEST(ConfigurationShortcutsTest, EffectiveSnapShortcuts) {
  Configuration config;
  // With no shortcut of its own, an action has a fixed key code and takes its modifiers from
  // snapKey: 8 for Command, 3 (1 | 2) for Control + Option.
  EXPECT_EQ(config.effectiveSnapShortcut(SnapAction::left), (Shortcut{123, Modifiers(8)}));
  EXPECT_EQ(config.effectiveSnapShortcut(SnapAction::maximize), (Shortcut{126, Modifiers(8)}));
  config.snapKey = SnapKey::alternative;
  EXPECT_EQ(config.effectiveSnapShortcut(SnapAction::restore), (Shortcut{125, Modifiers(3)}));
  config.setSnapShortcut(Shortcut{2, Modifiers(8)}, SnapAction::right);
  EXPECT_EQ(config.effectiveSnapShortcut(SnapAction::right), (Shortcut{2, Modifiers(8)}));
  // Passing nullopt removes the action's own shortcut. It was the last entry, so the map itself
  // becomes absent, and the action falls back to 124 with the snapKey modifiers.
  config.setSnapShortcut(std::nullopt, SnapAction::right);
  EXPECT_EQ(config.snapShortcuts, std::nullopt);
  EXPECT_EQ(config.effectiveSnapShortcut(SnapAction::right), (Shortcut{124, Modifiers(3)}));
}

// --- Preset migration --------------------------------------------------------------------------

std::vector<std::string> ids(const std::vector<Mapping>& rules) {
  // Keeps the order of the rules, so the tests can check where presets are appended as well as
  // which ones.
  std::vector<std::string> result;
  for (const Mapping& rule : rules) result.push_back(rule.id);
  return result;
}

// Starts each test from a record without rules and without the migration mark. A new Configuration
// has default rules and a mark of true, with which addMissingMappingPresets would change nothing.
class PresetMigrationTest : public testing::Test {
 protected:
  PresetMigrationTest() {
    config.rules.clear();
    config.includesDesktopAndEditingPresets.reset();
  }
  Configuration config;
  // In the order in which the migration appends them.
  const std::vector<std::string> all{"showDesktop", "deletePreviousWord", "deleteNextWord",
                                     "copyInsert", "pasteInsert"};
};

TEST_F(PresetMigrationTest, AppendsAllOnceAndMarksTheRecord) {
  EXPECT_TRUE(config.addMissingMappingPresets());
  EXPECT_EQ(ids(config.rules), all);
  EXPECT_EQ(config.includesDesktopAndEditingPresets, true);
  const Configuration after = config;
  // The mark set by the first run stops the second, which reports no change and leaves the record
  // as it was.
  EXPECT_FALSE(config.addMissingMappingPresets());
  EXPECT_EQ(config, after);
}

TEST_F(PresetMigrationTest, RunsForFalseToo) {
  // A stored false counts as not yet migrated, just like an absent value.
  config.includesDesktopAndEditingPresets = false;
  EXPECT_TRUE(config.addMissingMappingPresets());
  EXPECT_EQ(config.rules.size(), 5u);
}

TEST_F(PresetMigrationTest, SkipsPresetWhoseInputIsTaken) {
  // This rule has the input of deletePreviousWord. It is disabled, yet still keeps that preset
  // out.
  config.rules.push_back(Mapping{"mine", "Mine", {51, Modifiers::control}, Shortcut{1, {}}, false});
  // Here the input is free but the id is taken, which also blocks the preset. Of the five, three
  // are left to append after the two existing rules.
  config.rules.push_back(Mapping{"pasteInsert", "Other", {1, Modifiers()}, Shortcut{1, {}}, true});
  EXPECT_TRUE(config.addMissingMappingPresets());
  EXPECT_EQ(ids(config.rules), (std::vector<std::string>{"mine", "pasteInsert", "showDesktop",
                                                         "deleteNextWord", "copyInsert"}));
}

TEST_F(PresetMigrationTest, ShowDesktopGivesWayToAnEnabledSnapShortcut) {
  config.setSnapShortcut(Shortcut{2, Modifiers::command}, SnapAction::left);
  // Each variant works on its own copy, because a run marks the record and a second run would do
  // nothing.
  Configuration snapping = config;
  EXPECT_TRUE(snapping.addMissingMappingPresets());
  EXPECT_EQ(ids(snapping.rules).front(), "deletePreviousWord");

  Configuration notSnapping = config;
  // The shortcut on left is still stored, but with snapping off it no longer claims the input, so
  // showDesktop is added. Erasing left from snapActions below has the same effect.
  notSnapping.snappingOn = false;
  notSnapping.addMissingMappingPresets();
  EXPECT_EQ(ids(notSnapping.rules).front(), "showDesktop");

  Configuration leftDisabled = config;
  leftDisabled.snapActions.erase(SnapAction::left);
  leftDisabled.addMissingMappingPresets();
  EXPECT_EQ(ids(leftDisabled.rules).front(), "showDesktop");
}

TEST_F(PresetMigrationTest, ClipboardShortcutClashesOnlyWhileEnabled) {
  ClipboardOptions clipboard;
  clipboard.enabled = true;
  clipboard.customShortcut = Shortcut{114, Modifiers::control};  // copyInsert's input
  Configuration enabled = config;
  enabled.setClipboard(clipboard);
  enabled.addMissingMappingPresets();
  EXPECT_EQ(ids(enabled.rules), (std::vector<std::string>{"showDesktop", "deletePreviousWord",
                                                          "deleteNextWord", "pasteInsert"}));
  // With the clipboard disabled its shortcut stays stored but claims no input, so copyInsert comes
  // back into the list.
  clipboard.enabled = false;
  Configuration disabled = config;
  disabled.setClipboard(clipboard);
  disabled.addMissingMappingPresets();
  EXPECT_EQ(ids(disabled.rules), all);
}

// --- Enumerations declared with the record -----------------------------------------------------

TEST(ConfigurationEnumsTest, RawValues) {
  EXPECT_EQ(rawValue(Section::mappings), "Key mappings");
  EXPECT_EQ(rawValue(Section::access), "Set up access");
  EXPECT_EQ(allCases<Section>().size(), 8u);
  EXPECT_EQ(allCases<Section>().back(), Section::clipboard);
  EXPECT_EQ(rawValue(SnapKey::alternative), "Control + Option");
  EXPECT_EQ(modifiers(SnapKey::alternative), Modifiers(3));
  EXPECT_EQ(switchModifiers(SwitchKey::option), Modifiers::option);
  EXPECT_EQ(fromRawValue<SwitchKey>("Option (Alt)"), SwitchKey::option);
  EXPECT_EQ(fromRawValue<SwitchKey>("option"), std::nullopt);
  EXPECT_EQ(rawValue(KeyboardKind::builtIn), "builtIn");
  EXPECT_EQ(rawValue(SnapAction::maximize), "maximize");
}

TEST(KeyboardEditorTargetTest, Equality) {
  EXPECT_EQ(KeyboardEditorTarget::automatic(), KeyboardEditorTarget::automatic());
  EXPECT_NE(KeyboardEditorTarget::automatic(), KeyboardEditorTarget::all());
  EXPECT_EQ(KeyboardEditorTarget::keyboard(KeyboardKind::external),
            KeyboardEditorTarget::keyboard(KeyboardKind::external));
  // Keyboard targets compare their kind as well, so two of them are equal only when both name the
  // same keyboard.
  EXPECT_NE(KeyboardEditorTarget::keyboard(KeyboardKind::external),
            KeyboardEditorTarget::keyboard(KeyboardKind::builtIn));
  EXPECT_NE(KeyboardEditorTarget::keyboard(KeyboardKind::builtIn), KeyboardEditorTarget::all());
}

}  // namespace
}  // namespace tarnwick
