/*
 * Checks the logic behind the page that edits one key mapping: opening a rule, validating the
 * draft, saving it and removing it. A scope names an application and a keyboard kind, and rules
 * saved in a scope sit on top of those of all applications. Validation reports the first problem
 * it finds, in a fixed order, and ruleEditorState turns that into the title, the remove button and
 * whether saving is allowed. Saving and removing return a new Configuration, which the tests pass
 * on to the next step.
 */
#include "views/pages/RuleEditorModel.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

constexpr Modifiers kControl = Modifiers::control;
constexpr Modifiers kCommand = Modifiers::command;
constexpr std::uint16_t kKeyK = 40;
constexpr std::uint16_t kKeyL = 37;

// Both parts empty: the scope of all applications on every keyboard. The two below narrow it to
// one application, then to that application on external keyboards.
const KeyboardScope kAllAppsScope{};
const KeyboardScope kEditorScope{"com.example.Editor", std::nullopt};
const KeyboardScope kEditorExternal{"com.example.Editor", KeyboardKind::external};

Mapping rule(std::string id, std::string title, Shortcut input, Shortcut output) {
  return {.id = std::move(id), .title = std::move(title), .input = input, .output = output};
}

// A rule that opens the editor: the page hands it over with its scope and keycaps.
KeyboardEdit<Mapping> edit(Mapping item, KeyboardScope scope) {
  return {std::move(item), std::move(scope), KeyboardKeycaps::mac};
}

