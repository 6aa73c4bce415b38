/*
 * Drives the switcher's settings page with simulated clicks and key presses, and saves pictures of
 * it. In most tests a click calls one of the host's callbacks, the host changes its state, and
 * present() hands the whole state back to the page, so the checks can read both the configuration
 * and the widgets. A test that changes the host's fields directly has to call present() before it
 * looks at the page. Qt reports a child of an unshown window as not visible, so tests that check
 * visibility call show() first. The key test builds a page without the host to record what is
 * handed over.
 */
#include "views/pages/SwitcherSettings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "ViewTestSupport.h"
#include "platform/EventFlags.h"
#include "views/kit/SettingRow.h"
#include "views/kit/Toggle.h"
#include "views/pages/SwitcherStyleCard.h"

namespace tarnwick {
namespace {

constexpr int kSwitcherSettingsPageWidth = 680;

// The page on a host that keeps the configuration and the scope, as the application model does,
// and shows the page again after each write.
struct SwitcherHost {
  // The callbacks capture this and use the other members only when called. The final present()
  // fills the page, so a test finds it complete right after construction.
  SwitcherHost()
      : page({.write =
                  [this](Configuration changed) {
                    ++writes;
                    config = std::move(changed);
                    // This runs inside the page's own click or picker handler, so the page has to
                    // cope with being presented again before that handler returns.
                    present();
                  },
              .openSwitcher = [this] { ++opened; },
              .setUpAccessibility = [this] { ++setUp; },
              .allowPreviews =
                  [this] {
                    // Grants access on the spot, so a test sees the result as soon as the click
                    // returns.
                    permissions.screenRecording = true;
                    present();
                  }},
             nullptr) {
    present();
  }

  void present() {
    // The selected settings are resolved anew from the configuration and scope each time, so they
    // cannot lag behind a write or a change of scope.
    page.present({.config = config,
                  .permissions = permissions,
                  .status = status,
                  .scope = scope,
                  .selected = config.keyboardConfiguration(scope.app, scope.kind),
                  .inputKeycaps = keycaps});
  }

