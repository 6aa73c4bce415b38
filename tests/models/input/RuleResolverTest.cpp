/*
 * Pins which action a pressed shortcut leads to for a given configuration, front application and
 * keycap style. The cases fix an order of precedence: pause silences all, then the switcher,
 * window snapping and clipboard history are matched ahead of the mapping rules. Switching mappings
 * off or excluding the application stops just the rules. Most tests describe their cases as rows
 * that check() runs, each on a fresh configuration; the last two call RuleResolver directly to
 * cover application profiles and the default configuration.
 */
#include "models/input/RuleResolver.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/KeyCodes.h"

namespace tarnwick {
namespace {

using namespace test_support::keys;
// Short names for the tables below, where a braced list such as {kCtrl, kOpt} stands for both
// modifiers held together and {} for none.
const Modifiers kCtrl = Modifiers::control, kOpt = Modifiers::option, kShift = Modifiers::shift,
                kCmd = Modifiers::command;
// Front application of a case that names no other. It must stay out of excludedApps, or the rules
// would stop applying in those cases.
const char* const kApp = "com.example.editor";

// The id doubles as the title, since these tests compare actions and never look at the title.
Mapping rule(const char* id, Shortcut input, MappingOutput output, bool enabled = true) {
  Mapping made;
  made.id = id;
  made.title = id;
  made.input = input;
  made.output = output;
  made.enabled = enabled;
  return made;
}

// A configuration with the given rules and no presets, switcher on Option, snapping on Command.
Configuration configWith(std::vector<Mapping> rules) {
  // Settings not touched here keep their defaults, so the cases also depend on the switcher,
  // snapping and mappings being on by default.
  Configuration config;
  config.rules = std::move(rules);
  config.excludedApps = {"com.example.terminal"};
  return config;
}

// Storing these options differs from storing none: with them Shift+Command+C opens the history on
// Mac keycaps, whereas without them the defaults answer to Command+V on Windows keycaps.
ClipboardOptions enabledClipboard() {
  ClipboardOptions options;
  options.enabled = true;
  return options;
}

// Rows are filled by position, so one that sets keycaps has to give the bundle as well, even when
// it is kApp.
struct Case {
  const char* name;
  // May be null, which leaves the configuration from configWith unchanged.
  std::function<void(Configuration&)> change;
  Shortcut pressed;
  // An empty optional means that no action is expected for the key.
  std::optional<KeyAction> expected;
  std::optional<std::string_view> bundle = kApp;
  KeyboardKeycaps keycaps = KeyboardKeycaps::mac;
};

void check(const std::vector<Mapping>& rules, const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    // Built anew for each case, so that one row's change cannot leak into the next.
    auto config = configWith(rules);
    if (c.change) c.change(config);
    EXPECT_EQ(RuleResolver::action(c.pressed, config, c.bundle, c.keycaps), c.expected) << c.name;
  }
}

const Shortcut kOptionTab{kTab, kOpt};
const Shortcut kCmdLeft{kLeft, kCmd};
const Shortcut kAltLeft{kLeft, {kCtrl, kOpt}};
const Shortcut kShiftCmdC{kC, {kShift, kCmd}};
// The output shared by many competing rules. Seeing it shows that the key got past the built-in
// shortcuts and reached a rule.
const KeyAction kEmitX = KeyAction::emit({7, kCmd});

TEST(RuleResolverTest, PauseSilencesEverything) {
  // Clipboard history is enabled as well, so that Shift+Command+C would have an action if the
  // pause did not come first.
  const auto pause = [](Configuration& c) {
    c.paused = true;
    c.setClipboard(enabledClipboard());
  };
  check({rule("r", {kC, kCtrl}, Shortcut{kC, kCmd})},
        {
            {"switcher trigger", pause, kOptionTab, std::nullopt},
            {"snap", pause, kCmdLeft, std::nullopt},
            {"clipboard", pause, kShiftCmdC, std::nullopt},
            {"rule", pause, {kC, kCtrl}, std::nullopt},
        });
}

TEST(RuleResolverTest, SwitcherTakesExactlyItsModifiersOnTab) {
  // One rule sits on Option+Tab itself, so the first case also shows that the switcher wins over a
  // rule with the same input. Shift is the one extra modifier the switcher accepts, and it
  // reverses the direction.
  const std::vector<Mapping> rules = {
      rule("alt-ctrl-tab", {kTab, {kOpt, kCtrl}}, Shortcut{7, kCmd}),
      rule("tab", {kTab, {}}, Shortcut{7, kCmd}), rule("alt-tab", kOptionTab, Shortcut{7, kCmd})};
  const auto off = [](Configuration& c) { c.switcherOn = false; };
  // Changing the switch key moves the trigger: Command+Tab now cycles, and Option+Tab falls
  // through to its rule.
  const auto command = [](Configuration& c) { c.switchKey = SwitchKey::command; };
  check(rules,
        {
            {"Option+Tab", nullptr, kOptionTab, KeyAction::cycle(false)},
            {"Option+Shift+Tab", nullptr, {kTab, {kOpt, kShift}}, KeyAction::cycle(true)},
            {"Option+Control+Tab goes on to the rules", nullptr, {kTab, {kOpt, kCtrl}}, kEmitX},
            {"plain Tab goes on to the rules", nullptr, {kTab, {}}, kEmitX},
            {"switcher off: the rule on Option+Tab", off, kOptionTab, kEmitX},
            {"Command switch key", command, {kTab, kCmd}, KeyAction::cycle(false)},
            {"Command switch key leaves Option+Tab", command, kOptionTab, kEmitX},
        });
}

TEST(RuleResolverTest, SnapShortcutsByKeyCustomAndEnablement) {
  // Both rules collide with a possible snap shortcut, so the result tells whether snapping claimed
  // the key or let it through.
  const std::vector<Mapping> rules = {rule("cmd-left", kCmdLeft, Shortcut{7, kCmd}),
                                      rule("alt-left", kAltLeft, Shortcut{7, kCmd})};
  const auto alternative = [](Configuration& c) { c.snapKey = SnapKey::alternative; };
  // Only the left action gets a shortcut of its own. This replaces its default, so Command+Left
  // goes to the rule while Command+Right still snaps.
  const auto customLeft = [](Configuration& c) {
    c.setSnapShortcut(Shortcut{kL, {kCtrl, kOpt}}, SnapAction::left);
  };
  // A custom shortcut is set after the action is removed, to show that a stored shortcut does not
  // bring a disabled action back. Neither key has a rule, so both cases expect nothing.
  const auto rightOff = [](Configuration& c) {
    c.snapActions.erase(SnapAction::right);
    c.setSnapShortcut(Shortcut{kR, {kCtrl, kOpt}}, SnapAction::right);
  };
  const auto noSnapping = [](Configuration& c) { c.snappingOn = false; };
  // Actions sharing one shortcut: left, right, maximize, restore is the order of the tries.
  const auto shared = [](Configuration& c) {
    // Right now shares Command+Left with the default of left, and the next line puts restore on
    // maximize's Command+Up. The earlier action in the order of tries wins each time.
    c.setSnapShortcut(kCmdLeft, SnapAction::right);
    c.setSnapShortcut(Shortcut{kUp, kCmd}, SnapAction::restore);
  };
  check(rules,
        {
            {"Command+Left", nullptr, kCmdLeft, KeyAction::snap(SnapAction::left)},
            {"Command+Right", nullptr, {kRight, kCmd}, KeyAction::snap(SnapAction::right)},
            {"Command+Up", nullptr, {kUp, kCmd}, KeyAction::snap(SnapAction::maximize)},
            {"Command+Down", nullptr, {kDown, kCmd}, KeyAction::snap(SnapAction::restore)},
            {"Control+Option+Left is no Command snap", nullptr, kAltLeft, kEmitX},
            {"alternative: Control+Option+Left", alternative, kAltLeft,
             KeyAction::snap(SnapAction::left)},
            {"alternative: Command+Left is a rule's", alternative, kCmdLeft, kEmitX},
            {"custom left", customLeft, {kL, {kCtrl, kOpt}}, KeyAction::snap(SnapAction::left)},
            {"custom left frees Command+Left", customLeft, kCmdLeft, kEmitX},
            {"custom right stays custom",
             customLeft,
             {kRight, kCmd},
             KeyAction::snap(SnapAction::right)},
            {"right disabled", rightOff, {kRight, kCmd}, std::nullopt},
            {"right disabled, custom too", rightOff, {kR, {kCtrl, kOpt}}, std::nullopt},
            {"snapping off: the rule", noSnapping, kCmdLeft, kEmitX},
            {"left before right", shared, kCmdLeft, KeyAction::snap(SnapAction::left)},
            {"maximize before restore", shared, {kUp, kCmd}, KeyAction::snap(SnapAction::maximize)},
        });
}

TEST(RuleResolverTest, ClipboardHistoryComesBeforeRulesAndExclusions) {
  // The first rule has the same input as the clipboard shortcut, so it answers only when history
  // does not claim the key.
  const std::vector<Mapping> rules = {rule("copy", kShiftCmdC, Shortcut{7, kCmd}),
                                      rule("ctrl-c", {kC, kCtrl}, Shortcut{kC, kCmd})};
  const auto enabled = [](Configuration& c) { c.setClipboard(enabledClipboard()); };
  // Clipboard history must not depend on the mappings switch, which governs the rules alone.
  const auto enabledNoMappings = [](Configuration& c) {
    c.setClipboard(enabledClipboard());
    c.mappingsOn = false;
  };
  check(rules,
        {
            {"enabled, mac keycaps", enabled, kShiftCmdC, KeyAction::clipboardHistory()},
            {"enabled, mappings off", enabledNoMappings, kShiftCmdC, KeyAction::clipboardHistory()},
            {"enabled, excluded application", enabled, kShiftCmdC, KeyAction::clipboardHistory(),
             "com.example.terminal"},
            {"disabled: the rule", nullptr, kShiftCmdC, kEmitX},
            // With no options stored the defaults answer: Win+V on a PC keyboard.
            {"defaults, PC keyboard",
             nullptr,
             {kV, kCmd},
             KeyAction::clipboardHistory(),
             kApp,
             KeyboardKeycaps::windows},
            {"defaults, Mac keyboard", nullptr, {kV, kCmd}, std::nullopt},
        });
}

TEST(RuleResolverTest, RulesApplyOnlyWhereMappingIsOn) {
  // Two rules share Control+C and the disabled one comes first. The resolver has to skip it and go
  // on to the second, giving kC with Command and not key 9.
  const std::vector<Mapping> rules = {
      rule("off", {kC, kCtrl}, Shortcut{9, kCmd}, false),
      rule("on", {kC, kCtrl}, Shortcut{kC, kCmd}),
      rule("desktop", {2, kCmd}, MappingOutput::showDesktop()),
  };
  // Turns off the rules but not the switcher or snapping, as the two "keeps" cases below confirm.
  const auto mappingsOff = [](Configuration& c) { c.mappingsOn = false; };
  const auto excludeNone = [](Configuration& c) { c.excludedApps.push_back(""); };
  // Modifiers must match exactly: Control+Shift+C does not trigger the Control+C rule. Having no
  // front application does not by itself stop the rules.
  check(
      rules,
      {
          {"the enabled one of two", nullptr, {kC, kCtrl}, KeyAction::emit({kC, kCmd})},
          {"exact modifiers only", nullptr, {kC, {kCtrl, kShift}}, std::nullopt},
          {"show desktop", nullptr, {2, kCmd}, KeyAction::showDesktop()},
          {"mappings off", mappingsOff, {kC, kCtrl}, std::nullopt},
          {"mappings off keeps the switcher", mappingsOff, kOptionTab, KeyAction::cycle(false)},
          {"mappings off keeps snapping", mappingsOff, kCmdLeft, KeyAction::snap(SnapAction::left)},
          {"excluded application", nullptr, {kC, kCtrl}, std::nullopt, "com.example.terminal"},
          {"excluded application keeps the switcher", nullptr, kOptionTab, KeyAction::cycle(false),
           "com.example.terminal"},
          {"no front application", nullptr, {kC, kCtrl}, KeyAction::emit({kC, kCmd}), std::nullopt},
          {"no front application, \"\" excluded",
           excludeNone,
           {kC, kCtrl},
           std::nullopt,
           std::nullopt},
      });
}

TEST(RuleResolverTest, UnresolvedRecordsApplyOnlyTheApplicationProfile) {
  // The base record cycles on Option+Tab and maps Control+C. The profiles added below each bring a
  // rule on another key, so a result shows which record it came from.
  auto config = configWith({rule("ctrl-c", {kC, kCtrl}, Shortcut{kC, kCmd})});
  AppKeyboardProfile appProfile;
  // Replaces the base switch key for this application, so Option+Tab stops cycling there.
  appProfile.switchKey = SwitchKey::command;
  appProfile.rules = {rule("app", {kL, kCtrl}, Shortcut{kL, kCmd})};
  config.setAppProfile(kApp, appProfile);
  AppKeyboardProfile builtInProfile;
  builtInProfile.rules = {rule("builtin", {kR, kCtrl}, Shortcut{kR, kCmd})};
  // Scoped to a kind of keyboard and not to an application. action() is given no keyboard, so this
  // rule must not show up in its answers.
  config.setProfile(KeyboardScope{std::nullopt, KeyboardKind::builtIn}, builtInProfile);

  const auto keycaps = KeyboardKeycaps::mac;
  EXPECT_EQ(RuleResolver::action({kTab, kCmd}, config, kApp, keycaps), KeyAction::cycle(false));
  // Empty because the profile moved the switcher to Command and no rule covers Option+Tab.
  EXPECT_EQ(RuleResolver::action(kOptionTab, config, kApp, keycaps), std::nullopt);
  // The profile's own rule applies here, and the next check shows that the base rule on Control+C
  // survives beside it.
  EXPECT_EQ(RuleResolver::action({kL, kCtrl}, config, kApp, keycaps), KeyAction::emit({kL, kCmd}));
  EXPECT_EQ(RuleResolver::action({kC, kCtrl}, config, kApp, keycaps), KeyAction::emit({kC, kCmd}));
  // Another application, or none: the base record.
  EXPECT_EQ(RuleResolver::action(kOptionTab, config, "com.example.other", keycaps),
            KeyAction::cycle(false));
  // Without a front application there is no profile to look up, so the profile's Control+L rule is
  // out of reach.
  EXPECT_EQ(RuleResolver::action({kL, kCtrl}, config, std::nullopt, keycaps), std::nullopt);
  // Never a keyboard profile.
  EXPECT_EQ(RuleResolver::action({kR, kCtrl}, config, kApp, keycaps), std::nullopt);
  // The engine's resolved record gives the same answers.
  const auto resolved = config.keyboardConfiguration(kApp, std::nullopt);
  // The record already has the application's profile worked in, and kApp is passed again, so
  // resolving a second time must not alter the answer.
  EXPECT_EQ(RuleResolver::action({kTab, kCmd}, resolved, kApp, keycaps), KeyAction::cycle(false));
}

TEST(RuleResolverTest, DefaultConfigurationMapsControlCToCommandC) {
  // Built without configWith, so the mapping has to come from what a new Configuration contains.
  const Configuration config;
  const auto action = RuleResolver::action({kC, kCtrl}, config, kApp, KeyboardKeycaps::windows);
  // Fatal because the lines below dereference the optional.
  ASSERT_TRUE(action);
  // Also fatal: the shortcut read next is dereferenced, which needs an action that emits a key.
  ASSERT_EQ(action->kind(), KeyAction::Kind::emit);
  EXPECT_EQ(*action->shortcut(), (Shortcut{kC, kCmd}));
  // An emit action carries no snap action, so this accessor must come back empty.
  EXPECT_EQ(action->snapAction(), std::nullopt);
}

}  // namespace
}  // namespace tarnwick
