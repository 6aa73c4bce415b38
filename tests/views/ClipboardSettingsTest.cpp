/*
 * Drives the real settings page through clicks, keys and signals, with a small host standing in
 * for the application. The host hands the page its state through present; the page answers through
 * callbacks, which change the host's state and present it again. Tests therefore check both ends:
 * what the host stored and what the widgets show afterwards. State changed directly on the host
 * reaches the page only after another call to present. Visibility checks need the page shown
 * first, because Qt reports a child of a hidden window as not visible. The last test saves
 * pictures and compares nothing.
 */
#include "views/pages/ClipboardSettings.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "ViewTestSupport.h"
#include "views/editors/ModifierButton.h"
#include "views/editors/ShortcutPicker.h"
#include "views/kit/Alert.h"
#include "views/kit/ChordView.h"
#include "views/kit/ElidedText.h"
#include "views/kit/SettingRow.h"
#include "views/kit/Toggle.h"
#include "views/pages/HistoryShortcutSheet.h"

namespace tarnwick {
namespace {

constexpr int kPageWidth = 680;
constexpr Shortcut kClipboardSettingsCommandV{9, Modifiers::command};

// The page on a host that keeps the configuration and a list of saved copies, as the model and
// the clipboard history do.
struct ClipboardHost {
  // The callbacks capture this host's address, so a host has to stay where it was created and must
  // not be copied or moved. They are stored during construction, and the first present follows in
  // the body.
  ClipboardHost()
      : page({.write =
                  [this](Configuration changed) {
                    // Each write is counted, which lets a test tell a saved change from an action
                    // that left the configuration alone. Presenting straight away closes the loop,
                    // so the widgets show the stored value when the click returns.
                    ++writes;
                    config = std::move(changed);
                    present();
                  },
              .openClipboard = [this] { ++opened; },
              .chooseApplication = [this] { return chosen; },
              .clearHistory =
                  [this](bool all) {
                    // With all set everything goes; otherwise only copies without a pin do. Pins
                    // of true, false, false become a single true.
                    std::erase_if(pins, [all](bool pinned) { return all || !pinned; });
                    cleared.push_back(all);
                    present();
                  }}) {
    present();
  }

  // The count and the clear menu come from the same list of entries, so the page cannot be given a
  // count that disagrees with the menu.
  void present() {
    std::vector<ClipboardEntry> entries(pins.size());
    for (std::size_t i = 0; i < pins.size(); ++i) entries[i].pinned = pins[i];
    page.present({.config = config,
                  .detectedKeyboard = detected,
                  .savedCount = entries.size(),
                  .clearMenu = clearHistoryMenu(entries),
                  .pasteboardDenied = denied,
                  .error = error,
                  .notice = notice});
  }

