/*
 * Exercises the free functions behind a window-snapping settings page: captions, switches,
 * shortcuts, resets, conflict messages and diagram geometry. Edits take a configuration and a
 * scope and return a new configuration, so the tests chain calls by reassigning the result. They
 * then check the outcome either through the raw stored fields or through the configuration
 * resolved for a scope. Both views matter, because a scope with no value of its own still resolves
 * to an inherited one.
 */
#include "views/pages/WindowSettingsModel.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

constexpr Modifiers kCommand = Modifiers::command;
const Modifiers kControlOption = Modifiers(3);
// A scope pairs an optional app with an optional keyboard kind. Leaving both unset addresses the
// base settings, while setting either or both addresses a profile layered over them.
const KeyboardScope kAll{};
const KeyboardScope kApp{"com.example.notes", std::nullopt};
const KeyboardScope kWindowSettingsModelBuiltIn{std::nullopt, KeyboardKind::builtIn};
const KeyboardScope kExternal{std::nullopt, KeyboardKind::external};
const KeyboardScope kAppOnExternal{"com.example.notes", KeyboardKind::external};

// Resolves what applies in a scope after inheritance, unlike config.profile(scope), which the
// tests use to see only what that scope stores itself.
Configuration selected(const Configuration& config, const KeyboardScope& scope) {
  return config.keyboardConfiguration(scope.app, scope.kind);
}

TEST(WindowSettingsModelTest, RowCaptionsSayWhereAScopedValueComesFrom) {
  const Configuration config;
  EXPECT_EQ(snapRowCaption(config, kAll, SnapAction::left), std::nullopt);
  EXPECT_EQ(snapRowCaption(config, kApp, SnapAction::left), "From All apps");
  // The app-only scope names its source as "From All apps", but a scope with a keyboard kind gets
  // the generic "Inherited", even when it also has an app.
  EXPECT_EQ(snapRowCaption(config, kWindowSettingsModelBuiltIn, SnapAction::left), "Inherited");
  EXPECT_EQ(snapRowCaption(config, kAppOnExternal, SnapAction::left), "Inherited");

  struct Case {
    KeyboardScope scope;
    std::string own;
  };
  // When a scope has both an app and a keyboard kind, the keyboard supplies the caption, so the
  // last case expects "External keyboards" and not "This app".
  const Case cases[] = {{kApp, "This app"},
                        {kWindowSettingsModelBuiltIn, "Built-in keyboard"},
                        {kExternal, "External keyboards"},
                        {kAppOnExternal, "External keyboards"}};
  for (const Case& c : cases) {
    // Each edit starts from the untouched default config, so neither an earlier case nor the
    // switch can affect the caption checked after saving a shortcut.
    const Configuration switched = switchingSnapAction(config, c.scope, SnapAction::right, true);
    EXPECT_EQ(snapRowCaption(switched, c.scope, SnapAction::right), c.own);
    EXPECT_NE(snapRowCaption(switched, c.scope, SnapAction::left), c.own);  // only that action
    const Configuration saved = savingSnapShortcut(config, c.scope, SnapAction::left, {0, kCommand});
    EXPECT_EQ(snapRowCaption(saved, c.scope, SnapAction::left), c.own);
  }
}

