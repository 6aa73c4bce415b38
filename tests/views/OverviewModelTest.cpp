/*
 * Checks the functions that turn a Configuration and the keyboard last typed on into what the
 * overview page shows: the count text, the five feature cards, the switcher caption, the key
 * legends and the pause button. Functions that change something hand back a new Configuration
 * instead of editing the one passed in, so the tests feed each result into the next call. The
 * keyboard is optional throughout, and its kind decides both which stored profile counts and how
 * modifier keys are named. Card positions follow kOverviewFeatures, which is why tests can pick a
 * card by index.
 */
#include "views/pages/OverviewModel.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

// An empty `kind` stands for a keyboard that sent input but could not be classified, which is a
// different case from no keyboard at all.
KeyboardSource keyboardFrom(std::uint64_t sender, std::optional<KeyboardKind> kind) {
  KeyboardSource source;
  source.sender = sender;
  source.kind = kind;
  return source;
}

// Only the switch key is set, so a changed caption can come from nothing else in the profile.
AppKeyboardProfile switchKeyProfile(SwitchKey key) {
  AppKeyboardProfile profile;
  profile.switchKey = key;
  return profile;
}

const KeyboardSource kOverviewModelBuiltIn = keyboardFrom(1, KeyboardKind::builtIn);
const KeyboardSource kPcKeyboard = keyboardFrom(2, KeyboardKind::external);

// The defaults have three features on, so an empty starting point has to be built. Each pass takes
// the configuration the last one returned; starting again from the default would leave only the
// final feature off.
Configuration allOff() {
  Configuration config;
  for (Section feature : kOverviewFeatures) config = switchingFeature(config, feature, false);
  return config;
}

TEST(OverviewModelTest, CountsTheFeaturesSwitchedOn) {
  Configuration config = allOff();
  EXPECT_EQ(enabledCountText(config), "0 of 5 enabled");
  int on = 0;
  for (Section feature : kOverviewFeatures) {
    config = switchingFeature(config, feature, true);
    EXPECT_TRUE(featureOn(config, feature)) << rawValue(feature);
    // The expected number grows by one each round, from "1 of 5" to "5 of 5". A switch that also
    // turned off an earlier feature would break the count.
    EXPECT_EQ(enabledCountText(config), std::to_string(++on) + " of 5 enabled");
  }
  // The defaults: the mouse and clipboard options are off until stored on.
  EXPECT_EQ(enabledCountText(Configuration{}), "3 of 5 enabled");
}

TEST(OverviewModelTest, ClipboardSwitchStoresTheDefaultOptionsWithCaptureOn) {
  const Configuration config;
  // Without stored options the optional is empty, and the card must read that as off.
  ASSERT_FALSE(config.clipboardSettings);
  EXPECT_FALSE(featureCards(config, std::nullopt)[4].on);
  const Configuration switched = switchingFeature(config, Section::clipboard, true);
  ClipboardOptions expected;
  expected.enabled = true;
  // The whole options value is compared, so switching on may set `enabled` and nothing else away
  // from its default.
  EXPECT_EQ(switched.clipboardSettings, expected);

  // Mouse options keep every other value.
  Configuration tuned;
  MouseOptions mouse;
  mouse.lines = 7;
  tuned.setMouse(mouse);
  EXPECT_EQ(switchingFeature(tuned, Section::mouse, true).mouse().lines, 7);
  EXPECT_TRUE(switchingFeature(tuned, Section::mouse, true).mouse().enabled);
}

TEST(OverviewModelTest, FeatureCardsInOrderWithTheirCaptions) {
  const auto cards = featureCards(Configuration{}, std::nullopt);
  // Has to stop the test on failure, as the loop below indexes the five expected entries by card
  // position.
  ASSERT_EQ(cards.size(), 5u);
  const std::vector<std::pair<std::string_view, std::string>> expected{
      {"Key mappings", "Translate shortcuts and individual keys."},
      {"Mouse", "Tune the wheel, pointer, and extra buttons."},
      {"Window switcher", "Cycle through open windows with Alt + Tab."},
      {"Window snapping", "Position and resize the focused window."},
      {"Clipboard history", "Search and reuse recent copies."},
  };
  for (std::size_t i = 0; i < cards.size(); ++i) {
    EXPECT_EQ(cards[i].section, kOverviewFeatures[i]);
    EXPECT_EQ(cards[i].title, expected[i].first);
    EXPECT_EQ(cards[i].caption, expected[i].second);
  }
}