  Configuration config;
  std::optional<KeyboardSource> detected;
  std::vector<bool> pins;  // one per saved copy
  bool denied = false;
  std::optional<std::string> error;
  std::optional<std::string> notice;
  // Left empty, this acts as an application chooser that was cancelled.
  std::optional<std::string> chosen;
  int writes = 0;
  int opened = 0;
  // One element for each confirmed clearing, in order: true for everything, false for unpinned
  // copies only.
  std::vector<bool> cleared;
  // Declared last so that the members its callbacks use are constructed before it and destroyed
  // after it.
  ClipboardSettings page;
};

// External and not from Apple, which is the combination that gives Windows legends.
KeyboardSource pcKeyboard() {
  return {
      .sender = 3, .kind = KeyboardKind::external, .name = "PC keyboard", .isAppleExternal = false};
}

QStringList chordTexts(QWidget& display) {
  QCoreApplication::processEvents();  // rows added to a shown page show on the next turn
  QStringList texts;
  // ChordView has no meta-object of its own: findChildren would list every widget.
  for (QWidget* child : display.findChildren<QWidget*>()) {
    // isHidden asks about the chord itself, so one inside a window that is not on screen still
    // counts. The accessible name gives the chord as text, such as "Win + V".
    if (dynamic_cast<ChordView*>(child) && !child->isHidden()) texts << child->accessibleName();
  }
  return texts;
}

// What the alert says, top to bottom.
QStringList alertTexts(Alert& alert) {
  QStringList texts;
  for (QLabel* label : alert.findChildren<QLabel*>()) texts << label->text();
  return texts;
}

// The ignored applications as their rows show them, each with its remove button's name.
QStringList ignoredRows(ClipboardSettings& page) {
  QCoreApplication::processEvents();  // rows replaced on a shown page go on the next turn
  QStringList rows;
  for (QWidget* child : page.ignoredAppsList()->findChildren<QWidget*>()) {
    auto* name = dynamic_cast<ElidedText*>(child);
    // isVisibleTo ignores whether the page itself is on screen and drops names that are hidden
    // inside it.
    if (!name || !name->isVisibleTo(&page)) continue;
    QString row = name->text();
    // The button is looked up through the name's parent, which ties each name to the button in its
    // own row. A row reads "com.a | Remove com.a".
    for (QAbstractButton* button : name->parentWidget()->findChildren<QAbstractButton*>())
      row += " | " + button->accessibleName();
    rows << row;
  }
  return rows;
}

void pressDelete(Alert& alert) {
  // The button is found by its label. If the alert had no Delete button nothing would be clicked,
  // and the caller's checks on the host would fail.
  for (QAbstractButton* button : alert.findChildren<QAbstractButton*>()) {
    if (button->text() == "Delete") QTest::mouseClick(button, Qt::LeftButton);
  }
}

TEST(ClipboardSettingsTest, WithoutStoredOptionsThePageShowsCaptureOffAndTheDefaults) {
  ClipboardHost host;
  ClipboardSettings& page = host.page;
  page.show();
  EXPECT_FALSE(page.captureToggle()->isChecked());
  EXPECT_EQ(page.historyRow()->detailLabel()->text(),
            "Turn on clipboard history to start saving new copies.");
  // Both defaults are listed although no keyboard is detected, and the same Command modifier reads
  // as Win in one and Cmd in the other.
  EXPECT_EQ(chordTexts(*page.shortcutDisplay()), (QStringList{"Win + V", "Shift + Cmd + C"}));
  EXPECT_FALSE(page.pasteToggle()->isChecked());
  EXPECT_EQ(page.limitPicker()->currentText(), "100");
  EXPECT_FALSE(page.ignoredAppsList()->isVisible());
  EXPECT_FALSE(page.clearButton()->isEnabled());
  EXPECT_EQ(viewtest::unnamedControls(page), QStringList());

  QTest::mouseClick(page.captureToggle(), Qt::LeftButton);
  // The click has gone through the write callback, so the host must hold the default options with
  // only capture switched on.
  ClipboardOptions expected;
  expected.enabled = true;
  EXPECT_EQ(host.config.clipboardSettings, expected);
  EXPECT_EQ(page.historyRow()->detailLabel()->text(),
            "Saving new copies of text, links, images, and files.");
  // Pausing is done from outside the page, so it needs a present of its own before the row can
  // change.
  host.config.paused = true;
  host.present();
  EXPECT_EQ(page.historyRow()->detailLabel()->text(), "Capture is paused with Tarnwick.");

  QTest::mouseClick(page.openHistoryButton(), Qt::LeftButton);
  EXPECT_EQ(host.opened, 1);
}

TEST(ClipboardSettingsTest, LimitOutsideTheChoicesMatchesNoneUntilOneIsChosen) {
  ClipboardHost host;
  host.config = changingClipboard(host.config, [](ClipboardOptions& o) { o.limit = 75; });
  host.present();
  // In Qt an index of -1 means that no item is selected. Showing the nearest choice instead would
  // misreport the stored 75.
  EXPECT_EQ(host.page.limitPicker()->currentIndex(), -1);
  host.page.limitPicker()->setCurrentIndex(1);
  // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the test
  // emits it by hand. Index 1 is the choice of 50.
  Q_EMIT host.page.limitPicker()->activated(1);
  EXPECT_EQ(host.config.clipboard().limit, 50);
}

TEST(ClipboardSettingsTest, SavingThePrefilledDefaultKeepsTheKeyboardDefaults) {
  ClipboardHost host;
  // The detected keyboard decides what the sheet opens with, here Command+V in Windows legends. It
  // has to be presented before the sheet is opened.
  host.detected = pcKeyboard();
  host.present();
  ClipboardSettings& page = host.page;
  page.show();
  QTest::mouseClick(page.editShortcutButton(), Qt::LeftButton);
  HistoryShortcutSheet* sheet = page.shortcutSheet();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->draft().shortcut, kClipboardSettingsCommandV);
  EXPECT_EQ(sheet->draft().keycaps, KeyboardKeycaps::windows);
  // With no custom shortcut stored there is nothing to restore, so the button stays out of sight.
  EXPECT_FALSE(sheet->keyboardDefaultsButton()->isVisible());
  ASSERT_TRUE(sheet->saveButton()->isEnabled());
  // Return in the sheet acts as Save and closes it. The draft is still the default, so the
  // configuration would not change and no write reaches the host.
  QTest::keyClick(sheet, Qt::Key_Return);
  EXPECT_FALSE(page.shortcutSheet());
  EXPECT_FALSE(host.config.clipboard().customShortcut)
      << "Command+V must not become every keyboard's";
  EXPECT_EQ(host.writes, 0);
}

TEST(ClipboardSettingsTest, SheetRefusesShortcutsWithoutAModifierOrAlreadyTaken) {
  ClipboardHost host;
  ClipboardSettings& page = host.page;
  page.show();
  // The call returns with the sheet open, so the next line can fetch it. With no keyboard detected
  // the draft starts from the Mac default, Shift+Command+C.
  page.editShortcut();
  HistoryShortcutSheet& sheet = *page.shortcutSheet();
  EXPECT_EQ(sheet.draft().shortcut, (Shortcut{8, Modifiers{Modifiers::shift, Modifiers::command}}));
  // Modifier buttons are addressed by position: 0 is Control, 1 is Option and 3 is Command. A
  // click toggles one, and the issue is worked out again at once.
  QTest::mouseClick(sheet.picker()->modifierButton(3), Qt::LeftButton);  // Cmd off: Shift+C
  EXPECT_EQ(sheet.issueLabel()->text(), "Choose Control, Option, or Command.");
  EXPECT_FALSE(sheet.saveButton()->isEnabled());
  QTest::mouseClick(sheet.picker()->modifierButton(1), Qt::LeftButton);  // Option+Shift+C
  EXPECT_TRUE(sheet.saveButton()->isEnabled());
  EXPECT_FALSE(sheet.issueLabel()->isVisible());

  // A rule of one application that uses the candidate is found while the sheet is open.
  AppKeyboardProfile profile;
  // The rule takes the draft as it stands, Option+Shift+C, which was acceptable a moment ago. The
  // candidate stays the same and only the configuration around it changes.
  profile.rules.push_back({.id = "x",
                           .title = "X",
                           .input = sheet.draft().shortcut,
                           .output = Shortcut{8, Modifiers::command}});
  host.config.setProfile({"com.example.Editor", KeyboardKind::builtIn}, profile);
  // Presenting has to reach the open sheet as well as the page; otherwise Save would stay enabled
  // on a shortcut that is now taken.
  host.present();
  EXPECT_EQ(sheet.issueLabel()->text(), "This shortcut is already assigned in a keyboard profile.");
  EXPECT_FALSE(sheet.saveButton()->isEnabled());

  QTest::keyClick(&sheet, Qt::Key_Escape);
  EXPECT_FALSE(page.shortcutSheet());
  EXPECT_EQ(host.writes, 0);
}

TEST(ClipboardSettingsTest, CustomShortcutIsSavedForEveryKeyboardUntilTheDefaultsAreRestored) {
  ClipboardHost host;
  host.detected = pcKeyboard();
  host.present();
  ClipboardSettings& page = host.page;
  page.show();
  page.editShortcut();
  // The sheet opened with Command+V for the PC keyboard, so adding Control gives
  // Control+Command+V.
  QTest::mouseClick(page.shortcutSheet()->picker()->modifierButton(0), Qt::LeftButton);  // Ctrl
  QTest::mouseClick(page.shortcutSheet()->saveButton(), Qt::LeftButton);
  const Shortcut controlCommandV{9, Modifiers{Modifiers::control, Modifiers::command}};
  EXPECT_EQ(host.config.clipboard().customShortcut, controlCommandV);
  EXPECT_EQ(page.shortcutRow()->detailLabel()->text(),
            "Your shortcut applies to all keyboards when history is enabled.");
  // Only one chord is left, and it uses the legends of the detected keyboard: Command is shown as
  // Win.
  EXPECT_EQ(chordTexts(*page.shortcutDisplay()), (QStringList{"Ctrl + Win + V"}));

  page.editShortcut();
  ASSERT_TRUE(page.shortcutSheet()->keyboardDefaultsButton()->isVisible());
  EXPECT_EQ(page.shortcutSheet()->draft().shortcut, controlCommandV);
  // This button takes effect without Save: the custom shortcut is gone from the host's
  // configuration right after the click.
  QTest::mouseClick(page.shortcutSheet()->keyboardDefaultsButton(), Qt::LeftButton);
  EXPECT_FALSE(host.config.clipboard().customShortcut);
  EXPECT_EQ(chordTexts(*page.shortcutDisplay()), (QStringList{"Win + V", "Shift + Cmd + C"}));
}

TEST(ClipboardSettingsTest, IgnoredApplicationsAreAddedOnceAndRemovedByTheirButton) {
  ClipboardHost host;
  ClipboardSettings& page = host.page;
  page.show();
  QTest::mouseClick(page.addAppButton(), Qt::LeftButton);
  EXPECT_EQ(host.writes, 0) << "a cancelled choice changes nothing";
  // Three clicks lead to two writes, because the second com.a is already listed and adds nothing.
  for (const char* bundle : {"com.a", "com.b", "com.a"}) {
    host.chosen = bundle;
    QTest::mouseClick(page.addAppButton(), Qt::LeftButton);
  }
  EXPECT_EQ(host.config.clipboard().excludedApps, (std::vector<std::string>{"com.a", "com.b"}));
  EXPECT_EQ(host.writes, 2);
  ASSERT_TRUE(page.ignoredAppsList()->isVisible());

  // The loop only remembers the button. It is clicked after the assertion, so a missing button
  // ends the test before a null pointer is used.
  QAbstractButton* remove = nullptr;
  for (QAbstractButton* button : page.ignoredAppsList()->findChildren<QAbstractButton*>()) {
    if (button->accessibleName() == "Remove com.a") remove = button;
  }
  ASSERT_TRUE(remove);
  QTest::mouseClick(remove, Qt::LeftButton);
  EXPECT_EQ(host.config.clipboard().excludedApps, (std::vector<std::string>{"com.b"}));
}

// Each row is the identifier as stored, on one line, and its button is named for it.
TEST(ClipboardSettingsTest, IgnoredApplicationsAreListedByTheirIdentifiers) {
  ClipboardHost host;
  host.config = changingClipboard(host.config, [](ClipboardOptions& o) {
    o.excludedApps = {"com.example.Vault", "com.example.Gone", "com.example.Keys"};
  });
  // The list was set on the host directly, not added through the page, so this call is what brings
  // the rows into being.
  host.present();
  ClipboardSettings& page = host.page;
  page.show();
  EXPECT_EQ(ignoredRows(page),
            (QStringList{"com.example.Vault | Remove com.example.Vault",
                         "com.example.Gone | Remove com.example.Gone",
                         "com.example.Keys | Remove com.example.Keys"}));

  for (QAbstractButton* button : page.ignoredAppsList()->findChildren<QAbstractButton*>()) {
    if (button->accessibleName() == "Remove com.example.Vault") QTest::mouseClick(button, Qt::LeftButton);
  }
  EXPECT_EQ(host.config.clipboard().excludedApps,
            (std::vector<std::string>{"com.example.Gone", "com.example.Keys"}));
  // The remaining rows keep their order, and each still carries the button for its own identifier.
  EXPECT_EQ(ignoredRows(page), (QStringList{"com.example.Gone | Remove com.example.Gone",
                                            "com.example.Keys | Remove com.example.Keys"}));
}

// Each switch writes its own setting, from the defaults when no options are stored and from the
// stored options otherwise, leaving the others as they were.
TEST(ClipboardSettingsTest, EachSwitchWritesItsSettingAndKeepsTheOthers) {
  // A row pairs a pointer to the page's accessor for a switch with a function that reads the
  // stored setting, so one loop body serves both switches.
  struct Switch {
    const char* name;
    Toggle* (ClipboardSettings::*control)() const;
    bool (*stored)(const ClipboardOptions&);
  };
  const Switch switches[] = {
      {"Save clipboard history", &ClipboardSettings::captureToggle,
       [](const ClipboardOptions& o) { return o.enabled; }},
      {"Paste on selection", &ClipboardSettings::pasteToggle,
       [](const ClipboardOptions& o) { return o.pasteOnSelection(); }},
  };
  for (const Switch& control : switches) {
    // Two switches with and without stored options make four runs, each on a fresh host. The trace
    // names the run when a check fails.
    for (const bool optionsStored : {false, true}) {
      SCOPED_TRACE(std::string(control.name) + (optionsStored ? ", options stored" : ""));
      ClipboardHost host;
      ClipboardOptions before;
      if (optionsStored) {
        // These values differ from the defaults, a limit of 200 against 100 and one ignored
        // application, so a switch that started over from the defaults would be caught.
        before.limit = 200;
        before.excludedApps = {"com.example.Vault"};
        host.config.setClipboard(before);
        host.present();
      }
      host.page.show();
      Toggle* toggle = (host.page.*control.control)();
      EXPECT_EQ(toggle->accessibleName(), control.name);
      EXPECT_FALSE(toggle->isChecked());

      QTest::mouseClick(toggle, Qt::LeftButton);
      ASSERT_TRUE(host.config.clipboardSettings);
      EXPECT_TRUE(control.stored(*host.config.clipboardSettings));
      EXPECT_TRUE(toggle->isChecked());
      // The two switch settings are put back to their earlier values in a copy, and the whole is
      // then compared. A change to another setting by the click would show up here.
      ClipboardOptions others = *host.config.clipboardSettings;
      others.enabled = before.enabled;
      others.pastesOnSelection = before.pastesOnSelection;
      EXPECT_EQ(others, before) << "the other settings are kept";

      // The second click has to undo the first and write again, which makes two writes for the
      // run.
      QTest::mouseClick(toggle, Qt::LeftButton);
      EXPECT_FALSE(control.stored(*host.config.clipboardSettings));
      EXPECT_FALSE(toggle->isChecked());
      EXPECT_EQ(host.writes, 2);
    }
  }
}

TEST(ClipboardSettingsTest, ClearingAsksFirstAndFollowsThePins) {
  ClipboardHost host;
  // With pinned copies only, the button is enabled since there is something to delete, but the
  // action for unpinned copies is not.
  host.pins = {true, true};
  host.present();
  ClipboardSettings& page = host.page;
  page.show();
  EXPECT_EQ(page.savedRow()->detailLabel()->text(),
            "2 saved items. Clearing history leaves the current system clipboard in place.");
  EXPECT_TRUE(page.clearButton()->isEnabled());
  EXPECT_FALSE(page.clearUnpinnedAction()->isEnabled());
  EXPECT_TRUE(page.clearEverythingAction()->isEnabled());

  host.pins = {true, false, false};
  host.present();
  // Triggering the action only opens the alert. Nothing is deleted until Delete is pressed, and
  // Escape below leaves the host's record empty.
  page.clearUnpinnedAction()->trigger();
  ASSERT_TRUE(page.clearAlert());
  EXPECT_EQ(page.clearAlert()->windowTitle(), "Delete unpinned copies?");
  EXPECT_EQ(alertTexts(*page.clearAlert()),
            (QStringList{"Delete unpinned copies?",
                         "All unpinned copies saved on this Mac will be deleted, and so will "
                         "old history files that were kept. Pinned copies stay. You can\u2019t "
                         "undo this action."}))
      << "says what goes, not the title again";
  QTest::keyClick(page.clearAlert(), Qt::Key_Escape);
  EXPECT_TRUE(host.cleared.empty());
  EXPECT_FALSE(page.clearAlert());

  page.clearUnpinnedAction()->trigger();
  // The host now receives false and drops the two unpinned copies, leaving the pinned one for the
  // next step.
  pressDelete(*page.clearAlert());
  EXPECT_EQ(host.cleared, std::vector<bool>{false});
  EXPECT_EQ(host.pins, std::vector<bool>{true});

  page.clearEverythingAction()->trigger();
  EXPECT_EQ(page.clearAlert()->windowTitle(), "Delete all clipboard history?");
  EXPECT_EQ(alertTexts(*page.clearAlert()),
            (QStringList{"Delete all clipboard history?",
                         "All copies saved on this Mac will be deleted, including pinned ones "
                         "and old history files that were kept. You can\u2019t undo this "
                         "action."}));
  pressDelete(*page.clearAlert());
  EXPECT_EQ(host.cleared, (std::vector<bool>{false, true}));
  // No copies are left, and the present that follows the clearing is what disables the button.
  EXPECT_FALSE(page.clearButton()->isEnabled());
}

TEST(ClipboardSettingsTest, HistoryFailuresAreShownAsTheyArePublished) {
  ClipboardHost host;
  ClipboardSettings& page = host.page;
  page.show();
  EXPECT_FALSE(page.pasteboardNotice()->isVisible());
  EXPECT_FALSE(page.errorNotice()->isVisible());
  // Denied access and an error are separate inputs with separate notices, so one present can bring
  // up both.
  host.denied = true;
  host.error = "Couldn\u2019t update clipboard history on this Mac.";
  host.present();
  EXPECT_TRUE(page.pasteboardNotice()->isVisible());
  EXPECT_EQ(page.errorNotice()->text(), "Couldn\u2019t update clipboard history on this Mac.");
}

TEST(ClipboardSettingsScreenshotTest, Page) {
  // Each scene is built on a fresh host for each appearance, so nothing set up for one picture
  // carries over into the next.
  for (Appearance appearance : viewtest::kAppearances) {
    ClipboardHost off;
    viewtest::saveScreenshot(off.page, "clipboard-capture-off", appearance, kPageWidth);

    ClipboardHost on;
    on.config = changingClipboard(on.config, [](ClipboardOptions& o) {
      o.enabled = true;
      o.pastesOnSelection = true;
      o.customShortcut = Shortcut{9, Modifiers{Modifiers::control, Modifiers::option}};
      // The length of the list and the one very long identifier put the layout under strain at the
      // fixed page width.
      o.excludedApps = {
          "com.agilebits.onepassword7",
          "com.apple.keychainaccess",
          "com.bitwarden.desktop",
          "com.example.a-very-long-bundle-identifier.of.a.helper.application.that.goes.on",
          "org.keepassxc.keepassxc",
          "com.lastpass.LastPass",
          "com.dashlane.dashlanephonefinal"};
    });
    on.detected = pcKeyboard();
    on.pins = {true, false, false, false};
    on.denied = true;
    on.error = "Couldn\u2019t update clipboard history on this Mac.";
    on.present();
    viewtest::saveScreenshot(on.page, "clipboard-long-ignored-list", appearance, kPageWidth);

    ClipboardHost startedOver;
    startedOver.config = changingClipboard(startedOver.config,
                                           [](ClipboardOptions& o) { o.enabled = true; });
    startedOver.pins = {false};
    // No error is set here, because the status line would show it in place of this notice.
    startedOver.notice =
        "Saved copies on this Mac couldn\u2019t be read, so clipboard history started over. The "
        "old "
        "file was kept as \u201chistory (unreadable 2025-01-31 10.22.33).sqlite\u201d.";
    startedOver.present();
    viewtest::saveScreenshot(startedOver.page, "clipboard-notice-set-aside", appearance,
                             kPageWidth);

    ClipboardHost sheetHost;
    sheetHost.page.show();
    sheetHost.page.editShortcut();
    HistoryShortcutSheet& sheet = *sheetHost.page.shortcutSheet();
    // Taking Command off the default leaves Shift+C, which brings up the issue text that the
    // picture is meant to show.
    QTest::mouseClick(sheet.picker()->modifierButton(3), Qt::LeftButton);
    viewtest::saveScreenshot(sheet, "clipboard-shortcut-sheet-issue", appearance);
    // Closes the sheet while its page still exists, before the host leaves scope at the end of the
    // round.
    sheet.reject();

    ClipboardHost alertHost;
    alertHost.pins = {false};
    alertHost.present();
    alertHost.page.show();
    // Opens the question for deleting everything directly, without going through the menu.
    alertHost.page.confirmClear(true);
    // Fits the alert to its contents before the picture is taken, since no width is passed for it.
    alertHost.page.clearAlert()->adjustSize();
    viewtest::saveWindowScreenshot(*alertHost.page.clearAlert(), "clipboard-clear-alert",
                                   appearance);
    alertHost.page.clearAlert()->reject();
  }
}

}  // namespace
}  // namespace tarnwick
