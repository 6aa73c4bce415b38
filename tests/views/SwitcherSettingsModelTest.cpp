/*
 * Checks the functions that turn a Configuration into what the switcher's settings page shows, and
 * those that return an edited copy of it, without creating a widget. An edit takes a configuration
 * and a change or a scope, and its result goes back into the reading functions, so the tests see a
 * choice stored and then shown. An absent option differs from one stored as false, and several
 * tests look at both the stored value and the one resolved from it. The tests share no changing
 * state, only the constant scopes below.
 */
#include "views/pages/SwitcherSettingsModel.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

// The three scopes run from widest to narrowest: no application and no keyboard kind addresses the
// base settings, an application alone covers it on any keyboard, and application plus kind covers
// it on that kind only.
const KeyboardScope kAllApps{};
const KeyboardScope kSafari{"com.apple.Safari", std::nullopt};
const KeyboardScope kSafariBuiltIn{"com.apple.Safari", KeyboardKind::builtIn};

// Keeps the order of switchKeyItems and drops the keys, so a position in the returned texts is
// also the position of the key in the items.
std::vector<std::string> labels(KeyboardKeycaps keycaps) {
  std::vector<std::string> texts;
  for (const auto& [key, text] : switchKeyItems(keycaps)) texts.push_back(text);
  return texts;
}

TEST(SwitcherSettingsModelTest,
     WithoutStoredOptionsThumbnailsAreSelectedAndEveryOptionalCardShows) {
  const Configuration config;
  const std::vector<SwitcherStyleChoice> cards = switcherStyleChoices(config);
  ASSERT_EQ(cards.size(), 3u);
  EXPECT_EQ(cards[0].title, "Thumbnails");
  EXPECT_EQ(cards[0].symbol, "rectangle.grid.2x2");
  EXPECT_EQ(cards[1].title, "App icons");
  EXPECT_EQ(cards[2].title, "Window titles");
  EXPECT_EQ(cards[2].hint, "Compact list");
  EXPECT_TRUE(cards[0].selected);
  // Together with the line above, this requires exactly one selected card.
  EXPECT_FALSE(cards[1].selected || cards[2].selected);

  // switcher() supplies usable options even when the configuration stores none, so the cards need
  // no special case for a fresh configuration.
  const SwitcherAppearanceCards shown = switcherAppearanceCards(config.switcher());
  EXPECT_TRUE(shown.autoSize);
  EXPECT_TRUE(shown.previewCards);
}

TEST(SwitcherSettingsModelTest,
     ChoosingAStyleStoresTheDefaultsWithThatStyleAndOptionalSwitchesAbsent) {
  const Configuration changed = changingSwitcher(
      Configuration{}, [](SwitcherOptions& options) { options.style = SwitcherStyle::icons; });
  // Stops the test here if nothing was stored, since the lines below dereference the optional.
  ASSERT_TRUE(changed.switcherSettings);
  SwitcherOptions expected;
  expected.style = SwitcherStyle::icons;
  // Comparing the whole value also catches an edit that fills in some other field along the way.
  EXPECT_EQ(*changed.switcherSettings, expected);
  // Tests for absence, not for a stored false: an optional holding false would fail here. The next
  // line shows that the absent switch still resolves to on.
  EXPECT_FALSE(changed.switcherSettings->autoSizeEnabled);
  EXPECT_TRUE(changed.switcherSettings->autoSize());
  EXPECT_TRUE(switcherStyleChoices(changed)[1].selected);
}

TEST(SwitcherSettingsModelTest, OptionalCardsFollowStyleAndFullSizePreview) {
  struct Case {
    SwitcherStyle style;
    std::optional<bool> fullSize;
    bool autoSize;
    bool previewCards;
  };
  // Auto-size shows for every style but the list. The preview cards show for thumbnails whatever
  // the switch says, and for the other styles unless the full-size preview is explicitly false:
  // icons with false hide them, icons with nullopt show them.
  const Case cases[] = {
      {SwitcherStyle::thumbnails, false, true, true},
      {SwitcherStyle::icons, false, true, false},
      {SwitcherStyle::icons, true, true, true},
      {SwitcherStyle::icons, std::nullopt, true, true},
      {SwitcherStyle::list, false, false, false},
      {SwitcherStyle::list, true, false, true},
  };
  for (const Case& c : cases) {
    SwitcherOptions options;
    options.style = c.style;
    options.fullSizePreviewEnabled = c.fullSize;
    const SwitcherAppearanceCards shown = switcherAppearanceCards(options);
    EXPECT_EQ(shown.autoSize, c.autoSize) << rawValue(c.style);
    EXPECT_EQ(shown.previewCards, c.previewCards) << rawValue(c.style);
  }
}