TEST(RuleEditorModelTest, NewRuleOpensAsAddMappingAndNeedsAName) {
  const Configuration config;
  // The id is handed in by the caller, so the test can use a fixed one.
  const Mapping fresh = newRule("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  EXPECT_EQ(fresh.input, (Shortcut{0, {}}));
  EXPECT_EQ(fresh.output, MappingOutput(Shortcut{11, {}}));
  EXPECT_TRUE(fresh.enabled);

  // The new rule has no title yet, which is the one issue reported and the reason it cannot be
  // saved.
  const RuleEditorState state = ruleEditorState(config, edit(fresh, kAllAppsScope), fresh);
  EXPECT_EQ(state.title, "Add mapping");
  EXPECT_EQ(state.removeTitle, std::nullopt);
  EXPECT_EQ(state.issue, "Give this mapping a name.");
  EXPECT_FALSE(state.canSave);
}

TEST(RuleEditorModelTest, IssuesAreCheckedInOrder) {
  Configuration config;
  // Added after the default rules, so `config.rules.back()` below is this stored rule.
  config.rules.push_back(rule("kill", "Kill line", {kKeyK, kControl}, {kKeyK, kCommand}));
  // A draft without issues. The variants below change one thing each, apart from the last, so the
  // reported issue has a single cause.
  const Mapping base = rule("new", "Mine", {kKeyL, kControl}, {kKeyL, kCommand});
  struct Case {
    const char* name;
    Mapping draft;
    std::optional<std::string> issue;
  };
  Mapping blank = base;
  // The no-break space and the ideographic space count as blank too, so a title made of them is no
  // name.
  blank.title = " \t\n\u00A0\u3000";
  Mapping sameOutput = base;
  sameOutput.output = base.input;
  Mapping desktop = base;
  // This output is an action and not a shortcut, so it cannot equal the input.
  desktop.output = MappingOutput::showDesktop();
  Mapping clash = base;
  clash.input = {kKeyK, kControl};
  // Carries the id of the stored rule. Without skipping that id, editing any existing rule would
  // report a clash with itself.
  Mapping self = config.rules.back();
  Mapping reserved = base;
  reserved.input = {48, Modifiers::option};  // the switcher's trigger
  // Has two problems at once, which shows that the output is compared before reserved shortcuts
  // are looked up.
  Mapping reservedAndSame = reserved;
  reservedAndSame.output = reserved.input;
  const Case cases[] = {
      {"fine", base, std::nullopt},
      {"blank title", blank, "Give this mapping a name."},
      {"output equals input", sameOutput, "Choose a different output key or shortcut."},
      {"show desktop never equals input", desktop, std::nullopt},
      {"input of another rule", clash, "This input is already assigned to \u201CKill line\u201D."},
      {"never clashes with itself", self, std::nullopt},
      {"reserved", reserved, "This shortcut is assigned to another feature."},
      {"same output before reserved", reservedAndSame,
       "Choose a different output key or shortcut."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ruleIssue(config, kAllAppsScope, KeyboardKeycaps::mac, c.draft), c.issue) << c.name;
  }
}

TEST(RuleEditorModelTest, ClashesLookOnlyAtTheScopesOwnRules) {
  Configuration config;
  const Mapping inheritedCopy = config.rules.front();  // Control+C sends Command+C
  Mapping mine = rule("mine", "Mine", inheritedCopy.input, {kKeyL, kCommand});
  // The input is taken by a rule of all applications, but the editor's scope has no rule of its
  // own yet. Reusing it there is how an override is made, so it is no clash.
  EXPECT_EQ(ruleIssue(config, kEditorScope, KeyboardKeycaps::mac, mine), std::nullopt);

  AppKeyboardProfile profile;
  profile.rules.push_back(rule("local", "Local copy", inheritedCopy.input, {kKeyK, kCommand}));
  config.setProfile(kEditorScope, profile);
  // Now the scope itself holds a rule for that input under another id, and the clash is named
  // after the local rule.
  EXPECT_EQ(ruleIssue(config, kEditorScope, KeyboardKeycaps::mac, mine),
            "This input is already assigned to \u201CLocal copy\u201D.");
}

TEST(RuleEditorModelTest, ReservedShortcutIsCheckedInTheScopesResolvedConfiguration) {
  Configuration config;
  // The same shortcut is reserved while the switcher is on, as the previous checks show. Turning
  // the switcher off frees it for a mapping.
  config.switcherOn = false;
  Mapping draft = rule("r", "R", {48, Modifiers::option}, {kKeyL, kCommand});
  EXPECT_EQ(ruleIssue(config, kEditorExternal, KeyboardKeycaps::windows, draft), std::nullopt);

  // Win+V opens the clipboard history on PC legends, even while capture is off.
  draft.input = {9, kCommand};
  EXPECT_EQ(ruleIssue(config, kEditorExternal, KeyboardKeycaps::windows, draft),
            "This shortcut is assigned to another feature.");
  // The same keys are free with Mac legends, so the reserved set depends on the keycaps passed in
  // as well as on the configuration.
  EXPECT_EQ(ruleIssue(config, kEditorExternal, KeyboardKeycaps::mac, draft), std::nullopt);
}

TEST(RuleEditorModelTest, ExistingRuleOfAllAppsOffersRemoveNeverOverride) {
  const Configuration config;
  const Mapping copy = config.rules.front();
  const RuleEditorState state = ruleEditorState(config, edit(copy, kAllAppsScope), copy);
  EXPECT_EQ(state.title, "Edit mapping");
  EXPECT_EQ(state.removeTitle, "Remove");
  EXPECT_TRUE(state.canSave);
}

TEST(RuleEditorModelTest, InheritedRuleSavedInAScopeBecomesAnOverrideThatCanBeRemoved) {
  const Configuration config;
  Mapping inherited = config.rules.front();
  // The whole round of open, save, reopen and remove must work alike for one application and for
  // one application on one keyboard kind.
  for (const KeyboardScope& scope : {kEditorScope, kEditorExternal}) {
    RuleEditorState state = ruleEditorState(config, edit(inherited, scope), inherited);
    EXPECT_EQ(state.title, "Edit mapping");
    EXPECT_EQ(state.removeTitle, std::nullopt) << "nothing of its own to remove";

    Mapping draft = inherited;
    // The outer spaces check that saving trims the title: "Copy here" is what gets stored.
    draft.title = "  Copy here  ";
    draft.output = Shortcut{kKeyK, kCommand};
    const Configuration saved = savingRule(config, scope, draft);
    const std::vector<Mapping> local = localRules(saved, scope);
    ASSERT_EQ(local.size(), 1u);
    // The override keeps the inherited rule's id. That shared id links the two and lets the
    // removal below find it.
    EXPECT_EQ(local[0].id, inherited.id);
    EXPECT_EQ(local[0].title, "Copy here");
    EXPECT_EQ(saved.rules, config.rules) << "the rule of all apps stays";

    state = ruleEditorState(saved, edit(local[0], scope), local[0]);
    EXPECT_EQ(state.removeTitle, "Remove override");

    const Configuration removed = removingRule(saved, scope, inherited.id);
    EXPECT_EQ(removed, config) << "the emptied profile goes, the inherited rule shows again";
  }
}

TEST(RuleEditorModelTest, ScopeRuleWithItsOwnIdButAnInheritedInputIsAnOverride) {
  Configuration config;
  const Mapping inherited = config.rules.front();
  AppKeyboardProfile profile;
  // Has a different id but the same input as the inherited rule, so an override is recognised by
  // its input as well as by its id.
  profile.rules.push_back(rule("own", "Own copy", inherited.input, {kKeyK, kCommand}));
  config.setProfile(kEditorScope, profile);
  const RuleEditorState state = ruleEditorState(config, edit(profile.rules[0], kEditorScope),
                                                profile.rules[0]);
  EXPECT_EQ(state.removeTitle, "Remove override");
  // Nothing lies above the scope of all applications, so no rule counts as inherited there, even
  // one whose input matches.
  EXPECT_FALSE(isInheritedRule(config, kAllAppsScope, profile.rules[0]));
}

TEST(RuleEditorModelTest, SaveReplacesInPlaceOrAppendsAndRemoveTakesEveryCopy) {
  Configuration config;
  const std::size_t count = config.rules.size();
  Mapping changed = config.rules[2];
  changed.title = "Cut it";
  // The id is already stored, so the rule is replaced at index 2 and the count stays the same.
  Configuration saved = savingRule(config, kAllAppsScope, changed);
  EXPECT_EQ(saved.rules.size(), count);
  EXPECT_EQ(saved.rules[2].title, "Cut it");

  // No stored rule has this id, so it is appended and the count grows by one.
  saved = savingRule(saved, kAllAppsScope,
                     rule("new", "New", {kKeyL, kControl}, {kKeyL, kCommand}));
  EXPECT_EQ(saved.rules.size(), count + 1);
  EXPECT_EQ(saved.rules.back().id, "new");

  // The duplicate is pushed directly because savingRule would replace the rule with the same id.
  // That makes count + 2 rules, and one removal has to bring it back to count.
  saved.rules.push_back(saved.rules.back());
  saved = removingRule(saved, kAllAppsScope, "new");
  EXPECT_EQ(saved.rules.size(), count);
}

TEST(RuleEditorModelTest, OutputKeysOfAShowDesktopRuleStartAtF11) {
  Mapping desktop = rule("d", "D", {2, kCommand}, {});
  desktop.output = MappingOutput::showDesktop();
  // The show desktop action has no keys of its own, so the editor needs a starting value. A rule
  // that already sends a shortcut keeps it, as checked next.
  EXPECT_EQ(initialOutputKeys(desktop), (Shortcut{103, {}}));
  EXPECT_EQ(initialOutputKeys(rule("x", "X", {0, kControl}, {kKeyK, kCommand})),
            (Shortcut{kKeyK, kCommand}));
}

TEST(RuleEditorModelTest, TitlesAreTrimmedOfUnicodeWhiteSpaceOnly) {
  EXPECT_EQ(trimmedTitle("  Copy  "), "Copy");
  // Trims the em space and line break in front and the line separator behind, while spaces inside
  // a title are kept.
  EXPECT_EQ(trimmedTitle("\u2003\r\nNext word\u2028"), "Next word");
  EXPECT_EQ(trimmedTitle("a  b"), "a  b");
  EXPECT_EQ(trimmedTitle("\u00A0"), "");
  // The last letter takes several bytes in UTF-8 and must survive whole, so trimming has to work
  // on characters and not on single bytes.
  EXPECT_EQ(trimmedTitle("Caf\u00E9"), "Caf\u00E9");
}

}  // namespace
}  // namespace tarnwick
