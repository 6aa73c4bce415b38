/*
 * Checks the plain functions behind the clipboard settings page, without creating a widget. A test
 * builds a Configuration or ClipboardOptions value, passes it to a function and compares the text,
 * shortcut, menu state or changed configuration that comes back. Edits return a new Configuration,
 * so a test must assign the result before it can build on it. An empty optional carries meaning
 * throughout: no issue with a shortcut, no matching choice, nothing to add or nothing to show.
 */
#include "views/pages/ClipboardSettingsModel.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

namespace tarnwick {
namespace {

// The first number of a Shortcut is the key's code and the second its modifiers, so 9 with Command
// is Command+V whatever legends are printed on the keyboard.
constexpr Shortcut kCommandV{9, Modifiers::command};
constexpr Shortcut kShiftCommandC{8, Modifiers{Modifiers::shift, Modifiers::command}};
constexpr Shortcut kOptionTab{48, Modifiers::option};
constexpr std::uint16_t kKeyH = 4;

// Without a kind the result stands for a keyboard that was found but could not be classified,
// which differs from having no keyboard at all. The Apple flag is off unless a case asks for it.
KeyboardSource keyboardSource(std::optional<KeyboardKind> kind, bool appleExternal = false) {
  return {.sender = 7, .kind = kind, .name = std::nullopt, .isAppleExternal = appleExternal};
}

TEST(ClipboardSettingsModelTest, KeycapsAreThoseOfTheDetectedKeyboardOnly) {
  struct Case {
    std::optional<KeyboardSource> detected;
    KeyboardKeycaps keycaps;
  };
  // Both a missing keyboard and one without a kind fall back to the shared legends. The Apple flag
  // decides between Mac and Windows legends for external keyboards; a built-in one gets Mac
  // legends with the flag off.
  const Case cases[] = {
      {std::nullopt, KeyboardKeycaps::shared},
      {keyboardSource(std::nullopt), KeyboardKeycaps::shared},
      {keyboardSource(KeyboardKind::builtIn), KeyboardKeycaps::mac},
      {keyboardSource(KeyboardKind::external, true), KeyboardKeycaps::mac},
      {keyboardSource(KeyboardKind::external, false), KeyboardKeycaps::windows},
  };
  for (const Case& c : cases) EXPECT_EQ(clipboardKeycaps(c.detected), c.keycaps);
}

TEST(ClipboardSettingsModelTest, HistoryRowSaysPausedFirstThenTheCaptureState) {
  Configuration config;
  EXPECT_EQ(historyDetail(config), "Turn on clipboard history to start saving new copies.");
  config = changingClipboard(config, [](ClipboardOptions& options) { options.enabled = true; });
  EXPECT_EQ(historyDetail(config), "Saving new copies of text, links, images, and files.");
  // Capture is still enabled here, so the paused text has to win over the saving text, and on the
  // next check over a failing history as well.
  config.paused = true;
  EXPECT_EQ(historyDetail(config), "Capture is paused with Tarnwick.");
  EXPECT_EQ(historyDetail(config, true), "Capture is paused with Tarnwick.");
  config.paused = false;
  // The second argument says that the history is failing. It shows only once the pause is lifted,
  // while capture is still enabled.
  EXPECT_EQ(historyDetail(config, true), "New copies can\u2019t be saved on this Mac right now.")
      << "no claim of saving while the history fails";
}

TEST(ClipboardSettingsModelTest, SwitchingCaptureOnStoresTheDefaultsWithCaptureOn) {
  const Configuration changed = changingClipboard(
      Configuration{}, [](ClipboardOptions& options) { options.enabled = true; });
  // Comparing against default options with one field changed covers the other fields too: the
  // first edit of a configuration without stored options must start from the defaults.
  ClipboardOptions expected;
  expected.enabled = true;
  EXPECT_EQ(changed.clipboardSettings, expected);
}

TEST(ClipboardSettingsModelTest, ShortcutRowShowsTheDefaultsOrTheCustomShortcut) {
  ClipboardOptions options;
  EXPECT_EQ(historyShortcutDetail(options), "Win + V can also open the picker to turn on history.");
  // Without a custom shortcut both defaults are listed, Windows first, even though Mac legends are
  // asked for. Each line brings its own legends, so the argument does not filter them.
  const HistoryShortcutDisplay defaults = historyShortcutDisplay(options, KeyboardKeycaps::mac);
  ASSERT_EQ(defaults.lines.size(), 2u);
  EXPECT_EQ(defaults.lines[0].caption, "Windows");
  EXPECT_EQ(defaults.lines[0].shortcut, kCommandV);
  EXPECT_EQ(defaults.lines[0].keycaps, KeyboardKeycaps::windows);
  EXPECT_EQ(defaults.lines[1].caption, "Mac");
  EXPECT_EQ(defaults.lines[1].shortcut, kShiftCommandC);
  EXPECT_EQ(defaults.lines[1].keycaps, KeyboardKeycaps::mac);

  options.customShortcut = Shortcut{kKeyH, Modifiers::control};
  EXPECT_EQ(historyShortcutDetail(options),
            "Your shortcut applies to all keyboards when history is enabled.");
  const HistoryShortcutDisplay custom = historyShortcutDisplay(options, KeyboardKeycaps::windows);
  // A custom shortcut replaces both lines with one, drawn in the legends that were passed in,
  // because it holds for every keyboard.
  ASSERT_EQ(custom.lines.size(), 1u);
  EXPECT_EQ(custom.lines[0].shortcut, *options.customShortcut);
  EXPECT_EQ(custom.lines[0].keycaps, KeyboardKeycaps::windows);
}

TEST(ClipboardSettingsModelTest, EditStartsFromTheCustomShortcutOrTheLegendsDefault) {
  ClipboardOptions options;
  EXPECT_EQ(editingHistoryShortcut(options, KeyboardKeycaps::windows).shortcut, kCommandV);
  EXPECT_EQ(editingHistoryShortcut(options, KeyboardKeycaps::mac).shortcut, kShiftCommandC);
  // Shared legends take the Mac default, so an unknown keyboard starts the edit from
  // Shift+Command+C and not from Command+V.
  EXPECT_EQ(editingHistoryShortcut(options, KeyboardKeycaps::shared).shortcut, kShiftCommandC);
  EXPECT_EQ(editingHistoryShortcut(options, KeyboardKeycaps::windows).keycaps,
            KeyboardKeycaps::windows);
  // From here the legends no longer choose the shortcut: Windows legends gave Command+V above and
  // now give Control+H.
  options.customShortcut = Shortcut{kKeyH, Modifiers::control};
  EXPECT_EQ(editingHistoryShortcut(options, KeyboardKeycaps::windows).shortcut,
            *options.customShortcut);
}

// Saving the default the sheet opened with must not turn it into a shortcut for every keyboard:
// Command+V on PC legends would then open the history on the Mac keyboard too, and the history
// test, which comes before the rules, would swallow the Mac's paste.
TEST(ClipboardSettingsModelTest, SavingTheLegendsDefaultWithoutACustomShortcutStoresNothing) {
  for (KeyboardKeycaps keycaps :
       {KeyboardKeycaps::windows, KeyboardKeycaps::mac, KeyboardKeycaps::shared}) {
    Configuration config = changingClipboard(
        Configuration{}, [](ClipboardOptions& options) { options.enabled = true; });
    // The draft goes back exactly as it was opened, as when someone presses Save without editing.
    // It holds Command+V for Windows legends and Shift+Command+C for the other two.
    const HistoryShortcutDraft draft = editingHistoryShortcut(config.clipboard(), keycaps);
    const Configuration saved = savingHistoryShortcut(config, draft);
    EXPECT_FALSE(saved.clipboard().customShortcut);
    EXPECT_FALSE(saved.clipboard().opensHistory(kCommandV, KeyboardKeycaps::mac))
        << "Command+V still pastes on a Mac keyboard";
    // The same key press is judged by the legends of the keyboard it comes from. Command+V opens
    // the history on Windows legends and is left alone on Mac legends, in all three rounds.
    EXPECT_TRUE(saved.clipboard().opensHistory(kCommandV, KeyboardKeycaps::windows));
  }
}

TEST(ClipboardSettingsModelTest, SavingAnyOtherCandidateStoresItForEveryKeyboard) {
  const Configuration config;
  const Shortcut controlH{kKeyH, Modifiers::control};
  // The draft pairs the candidate with the legends it was edited under. Saving needs both, since
  // the legends tell which default the candidate is compared with.
  Configuration saved = savingHistoryShortcut(config, {controlH, KeyboardKeycaps::windows});
  EXPECT_EQ(saved.clipboard().customShortcut, controlH);

  // The other legends' default is a choice of its own: on PC legends Shift+Command+C is kept.
  saved = savingHistoryShortcut(config, {kShiftCommandC, KeyboardKeycaps::windows});
  EXPECT_EQ(saved.clipboard().customShortcut, kShiftCommandC);

  // Once a custom shortcut is stored, saving the default replaces it.
  saved = savingHistoryShortcut(savingHistoryShortcut(config, {controlH, KeyboardKeycaps::mac}),
                                {kShiftCommandC, KeyboardKeycaps::mac});
  EXPECT_EQ(saved.clipboard().customShortcut, kShiftCommandC);
  // Restoring the defaults is offered because a custom shortcut is stored, even though it equals
  // the Mac default.
  EXPECT_TRUE(offersKeyboardDefaults(saved.clipboard()));

  const Configuration reset = removingHistoryShortcut(saved);
  EXPECT_FALSE(reset.clipboard().customShortcut);
  EXPECT_FALSE(offersKeyboardDefaults(reset.clipboard()));
}

TEST(ClipboardSettingsModelTest, ShortcutIssueNeedsAModifierBesidesShift) {
  const Configuration config;
  // With no modifier, or with Shift alone, the key is ordinary typing: H would yield h or H. Shift
  // counts only beside another modifier, as Option+Shift does in the second loop.
  for (Modifiers mods : {Modifiers{}, Modifiers::shift}) {
    EXPECT_EQ(historyShortcutIssue(config, {kKeyH, mods}), "Choose Control, Option, or Command.");
  }
  for (Modifiers mods : {Modifiers::control, Modifiers::option, Modifiers::command,
                         Modifiers{Modifiers::shift, Modifiers::option}}) {
    EXPECT_EQ(historyShortcutIssue(config, {kKeyH, mods}), std::nullopt) << mods.rawValue();
  }
}

TEST(ClipboardSettingsModelTest, ShortcutIssueFindsTheSwitcherInEveryScope) {
  constexpr auto kTaken = "This shortcut is already assigned in a keyboard profile.";
  Configuration config;
  // Snap shortcuts give the same message as the switcher, so snapping is off to leave the switcher
  // as the cause.
  config.snappingOn = false;
  // Option+Shift+Tab is refused along with Option+Tab, so adding Shift does not free the
  // switcher's key.
  const Shortcut optionShiftTab{48, Modifiers{Modifiers::option, Modifiers::shift}};
  EXPECT_EQ(historyShortcutIssue(config, kOptionTab), kTaken);
  EXPECT_EQ(historyShortcutIssue(config, optionShiftTab), kTaken);

  config.switcherOn = false;
  EXPECT_EQ(historyShortcutIssue(config, kOptionTab), std::nullopt);

  // The switcher's key of one application on one keyboard counts as well.
  config.switcherOn = true;
  // Moving the general switcher key to Command would free Option+Tab. What still claims it is the
  // profile below, for one application on external keyboards.
  config.switchKey = SwitchKey::command;
  AppKeyboardProfile profile;
  profile.switchKey = SwitchKey::option;
  config.setProfile({"com.example.Editor", KeyboardKind::external}, profile);
  EXPECT_EQ(historyShortcutIssue(config, kOptionTab), kTaken);
}

TEST(ClipboardSettingsModelTest, ShortcutIssueFindsEnabledRulesOfOneApplicationAndSnapShortcuts) {
  constexpr auto kTaken = "This shortcut is already assigned in a keyboard profile.";
  Configuration config;
  config.mappingsOn = false;  // rules count whether or not key mapping is on
  const Shortcut controlH{kKeyH, Modifiers::control};
  AppKeyboardProfile profile;
  // The rule is enabled by default and is found by its input, Control+H; its output is Command+H.
  profile.rules.push_back({.id = "only-here",
                           .title = "H",
                           .input = controlH,
                           .output = Shortcut{kKeyH, Modifiers::command}});
  config.setProfile({"com.example.Editor", std::nullopt}, profile);
  EXPECT_EQ(historyShortcutIssue(config, controlH), kTaken);

  // The change is made to the local profile, which is then stored under the same key to take the
  // place of the first one. A disabled rule no longer claims its input.
  profile.rules[0].enabled = false;
  config.setProfile({"com.example.Editor", std::nullopt}, profile);
  EXPECT_EQ(historyShortcutIssue(config, controlH), std::nullopt);

  // By now the only rule is disabled, so Command with the left arrow is taken through snapping,
  // which is on by default. Switching snapping off frees it.
  const Shortcut commandLeft{123, Modifiers::command};
  EXPECT_EQ(historyShortcutIssue(config, commandLeft), kTaken);
  config.snappingOn = false;
  EXPECT_EQ(historyShortcutIssue(config, commandLeft), std::nullopt);
}

TEST(ClipboardSettingsModelTest, LimitPickerMatchesOnlyItsChoices) {
  // The result is a position in the picker: 25 is the first choice, 100 the third and 500 the
  // fifth. A limit such as 75 is not rounded to a neighbour.
  EXPECT_EQ(historyLimitChoice(25), 0u);
  EXPECT_EQ(historyLimitChoice(100), 2u);
  EXPECT_EQ(historyLimitChoice(500), 4u);
  EXPECT_EQ(historyLimitChoice(75), std::nullopt);
  EXPECT_EQ(historyLimitChoice(0), std::nullopt);
}

TEST(ClipboardSettingsModelTest, IgnoredApplicationsAreAddedOnceAndRemovedInOrder) {
  Configuration config;
  // No application to add gives no configuration, the same answer as for one already listed. The
  // caller can take an empty result to mean that there is nothing to write.
  EXPECT_EQ(addingIgnoredApp(config, std::nullopt), std::nullopt);
  config = *addingIgnoredApp(config, "com.a");
  config = *addingIgnoredApp(config, "com.b");
  EXPECT_EQ(addingIgnoredApp(config, "com.a"), std::nullopt);
  config = changingClipboard(config, [](ClipboardOptions& options) {
    // The list is set directly to get com.a in twice, which adding would refuse. Removal has to
    // drop both copies and keep com.b before com.c.
    options.excludedApps = {"com.a", "com.b", "com.a", "com.c"};
  });
  config = removingIgnoredApp(config, "com.a");
  EXPECT_EQ(config.clipboard().excludedApps, (std::vector<std::string>{"com.b", "com.c"}));
  EXPECT_EQ(removeIgnoredAppLabel("com.b"), "Remove com.b");
}

TEST(ClipboardSettingsModelTest, ClearMenuFollowsTheEntriesAndTheirPins) {
  struct Case {
    std::vector<bool> pins;
    bool enabled;
    bool clearsUnpinned;
  };
  // The menu is enabled as soon as there is an entry, while clearing unpinned copies needs at
  // least one without a pin. Two pinned entries therefore give true and false.
  const Case cases[] = {
      {{}, false, false},
      {{true, true}, true, false},
      {{true, false}, true, true},
      {{false}, true, true},
  };
  for (const Case& c : cases) {
    std::vector<ClipboardEntry> entries;
    for (bool pinned : c.pins) {
      ClipboardEntry entry;
      entry.pinned = pinned;
      entries.push_back(entry);
    }
    const ClearHistoryMenu menu = clearHistoryMenu(entries);
    EXPECT_EQ(menu.enabled, c.enabled);
    EXPECT_EQ(menu.clearsUnpinned, c.clearsUnpinned);
  }
  EXPECT_EQ(clearHistoryQuestion(true), "Delete all clipboard history?");
  EXPECT_EQ(clearHistoryQuestion(false), "Delete unpinned copies?");
}

TEST(ClipboardSettingsModelTest, TheSavedCountIsGrammaticalAndNeverAZeroThatCouldNotBeRead) {
  struct Case {
    std::size_t count;
    bool failing;
    const char* detail;
  };
  // Only zero together with a failure is replaced by the error text, since that zero would pass
  // for an empty history. A nonzero count stays on show during a failure.
  const Case cases[] = {
      {0, false, "0 saved items. Clearing history leaves the current system clipboard in place."},
      {1, false, "1 saved item. Clearing history leaves the current system clipboard in place."},
      {2, false, "2 saved items. Clearing history leaves the current system clipboard in place."},
      {0, true, "Saved copies can\u2019t be read on this Mac right now."},
      // The last good list.
      {1, true, "1 saved item. Clearing history leaves the current system clipboard in place."},
      {3, true, "3 saved items. Clearing history leaves the current system clipboard in place."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(savedItemsDetail(c.count, c.failing), c.detail) << c.count << " " << c.failing;
  }
}

// The line at the page's foot names the picker's keys as the legends the page shows do.
TEST(ClipboardSettingsModelTest, TheKeysHintNamesTheKeysOfTheKeyboardShown) {
  const std::string_view mac =
      "Command\u20131 through Command\u20139 choose a search result. "
      "Option\u2013Shift\u2013Return pastes plain text.";
  const std::string_view pc =
      "Win\u20131 through Win\u20139 choose a search result. Alt\u2013Shift\u2013Enter pastes plain "
      "text.";
  const auto source = [](std::optional<KeyboardKind> kind, bool apple) {
    KeyboardSource keyboard;
    keyboard.sender = 1;
    keyboard.kind = kind;
    keyboard.isAppleExternal = apple;
    return std::optional<KeyboardSource>(keyboard);
  };
  // The hint follows from the keyboard in two steps, first to legends and then to text. Shared
  // legends read as the Mac ones, so only the external keyboard without the Apple flag gets Win
  // and Alt.
  const std::pair<std::optional<KeyboardSource>, std::string_view> cases[] = {
      {std::nullopt, mac},
      {source(KeyboardKind::builtIn, false), mac},
      {source(KeyboardKind::external, true), mac},
      {source(KeyboardKind::external, false), pc},
      {source(std::nullopt, false), mac},  // no kind: the shared legends
  };
  for (const auto& [detected, hint] : cases) {
    // A failed case prints the number of its legends, or -1 when there is no keyboard to ask.
    EXPECT_EQ(pickerKeysHint(clipboardKeycaps(detected)), hint)
        << (detected ? static_cast<int>(detected->keycaps()) : -1);
  }
}

TEST(ClipboardSettingsModelTest, TheStatusLineShowsTheErrorElseTheNotice) {
  ClipboardPageInputs inputs;
  EXPECT_EQ(clipboardStatusLine(inputs), std::nullopt);
  inputs.notice = "started over";
  EXPECT_EQ(clipboardStatusLine(inputs), "started over");
  // The notice is still set at this point, so the error has to take its place rather than be
  // joined to it.
  inputs.error = "failed";
  EXPECT_EQ(clipboardStatusLine(inputs), "failed");
}

}  // namespace
}  // namespace tarnwick