TEST(WindowSettingsModelTest, ScopedSwitchStoresAnExplicitEntryThatInheritedSettingsRemove) {
  Configuration config = switchingSnapAction(Configuration{}, kApp, SnapAction::maximize, false);
  // Scoped switches are stored as explicit true or false entries keyed by action name. A stored
  // false is needed to override a base set that still contains the action.
  EXPECT_EQ(config.profile(kApp).snapEnabled, (SnapEnabledMap{{"maximize", false}}));
  EXPECT_TRUE(config.snapActions.contains(SnapAction::maximize));  // the base record is untouched
  EXPECT_FALSE(snapActionOn(selected(config, kApp), SnapAction::maximize));
  EXPECT_TRUE(snapActionOn(selected(config, kAll), SnapAction::maximize));

  config = savingSnapShortcut(config, kApp, SnapAction::maximize, {126, kControlOption});
  EXPECT_FALSE(snapActionOn(selected(config, kApp), SnapAction::maximize));  // saving keeps the switch
  // Here the app profile holds both a switch entry and a shortcut. One reset clears the two
  // together, which is why the profile is empty afterwards.
  ASSERT_EQ(snapReset(config, kApp, SnapAction::maximize), SnapReset::inherited);
  EXPECT_EQ(snapResetTitle(SnapReset::inherited), "Use inherited settings");
  config = resettingSnap(config, kApp, SnapAction::maximize);
  EXPECT_TRUE(config.profile(kApp).isEmpty());
  // Removing the last profile must return the optional to unset, not leave an empty container
  // behind.
  EXPECT_FALSE(config.keyboardProfiles.has_value());
  EXPECT_EQ(snapReset(config, kApp, SnapAction::maximize), SnapReset::none);
  EXPECT_TRUE(snapActionOn(selected(config, kApp), SnapAction::maximize));
}

TEST(WindowSettingsModelTest, AllScopeSwitchesTheBaseActions) {
  Configuration config = switchingSnapAction(Configuration{}, kAll, SnapAction::restore, false);
  EXPECT_FALSE(config.snapActions.contains(SnapAction::restore));
  EXPECT_FALSE(config.keyboardProfiles.has_value());
  config = switchingSnapAction(config, kAll, SnapAction::restore, true);
  // Whole-object equality shows that switching off and on again leaves no residue: in the base
  // scope the state is just membership in snapActions.
  EXPECT_EQ(config, Configuration{});
}

TEST(WindowSettingsModelTest, RowsShowTheDefaultArrowsOfTheSnapKeyUnlessCustom) {
  Configuration config;
  EXPECT_EQ(selected(config, kAll).effectiveSnapShortcut(SnapAction::left), (Shortcut{123, kCommand}));
  config.snapKey = SnapKey::alternative;
  // Defaults are derived from snapKey at lookup. Changing it to alternative gives restore key 125
  // with kControlOption without any shortcut being saved.
  EXPECT_EQ(selected(config, kAll).effectiveSnapShortcut(SnapAction::restore), (Shortcut{125, kControlOption}));
  config = savingSnapShortcut(config, kAll, SnapAction::restore, {2, kCommand});
  // A saved shortcut takes precedence over the one derived from snapKey, which is still
  // alternative here.
  EXPECT_EQ(selected(config, kAll).effectiveSnapShortcut(SnapAction::restore), (Shortcut{2, kCommand}));
  EXPECT_EQ(editorShortcut(config, kAll, SnapAction::restore), (Shortcut{2, kCommand}));
  EXPECT_EQ(editorShortcut(config, kApp, SnapAction::restore), (Shortcut{2, kCommand}));  // inherited
}

TEST(WindowSettingsModelTest, DefaultShortcutResetOnlyForACustomOneInTheAllScope) {
  Configuration config;
  EXPECT_EQ(snapReset(config, kAll, SnapAction::left), SnapReset::none);
  config = savingSnapShortcut(config, kAll, SnapAction::left, {0, kCommand});
  ASSERT_EQ(snapReset(config, kAll, SnapAction::left), SnapReset::defaultShortcut);
  EXPECT_EQ(snapResetTitle(SnapReset::defaultShortcut), "Use default shortcut");
  // Reset looks at what the scope itself stores. The app resolves to the custom shortcut by
  // inheritance, yet has nothing to remove.
  EXPECT_EQ(snapReset(config, kApp, SnapAction::left), SnapReset::none);  // the app has none of its own
  config = resettingSnap(config, kAll, SnapAction::left);
  EXPECT_EQ(selected(config, kAll).effectiveSnapShortcut(SnapAction::left), (Shortcut{123, kCommand}));
  // As with profiles, dropping the last custom shortcut unsets the optional, so the default is
  // derived again.
  EXPECT_FALSE(config.snapShortcuts.has_value());
}