  Configuration config;
  // Accessibility is granted and screen recording is not, so the switcher can be opened while
  // previews still have to be allowed.
  AccessPermissions permissions{true, false};
  EngineStatus status = EngineStatus::running;
  KeyboardScope scope;
  KeyboardKeycaps keycaps = KeyboardKeycaps::shared;
  int writes = 0;
  int opened = 0;
  int setUp = 0;
  // Declared last so that the fields its constructor presents are already initialised, and so that
  // it is destroyed before the state its callbacks use.
  SwitcherSettings page;
};

QStringList items(const QComboBox& picker) {
  QStringList texts;
  for (int i = 0; i < picker.count(); ++i) texts << picker.itemText(i);
  return texts;
}

using viewtest::choose;

TEST(SwitcherSettingsTest, WithoutStoredOptionsEverySwitchShowsItsDefault) {
  SwitcherHost host;
  SwitcherSettings& page = host.page;
  EXPECT_TRUE(page.styleCard(0)->isChecked());
  EXPECT_FALSE(page.styleCard(1)->isChecked());
  for (const char* name :
       {"Window switcher", "Auto-size", "Full-size preview", "Remember window previews",
        "Minimized windows", "Hidden apps", "Switch on release", "Window actions"}) {
    // The assertion guards the dereference on the next line, and the name in the message tells
    // which lookup failed.
    ASSERT_TRUE(page.toggle(name)) << name;
    EXPECT_TRUE(page.toggle(name)->isChecked()) << name;
  }
  EXPECT_EQ(page.scopePicker()->currentText(), "All apps");
  EXPECT_EQ(items(*page.scopePicker()), (QStringList{"All apps", "Active app", "Current display"}));
  EXPECT_EQ(viewtest::unnamedControls(page), QStringList());
}

TEST(SwitcherSettingsTest, StyleCardsStoreTheStyleAndShowOrHideTheirCards) {
  SwitcherHost host;
  SwitcherSettings& page = host.page;
  page.show();
  QTest::mouseClick(page.styleCard(1), Qt::LeftButton);
  ASSERT_TRUE(host.config.switcherSettings);
  EXPECT_EQ(host.config.switcherSettings->style, SwitcherStyle::icons);
  EXPECT_FALSE(host.config.switcherSettings->autoSizeEnabled) << "optional switches stay absent";
  EXPECT_TRUE(page.styleCard(1)->isChecked());
  EXPECT_FALSE(page.styleCard(0)->isChecked());
  EXPECT_TRUE(page.screenRecordingCard()->isVisible());

  QTest::mouseClick(page.toggle("Full-size preview"), Qt::LeftButton);
  // An absent option does not equal false, so this proves the click stored an explicit value. The
  // switch had shown on only by default.
  EXPECT_EQ(host.config.switcherSettings->fullSizePreviewEnabled, false);
  EXPECT_FALSE(page.screenRecordingCard()->isVisible());
  EXPECT_FALSE(page.rememberPreviewsCard()->isVisible());

  QTest::mouseClick(page.styleCard(2), Qt::LeftButton);
  EXPECT_FALSE(page.autoSizeCard()->isVisible());
  // The full-size preview is still stored as false here. The screen recording card returns anyway,
  // because thumbnails need previews whatever that switch says.
  QTest::mouseClick(page.styleCard(0), Qt::LeftButton);
  EXPECT_TRUE(page.autoSizeCard()->isVisible());
  EXPECT_TRUE(page.screenRecordingCard()->isVisible());
}

TEST(SwitcherSettingsTest, AppearanceButtonFollowsAccessAndTheEngine) {
  SwitcherHost host;
  SwitcherSettings& page = host.page;
  page.show();
  EXPECT_TRUE(page.openSwitcherButton()->isVisible());
  EXPECT_TRUE(page.openSwitcherButton()->isEnabled());
  QTest::mouseClick(page.openSwitcherButton(), Qt::LeftButton);
  EXPECT_EQ(host.opened, 1);

  // The click writes the configuration and the host presents it at once, so the button is already
  // disabled two lines down.
  QTest::mouseClick(page.switcherToggle(), Qt::LeftButton);
  EXPECT_FALSE(host.config.switcherOn);
  EXPECT_FALSE(page.openSwitcherButton()->isEnabled());

  // Turning the switcher back on leaves the paused engine as the only reason for the button to be
  // disabled.
  host.config.switcherOn = true;
  host.status = EngineStatus::paused;
  host.present();
  EXPECT_FALSE(page.openSwitcherButton()->isEnabled());

  // Without Accessibility the open button gives way to the set-up button, and a click there must
  // reach the other callback.
  host.permissions.accessibility = false;
  host.status = EngineStatus::permission;
  host.present();
  EXPECT_FALSE(page.openSwitcherButton()->isVisible());
  ASSERT_TRUE(page.setUpAccessibilityButton()->isVisible());
  QTest::mouseClick(page.setUpAccessibilityButton(), Qt::LeftButton);
  EXPECT_EQ(host.setUp, 1);
}

TEST(SwitcherSettingsTest, AllowPreviewsShowsTheNewStateAtOnce) {
  SwitcherHost host;
  SwitcherSettings& page = host.page;
  page.show();
  EXPECT_EQ(page.screenRecordingRow()->detailLabel()->text(),
            "Allow access to show window contents in previews.");
  // No waiting is needed: the click, the grant and the new presentation all happen in one
  // synchronous call.
  QTest::mouseClick(page.allowPreviewsButton(), Qt::LeftButton);
  EXPECT_EQ(page.screenRecordingRow()->detailLabel()->text(), "Window previews are available.");
  EXPECT_FALSE(page.allowPreviewsButton()->isVisible());
}

TEST(SwitcherSettingsTest, ModifierOfAnApplicationIsStoredInItsProfileUntilInherited) {
  SwitcherHost host;
  SwitcherSettings& page = host.page;
  page.show();
  EXPECT_EQ(items(*page.modifierPicker()), (QStringList{"Option (Alt)", "Control", "Command"}));
  EXPECT_FALSE(page.inheritModifierButton()->isVisible());

  // An application without a keyboard kind, so the choice below applies to it on any keyboard.
  host.scope = {"com.example.Editor", std::nullopt};
  host.keycaps = KeyboardKeycaps::windows;
  host.present();
  EXPECT_EQ(items(*page.modifierPicker()), (QStringList{"Alt", "Ctrl", "Win"}));
  // Position 2 is the command key, labelled "Win" on these keycaps. The base setting must keep
  // option while the application's profile takes command.
  choose(*page.modifierPicker(), 2);
  EXPECT_EQ(host.config.switchKey, SwitchKey::option);
  EXPECT_EQ(host.config.profile(host.scope).switchKey, SwitchKey::command);
  EXPECT_EQ(page.modifierPicker()->currentText(), "Win");
  EXPECT_EQ(page.modifierRow()->detailLabel()->text(),
            "Hold Win and press Tab to switch windows. Add Shift to cycle backward.");
  ASSERT_TRUE(page.inheritModifierButton()->isVisible());

  QTest::mouseClick(page.inheritModifierButton(), Qt::LeftButton);
  // The modifier was the profile's only override, so removing it removes the profile and the
  // optional that held it. The picker then falls back to the base key, option, shown as "Alt".
  EXPECT_FALSE(host.config.keyboardProfiles);
  EXPECT_EQ(page.modifierPicker()->currentText(), "Alt");
  EXPECT_EQ(page.modifierRow()->detailLabel()->text(),
            "Hold this key and press Tab. Shift + Tab cycles backward.");
  EXPECT_FALSE(page.inheritModifierButton()->isVisible());
}

TEST(SwitcherSettingsTest, OtherSwitchesEditAllAppsWhateverTheScope) {
  SwitcherHost host;
  // The narrowest scope, application and keyboard kind, is where a write to the wrong place would
  // show up as a device profile.
  host.scope = {"com.example.Editor", KeyboardKind::builtIn};
  host.present();
  SwitcherSettings& page = host.page;
  page.show();
  QTest::mouseClick(page.toggle("Minimized windows"), Qt::LeftButton);
  QTest::mouseClick(page.toggle("Window actions"), Qt::LeftButton);
  // Position 2 is "Current display".
  choose(*page.scopePicker(), 2);
  EXPECT_FALSE(host.config.includeMinimized);
  EXPECT_FALSE(host.config.switcherSettings->windowActions);
  EXPECT_EQ(host.config.switcherSettings->scope, WindowScope::display);
  EXPECT_FALSE(host.config.deviceProfiles);
  // Three edits, one write each: presenting the page again after a write must not make its
  // controls write once more.
  EXPECT_EQ(host.writes, 3);
}

// A key the page handed over.
struct Key {
  // Empty for a key that is handed over by its text alone, such as a letter or the space.
  std::optional<std::uint16_t> code;
  std::uint64_t flags = 0;
  std::string text;
  friend bool operator==(const Key&, const Key&) = default;
  // GoogleTest finds this function by argument-dependent lookup and uses it to print keys in a
  // failed comparison.
  friend void PrintTo(const Key& key, std::ostream* out) {
    *out << (key.code ? std::to_string(*key.code) : "no code") << " flags " << key.flags << " \""
         << key.text << "\"";
  }
};

TEST(SwitcherSettingsTest, KeysOfTheWindowGoToTheSwitcherWhileItTakesThem) {
  std::vector<Key> handed;
  // Captured by reference, so changing it later changes the answer of the page's existing
  // callback. Like the other captured locals it is declared before the page and so outlives it.
  bool takes = true;
  int opened = 0;
  SwitcherSettings page(
      {.write = [](Configuration) {},
       .openSwitcher = [&opened] { ++opened; },
       .setUpAccessibility = [] {},
       .allowPreviews = [] {},
       .browseKey =
           [&](std::optional<std::uint16_t> code, std::uint64_t flags, const std::string& text) {
             handed.push_back({code, flags, text});
             return takes;
           }},
      nullptr);
  SwitcherPageInputs inputs;
  // With Accessibility granted and the engine running the open button is enabled, so a Space that
  // gets through to it would count as a click.
  inputs.permissions = {true, false};
  inputs.status = EngineStatus::running;
  page.present(inputs);
  QWidget other;  // another of the program's windows
  QPushButton* button = page.openSwitcherButton();
  button->setFocus();

  // Pressed as the window system reports them.
  const auto press = [](QWidget* widget, int key, Qt::KeyboardModifiers modifiers,
                        const QString& text) {
    // sendEvent delivers synchronously and passes the application's event filters, so the effect
    // is complete when press returns. The release matters too, since a push button clicks when
    // Space is released.
    QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(widget, &up);
  };
  press(button, Qt::Key_Right, Qt::NoModifier, "");
  press(button, Qt::Key_A, Qt::ShiftModifier, "A");
  press(button, Qt::Key_Shift, Qt::ShiftModifier, "");
  press(button, Qt::Key_Escape, Qt::NoModifier, "\x1b");
  press(button, Qt::Key_Backtab, Qt::ShiftModifier, "");
  press(button, Qt::Key_Space, Qt::NoModifier, " ");
  // Six presses give five entries, as Shift alone is dropped. Right, Escape and Backtab arrive
  // with a key code, and the letter and Space arrive with text only. The releases add no entries.
  EXPECT_EQ(handed, (std::vector<Key>{{124, 0, ""},
                                      {std::nullopt, EventFlag::shift, "A"},
                                      {53, 0, "\x1b"},
                                      {48, EventFlag::shift, ""},
                                      {std::nullopt, 0, " "}}))
      << "a modifier alone is no key of the switcher";
  EXPECT_EQ(opened, 0) << "a key the switcher took goes no further";
  // Sent to a separate top-level window, so the count must stay at five.
  press(&other, Qt::Key_Right, Qt::NoModifier, "");
  EXPECT_EQ(handed.size(), 5u) << "only the page's own window hands its keys over";

  takes = false;
  // The same Space as before, but now the callback declines it, so the press and release go on to
  // the button and click it once.
  press(button, Qt::Key_Space, Qt::NoModifier, " ");
  EXPECT_EQ(opened, 1) << "a key the switcher leaves reaches the page";
}

TEST(SwitcherSettingsScreenshotTest, Page) {
  for (Appearance appearance : viewtest::kAppearances) {
    // Both hosts are created anew for each appearance, so no state carries over between pictures.
    SwitcherHost host;
    viewtest::saveScreenshot(host.page, "switcher-page", appearance, kSwitcherSettingsPageWidth);

    SwitcherHost scoped;
    // The optional has to hold a value before the next two lines write through it.
    scoped.config.switcherSettings = SwitcherOptions{};
    scoped.config.switcherSettings->style = SwitcherStyle::list;
    // With the list style this hides the preview cards, and the list hides auto-size as well, so
    // this picture shows the page at its shortest set of cards.
    scoped.config.switcherSettings->fullSizePreviewEnabled = false;
    scoped.permissions = {false, false};
    scoped.status = EngineStatus::permission;
    scoped.scope = {"com.example.Editor", KeyboardKind::external};
    scoped.keycaps = KeyboardKeycaps::windows;
    // Gives the scope a modifier of its own, so the picture includes the way back to the inherited
    // one.
    scoped.config = choosingSwitchKey(scoped.config, scoped.scope, SwitchKey::command);
    // The fields above were set directly, so the page still shows the constructor's state until
    // this call.
    scoped.present();
    viewtest::saveScreenshot(scoped.page, "switcher-page-list-scoped", appearance,
                             kSwitcherSettingsPageWidth);
  }
}

}  // namespace
}  // namespace tarnwick