TEST(OverviewModelTest, SwitcherCaptionFollowsTheKeyboardTypedOnAndItsProfile) {
  struct Case {
    std::optional<KeyboardSource> detected;
    // The switch key stored for built-in keyboards in all applications; empty means no such
    // profile is stored.
    std::optional<SwitchKey> builtInProfileKey;
    std::string caption;
  };
  // A profile counts only when its kind matches the detected keyboard. With Command stored for
  // built-in keyboards, typing on the built-in one gives "Cmd + Tab", while the external one keeps
  // "Alt + Tab". With no keyboard detected, the stored Control is ignored as well.
  const Case cases[] = {
      {std::nullopt, std::nullopt, "Cycle through open windows with Alt + Tab."},
      {kOverviewModelBuiltIn, std::nullopt, "Cycle through open windows with Option + Tab."},
      {kPcKeyboard, std::nullopt, "Cycle through open windows with Alt + Tab."},
      {kOverviewModelBuiltIn, SwitchKey::command, "Cycle through open windows with Cmd + Tab."},
      {kPcKeyboard, SwitchKey::command,
       "Cycle through open windows with Alt + Tab."},  // other kind's profile
      {std::nullopt, SwitchKey::control, "Cycle through open windows with Alt + Tab."},
  };
  for (const Case& c : cases) {
    Configuration config;
    if (c.builtInProfileKey) {
      // The scope's empty application means all applications, so this profile is narrowed by
      // keyboard kind alone.
      config.setProfile({std::nullopt, KeyboardKind::builtIn}, switchKeyProfile(*c.builtInProfileKey));
    }
    // An application's profile never changes the overview.
    config.setProfile({"com.example.app", std::nullopt}, switchKeyProfile(SwitchKey::control));
    // Index 2 is the window switcher's card.
    EXPECT_EQ(featureCards(config, c.detected)[2].caption, c.caption);
    EXPECT_TRUE(featureCards(config, c.detected)[2].on);
  }
  // The same key is named by the legends in use: Command reads "Win" here, but "Cmd" for the
  // built-in keyboard above.
  EXPECT_EQ(switcherCaption(SwitchKey::command, KeyboardKeycaps::windows),
            "Cycle through open windows with Win + Tab.");
  EXPECT_EQ(switcherCaption(SwitchKey::control, KeyboardKeycaps::mac),
            "Cycle through open windows with Ctrl + Tab.");
}

TEST(OverviewModelTest, KeyboardDiagramUsesTheDetectedKeyboardsRulesAndKeycaps) {
  // No keyboard and a keyboard of unknown kind are treated alike: both get the shared legends
  // instead of a guess at one kind.
  EXPECT_EQ(overviewKeycaps(std::nullopt), KeyboardKeycaps::shared);
  EXPECT_EQ(overviewKeycaps(keyboardFrom(3, std::nullopt)), KeyboardKeycaps::shared);
  EXPECT_EQ(overviewKeycaps(kOverviewModelBuiltIn), KeyboardKeycaps::mac);
  EXPECT_EQ(overviewKeycaps(kPcKeyboard), KeyboardKeycaps::windows);

  Configuration config;
  // A copy of a default rule under a new id, so the id is what tells it apart from the rules
  // already there.
  Mapping extra = config.rules.front();
  extra.id = "external.only";
  config.saveMapping(extra, std::nullopt, KeyboardKind::external);
  const auto hasExtra = [](const Configuration& c) {
    return std::any_of(c.rules.begin(), c.rules.end(), [](const Mapping& m) { return m.id == "external.only"; });
  };
  // The rule was saved for external keyboards, so it may appear in the diagram only when one is
  // detected. An unknown keyboard must not pick it up.
  EXPECT_FALSE(hasExtra(overviewKeyboardConfiguration(config, std::nullopt)));
  EXPECT_FALSE(hasExtra(overviewKeyboardConfiguration(config, kOverviewModelBuiltIn)));
  EXPECT_TRUE(hasExtra(overviewKeyboardConfiguration(config, kPcKeyboard)));
}

TEST(OverviewModelTest, PauseButtonFlipsThePausedSwitchAndKeepsTheFeatures) {
  EXPECT_EQ(pauseButtonFace(false).title, "Pause");
  EXPECT_EQ(pauseButtonFace(false).symbol, "pause.fill");
  EXPECT_EQ(pauseButtonFace(true).title, "Resume");
  EXPECT_EQ(pauseButtonFace(true).symbol, "play.fill");
  const Configuration paused = togglingPause(Configuration{});
  EXPECT_TRUE(paused.paused);
  // The count stays at the default three: pausing is a separate switch and leaves the feature
  // switches as they were, so resuming brings back the same set.
  EXPECT_EQ(enabledCountText(paused), "3 of 5 enabled");
  EXPECT_FALSE(togglingPause(paused).paused);
}

}  // namespace
}  // namespace tarnwick