TEST(SwitcherSettingsModelTest, AppearanceButtonOpensTheSwitcherOnlyWhileItCanRun) {
  struct Case {
    bool accessibility;
    bool switcherOn;
    EngineStatus status;
    SwitcherAppearanceButton::Kind kind;
    bool enabled;
  };
  using Kind = SwitcherAppearanceButton::Kind;
  // Opening needs Accessibility, the switcher turned on and a running engine. Rows two to four
  // each break one of the last two conditions and expect a disabled button. Without Accessibility
  // the button changes its kind instead and stays enabled, as it is then the way forward.
  const Case cases[] = {
      {true, true, EngineStatus::running, Kind::openSwitcher, true},
      {true, false, EngineStatus::running, Kind::openSwitcher, false},
      {true, true, EngineStatus::paused, Kind::openSwitcher, false},
      {true, true, EngineStatus::unavailable, Kind::openSwitcher, false},
      {false, true, EngineStatus::permission, Kind::setUpAccessibility, true},
  };
  for (const Case& c : cases) {
    Configuration config;
    config.switcherOn = c.switcherOn;
    // The second permission, screen recording, stays false in each row, so the enabled first row
    // also shows that opening does not depend on it.
    const SwitcherAppearanceButton button = switcherAppearanceButton(
        config, {c.accessibility, false}, c.status);
    EXPECT_EQ(button.kind, c.kind);
    EXPECT_EQ(button.enabled, c.enabled) << rawValue(c.status);
    EXPECT_EQ(button.title,
              c.kind == Kind::openSwitcher ? "Open switcher" : "Set up Accessibility");
  }
}

TEST(SwitcherSettingsModelTest, ScreenRecordingDetailFollowsTheGrant) {
  EXPECT_EQ(screenRecordingDetail(true), "Window previews are available.");
  EXPECT_EQ(screenRecordingDetail(false), "Allow access to show window contents in previews.");
}

TEST(SwitcherSettingsModelTest, ModifierItemsAndDetailAreNamedOnTheInputKeycaps) {
  EXPECT_EQ(labels(KeyboardKeycaps::shared),
            (std::vector<std::string>{"Option (Alt)", "Control", "Command"}));
  EXPECT_EQ(labels(KeyboardKeycaps::windows), (std::vector<std::string>{"Alt", "Ctrl", "Win"}));
  EXPECT_EQ(labels(KeyboardKeycaps::mac), (std::vector<std::string>{"Option", "Ctrl", "Cmd"}));
  // Ties position 2 to the command key, which the texts alone, such as "Win" or "Cmd", would not
  // prove.
  EXPECT_EQ(switchKeyItems(KeyboardKeycaps::mac)[2].first, SwitchKey::command);

  EXPECT_EQ(switchKeyDetail(SwitchKey::command, KeyboardKeycaps::windows),
            "Hold Win and press Tab to switch windows. Add Shift to cycle backward.");
  // The sentence uses the short name "Cmd" on shared keycaps, although the picker spells the same
  // key "Command".
  EXPECT_EQ(switchKeyDetail(SwitchKey::command, KeyboardKeycaps::shared),
            "Hold Cmd and press Tab to switch windows. Add Shift to cycle backward.");
  // The option key gets a sentence of its own that names no key, so it does not vary with the name
  // on the keycap.
  EXPECT_EQ(switchKeyDetail(SwitchKey::option, KeyboardKeycaps::windows),
            "Hold this key and press Tab. Shift + Tab cycles backward.");
}

TEST(SwitcherSettingsModelTest, ModifierOfAnApplicationIsItsOwnUntilInheritedAgain) {
  const Configuration base;
  for (const KeyboardScope& scope : {kSafari, kSafariBuiltIn}) {
    // The edit returns a new configuration and leaves base untouched, so both scopes start from
    // the same state and base can serve as the expected value at the end.
    const Configuration chosen = choosingSwitchKey(base, scope, SwitchKey::command);
    EXPECT_EQ(chosen.switchKey, SwitchKey::option);
    EXPECT_EQ(chosen.profile(scope).switchKey, SwitchKey::command);
    // The profile holds only what the scope overrides; keyboardConfiguration gives the settings in
    // force once the override is applied.
    EXPECT_EQ(chosen.keyboardConfiguration(scope.app, scope.kind).switchKey, SwitchKey::command);
    // Despite its name, this is true while the scope has a key of its own, which is when returning
    // to the inherited one makes sense. It turns false once the override is gone.
    EXPECT_TRUE(showsInheritedSwitchKey(chosen, scope));

    const Configuration inherited = inheritingSwitchKey(chosen, scope);
    EXPECT_FALSE(showsInheritedSwitchKey(inherited, scope));
    // An empty profile left behind would act the same but compare unequal to base.
    EXPECT_EQ(inherited, base) << "the emptied profile is removed";
  }
}

TEST(SwitcherSettingsModelTest, ModifierOfAllAppsIsTheBaseSetting) {
  const Configuration chosen = choosingSwitchKey(Configuration{}, kAllApps, SwitchKey::control);
  EXPECT_EQ(chosen.switchKey, SwitchKey::control);
  EXPECT_FALSE(chosen.keyboardProfiles);
  EXPECT_FALSE(chosen.deviceProfiles);
  // The base setting has nothing above it to inherit from, so even an explicit choice leaves this
  // false.
  EXPECT_FALSE(showsInheritedSwitchKey(chosen, kAllApps));
}

}  // namespace
}  // namespace tarnwick
