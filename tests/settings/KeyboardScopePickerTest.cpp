// The keyboard-scope picker on a live model: its application menu follows the running, excluded,
// configured and chosen applications; its entries and segments set the scope the pages edit.

#include "views/editors/KeyboardScopePicker.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <random>

#include <QAction>
#include <QLabel>
#include <QMenu>

#include "platform/sim/SimApplicationBundles.h"
#include "settings/SettingsWorld.h"
#include "views/kit/PushButton.h"
#include "views/kit/SegmentedControl.h"

namespace tarnwick {
namespace {

struct ShownPicker {
  explicit ShownPicker(SettingsWorld& world) : world(world), picker(world.model()) {
    picker.resize(706, 200);
    picker.show();
    world.settle();
  }
  // The menu's entries as it opens.
  QStringList entries() {
    QMenu* menu = picker.applicationMenu()->menu();
    Q_EMIT menu->aboutToShow();
    QStringList texts;
    for (QAction* action : menu->actions()) texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
  }
  void choose(const QString& entry) {
    entries();
    for (QAction* action : picker.applicationMenu()->menu()->actions()) {
      if (action->text() == entry) action->trigger();
    }
    world.settle();
  }
  SettingsWorld& world;
  KeyboardScopePicker picker;
};

TEST(KeyboardScopePickerTest, TheMenuListsTheApplicationsThatMatterOnceByName) {
  SettingsWorld world;
  Configuration config = world.model().config();
  AppKeyboardProfile profile;
  profile.switchKey = SwitchKey::command;
  config.setAppProfile("com.example.uninstalled", profile);
  config.setAppProfile("com.apple.Safari", profile);
  world.model().setConfig(config);
  ShownPicker shown(world);
  // Running regular applications, Terminal (excluded and installed; iTerm2 is not installed) and
  // the applications with a profile; the accessory application never.
  EXPECT_EQ(shown.entries(), (QStringList{"All apps", "-", "com.example.uninstalled", "Finder", "Notes", "Safari",
                                          "Terminal", "-", "Choose application…"}));
  EXPECT_EQ(shown.picker.applicationMenu()->text(), "All apps");
  EXPECT_EQ(shown.picker.applicationMenu()->accessibleName(), "Applies to");

  shown.choose("Notes");
  EXPECT_EQ(world.model().keyboardAppID(), "com.apple.Notes");
  EXPECT_EQ(shown.picker.applicationMenu()->text(), "Notes");
  EXPECT_EQ(QAccessible::queryAccessibleInterface(shown.picker.applicationMenu())
                ->text(QAccessible::Value),
            "Notes");
  shown.choose("All apps");
  EXPECT_EQ(world.model().keyboardAppID(), std::nullopt);
}

TEST(KeyboardScopePickerTest, ChooseApplicationListsTheChoiceAndACancelChangesNothing) {
  SettingsWorld world;
  ShownPicker shown(world);
  world.desktop().applicationChooser().answerNext("/Applications/Calendar.app");
  shown.choose("Choose application…");
  EXPECT_EQ(world.model().keyboardAppID(), "com.apple.iCal");
  EXPECT_TRUE(shown.entries().contains("Calendar"));  // not running, no profile: still listed
  shown.choose("Choose application…");                // cancelled
  EXPECT_EQ(world.model().keyboardAppID(), "com.apple.iCal");
}

TEST(KeyboardScopePickerTest, LaunchingAndQuittingApplicationsUpdateTheMenu) {
  SettingsWorld world;
  ShownPicker shown(world);
  world.desktop().addApplication({.pid = 880, .bundleIdentifier = "com.example.app10", .name = "App 10"});
  world.desktop().addApplication({.pid = 881, .bundleIdentifier = "com.example.app2", .name = "App 2"});
  world.settle();
  QStringList entries = shown.entries();
  EXPECT_LT(entries.indexOf("App 2"), entries.indexOf("App 10"));
  world.desktop().terminateApplication(881);
  world.settle();
  EXPECT_FALSE(shown.entries().contains("App 2"));
  // Once hidden, the picker stops listening.
  shown.picker.hide();
  world.desktop().terminateApplication(880);
  world.settle();
  EXPECT_EQ(shown.picker.runningIDs().size(), 5u);  // App 10 still heard as running
}

// Nothing is kept of a name: the title is the chosen application's name as the system gives it
// now, the running application's own name while it runs.
TEST(KeyboardScopePickerTest, TheTitleFollowsTheChosenApplicationAsItLaunchesAndQuits) {
  SettingsWorld world;
  ShownPicker shown(world);
  world.desktop().applicationChooser().answerNext("/Applications/Calendar.app");
  shown.choose("Choose application…");
  const auto title = [&] {
    const QString text = shown.picker.applicationMenu()->text();
    EXPECT_EQ(QAccessible::queryAccessibleInterface(shown.picker.applicationMenu())
                  ->text(QAccessible::Value),
              text);
    return text;
  };
  EXPECT_EQ(title(), "Calendar");

  world.desktop().addApplication({.pid = 890, .bundleIdentifier = "com.apple.iCal", .name = "Kalender"});
  world.settle();
  EXPECT_EQ(title(), "Kalender");
  EXPECT_TRUE(shown.entries().contains("Kalender"));
  world.desktop().terminateApplication(890);
  world.settle();
  EXPECT_EQ(title(), "Calendar");
}

// The rule behind the title: after any launch, quit or choice, the title is the chosen
// application's name as the system gives it at that moment. Random sequences, fixed seed.
TEST(KeyboardScopePickerTest, TheTitleIsAlwaysTheNameTheSystemGivesNow) {
  SettingsWorld world;
  ShownPicker shown(world);
  const std::vector<std::string> bundles{"com.apple.iCal", "com.apple.Notes", "com.example.tool",
                                         "com.example.gone"};
  const std::vector<std::string> names{"Kalender", "Calendar", "Notizen", "Tool", ""};
  std::mt19937 random(41);
  const auto pick = [&random](std::size_t count) {
    return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
  };
  std::vector<std::int32_t> launched;
  std::int32_t nextPid = 2000;
  for (int step = 0; step < 300; ++step) {
    switch (pick(3)) {
      case 0: {  // an application launches, under any name or none
        const std::string& name = names[pick(names.size())];
        world.desktop().addApplication(
            {.pid = nextPid, .bundleIdentifier = bundles[pick(bundles.size())], .name = name});
        launched.push_back(nextPid++);
        break;
      }
      case 1:  // one of them quits
        if (!launched.empty()) {
          const std::size_t which = pick(launched.size());
          world.desktop().terminateApplication(launched[which]);
          launched.erase(launched.begin() + static_cast<std::ptrdiff_t>(which));
        }
        break;
      default: {  // the person chooses another application, or all of them
        const std::size_t which = pick(bundles.size() + 1);
        world.model().setKeyboardAppID(which < bundles.size() ? std::optional(bundles[which])
                                                              : std::nullopt);
        break;
      }
    }
    world.settle();
    const std::optional<std::string> chosen = world.model().keyboardAppID();
    const QString expected =
        chosen ? QString::fromStdString(KeyboardScopePicker::name(world.model(), *chosen))
               : QStringLiteral("All apps");
    ASSERT_EQ(shown.picker.applicationMenu()->text(), expected) << "step " << step;
  }
}

TEST(KeyboardScopePickerTest, SegmentsSetTheKeyboardAndTheLineExplainsDetection) {
  SettingsWorld world;
  ShownPicker shown(world);
  SegmentedControl* keyboards = shown.picker.keyboardControl();
  EXPECT_EQ(keyboards->accessibleName(), "Edit mappings for");
  EXPECT_EQ(keyboards->selected(), 0);
  EXPECT_EQ(shown.picker.detectionLine()->text(),
            "Type on a keyboard to edit its profile automatically. Currently editing All keyboards.");
  keyboards->segment(3)->click();
  world.settle();
  EXPECT_EQ(world.model().keyboardTarget(), KeyboardEditorTarget::keyboard(KeyboardKind::external));
  EXPECT_EQ(keyboards->selected(), 3);
  EXPECT_EQ(shown.picker.detectionLine()->text(),
            "Tarnwick automatically applies the profile for the keyboard you type on.");
  EXPECT_EQ(KeyboardScopePicker::caption(world.model(), {"com.apple.Notes", KeyboardKind::external}),
            "Applies to Notes · External keyboards");
}

}  // namespace
}  // namespace tarnwick