TEST(WindowSettingsModelTest, IssueForAnotherActionsShortcutEvenWhenOffButNeverTheActionsOwn) {
  const Configuration config = switchingSnapAction(Configuration{}, kAll, SnapAction::right, false);
  const std::string_view clash = "This shortcut is assigned to another control.";
  struct Case {
    KeyboardScope scope;
    Shortcut shortcut;
    KeyboardKeycaps keycaps;
    bool clashes;
  };
  // The edited action is always left, and right is switched off in the base. Key 124 therefore
  // clashes despite its action being off, while 123 passes because it is left's current shortcut.
  // Keycaps are part of the input, since some reserved combinations depend on them.
  const Case cases[] = {
      {kAll, {124, kCommand}, KeyboardKeycaps::shared, true},    // right's, though right is off
      {kAll, {123, kCommand}, KeyboardKeycaps::shared, false},   // left's own
      {kAll, {126, kCommand}, KeyboardKeycaps::mac, true},       // maximize's
      {kAll, {48, Modifiers::option}, KeyboardKeycaps::mac, true},  // the switcher's Option+Tab
      {kAll, {0, kCommand}, KeyboardKeycaps::mac, false},
      {kAll, {9, kCommand}, KeyboardKeycaps::windows, true},     // Win+V opens the clipboard history
      {kApp, {124, kCommand}, KeyboardKeycaps::shared, true},
  };
  for (const Case& c : cases) {
    const auto issue = snapShortcutIssue(config, c.scope, SnapAction::left, c.shortcut, c.keycaps);
    EXPECT_EQ(issue.has_value(), c.clashes) << c.shortcut.key;
    // With no issue, value_or substitutes the expected text and this check passes trivially. It
    // verifies the wording only when an issue exists; the line before decides whether one should.
    EXPECT_EQ(issue.value_or(clash), clash);
  }

  // A scope's own shortcut for another action clashes there, not in the all scope.
  const Configuration scoped = savingSnapShortcut(Configuration{}, kWindowSettingsModelBuiltIn,
                                                  SnapAction::right, {2, kCommand});
  // The two calls differ only in scope. Key 2 is stored for right in the built-in profile, so the
  // base scope does not see it.
  EXPECT_TRUE(snapShortcutIssue(scoped, kWindowSettingsModelBuiltIn, SnapAction::left,
                                {2, kCommand}, KeyboardKeycaps::mac));
  EXPECT_FALSE(snapShortcutIssue(scoped, kAll, SnapAction::left, {2, kCommand}, KeyboardKeycaps::mac));
}

TEST(WindowSettingsModelTest, DiagramTargetsSitInTheirCorner) {
  // Read as x, y, width, height, the halves span 3 to 23 and 25 to 45, leaving a gap of 2.
  // Maximize covers the same 3 to 45, and restore is centred within it: 14 + 10 = 3 + 21 across
  // and 8.5 + 7 = 3 + 12.5 down.
  EXPECT_EQ(snapDiagramTarget(SnapAction::left), (SnapDiagramRect{3, 3, 20, 25}));
  EXPECT_EQ(snapDiagramTarget(SnapAction::right), (SnapDiagramRect{25, 3, 20, 25}));
  EXPECT_EQ(snapDiagramTarget(SnapAction::maximize), (SnapDiagramRect{3, 3, 42, 25}));
  EXPECT_EQ(snapDiagramTarget(SnapAction::restore), (SnapDiagramRect{14, 8.5, 20, 14}));
}

TEST(WindowSettingsModelTest, LabelsAndScopes) {
  EXPECT_EQ(snapActionLabel(SnapAction::left), "Left half");
  EXPECT_EQ(snapActionLabel(SnapAction::right), "Right half");
  EXPECT_EQ(snapActionLabel(SnapAction::maximize), "Maximize");
  EXPECT_EQ(snapActionLabel(SnapAction::restore), "Restore or minimize");
  // Either field alone is enough to make a scope count as scoped; only the fully unset one does
  // not.
  EXPECT_FALSE(isScoped(kAll));
  EXPECT_TRUE(isScoped(kApp));
  EXPECT_TRUE(isScoped(kWindowSettingsModelBuiltIn));
}

}  // namespace
}  // namespace tarnwick
