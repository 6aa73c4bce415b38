// The whole program on the desktop window, as `scripts/run` makes it: the application model with
// the views' real panels, driven through the window on virtual time.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "../views/ViewTestSupport.h"
#include "app/TarnwickApp.h"
#include "desktop/DesktopScreenView.h"
#include "desktop/DesktopWindow.h"
#include "desktop/QtSimWindowPainter.h"
#include "desktop/SimApplicationIcons.h"
#include "platform/EventFlags.h"
#include "platform/qt/ScreenMapping.h"
#include "platform/runtime/ManualScheduler.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimEventTaps.h"
#include "platform/sim/SimScenario.h"
#include "platform/sim/SimScreenCapture.h"
#include "support/TemporaryFolder.h"
#include "views/app/SettingsWindow.h"
#include "views/app/TarnwickScenes.h"
#include "views/clipboard/ClipboardPickerPanel.h"
#include "views/clipboard/ClipboardPickerView.h"
#include "views/settings/ContentView.h"
#include "views/switcher/QtSwitcherPanels.h"

namespace tarnwick {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Drives the complete program against a simulated Mac and checks what reaches the simulated
// applications, the program's windows and its lifecycle. The base fixture loads kWorld, builds the
// program on that desktop and shows the desktop window; the launch fixture adds the scenes, which
// bring the settings window and the application menu. Typed chords enter through the window's
// screen view and end in the front application's received shortcuts, changed on the way while the
// engine runs. Time is virtual, so a test must advance the scheduler for timed work and settle()
// before it reads results.
constexpr std::int32_t kEditor = 10;

// The front application's pid must stay equal to kEditor, because the tests read shortcuts and
// pastes under that pid. Accessibility starts granted, so the engine already runs when a test
// begins.
constexpr const char* kWorld = R"({
  "displays": [{"id": 1, "frame": [0, 0, 1440, 900], "visibleFrame": [0, 64, 1440, 811]}],
  "applications": [
    {"pid": 10, "bundle": "com.example.editor", "name": "Editor",
     "windows": [{"number": 100, "title": "Notes", "frame": [120, 90, 640, 420]}]},
    {"pid": 20, "bundle": "com.example.viewer", "name": "Viewer",
     "windows": [{"number": 200, "title": "Photo", "frame": [700, 260, 620, 440]}]}
  ],
  "front": 10,
  "keyboards": [{"name": "USB Keyboard", "transport": "usb", "vendor": 1133}],
  "permissions": {"accessibility": true}
})";

class DesktopProgramTest : public ::testing::Test {
 protected:
  // The order matters: Qt needs its application object before any widget, and the scenario,
  // support folder and painter are in place before the program is built on them. The support
  // folder is a temporary one, which keeps a run away from the real user's files. The panel
  // factory captures this and uses the mapping when called, so the program must be gone before the
  // fixture's members are.
  DesktopProgramTest() {
    viewtest::application();
    SimScenario::load(desktop, kWorld);
    desktop.files().setApplicationSupportDirectory(folder.path() / "Application Support");
    desktop.screenCapture().setPainter(std::make_shared<QtSimWindowPainter>());
    app = std::make_unique<TarnwickApp>(
        desktop.platform(),
        AppPresenters{
            .clipboardPanel = [this] { return std::make_unique<ClipboardPickerPanel>(mapping); },
            .switcherPanels = std::make_shared<QtSwitcherPanels>(mapping, scheduler)});
    window = std::make_unique<DesktopWindow>(desktop, mapping);
    window->show();
    settle();
  }
  // Tears down from the outside in: the window first, then the program, both while the desktop and
  // mapping still exist. Objects given to deleteLater() are then flushed by hand, since no event
  // loop runs here to delete them, and the scheduler is shut down last.
  ~DesktopProgramTest() override {
    window.reset();
    app.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    scheduler.shutdown();
  }

  // Scheduler tasks can post Qt events, and handling those can queue new tasks, hence the second
  // scheduler run. This does not stand in for advance(): work due at a later virtual time still
  // needs the clock moved.
  void settle() {
    scheduler.runUntilIdle();
    QCoreApplication::processEvents();
    scheduler.runUntilIdle();
  }
  void key(QEvent::Type type, int qtKey, Qt::KeyboardModifiers modifiers = {}) {
    QKeyEvent event(type, qtKey, modifiers);
    // Sent straight to the screen view, which skips Qt's shortcut matching. Tests that need the
    // matching use QTest::keyClick instead.
    QApplication::sendEvent(window->screenView(), &event);
    settle();
  }
  // A chord typed on this machine's keyboard into the window.
  void chord(int modifierKey, Qt::KeyboardModifier modifier, int qtKey) {
    key(QEvent::KeyPress, modifierKey, modifier);
    key(QEvent::KeyPress, qtKey, modifier);
    key(QEvent::KeyRelease, qtKey, modifier);
    // Sent without modifiers, so that the modifier is up again before the next chord.
    key(QEvent::KeyRelease, modifierKey);
  }
  // Gives the key code and modifier flags of the newest shortcut the Editor received, or a pair of
  // zeros if it received none. The list is not cleared, so a chord that got lost would leave the
  // previous result standing.
  std::pair<std::uint16_t, std::uint64_t> lastShortcut() {
    const auto shortcuts = desktop.eventTaps().received(kEditor).shortcuts();
    if (shortcuts.empty()) return {0, 0};
    return {shortcuts.back().key, shortcuts.back().modifiers};
  }
  ClipboardPickerPanel* picker() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      // Hidden panels can remain among the top-level widgets, so visibility is what tells an open
      // picker from a dismissed one.
      if (auto* panel = dynamic_cast<ClipboardPickerPanel*>(widget); panel && panel->isVisible())
        return panel;
    }
    return nullptr;
  }

  test_support::TemporaryFolder folder{"desktop-program"};
  ManualScheduler scheduler;
  SimDesktop desktop{scheduler};
  ScreenMapping mapping = ScreenMapping::onPrimaryScreen(Rect{{0, 0}, {1440, 900}});
  std::unique_ptr<TarnwickApp> app;
  std::unique_ptr<DesktopWindow> window;
};

TEST_F(DesktopProgramTest, AccessibilityRevokedInTheWindowStopsTheEngineAndGrantedStartsIt) {
  chord(Qt::Key_Control, Qt::ControlModifier, Qt::Key_C);
  // With the engine running, Ctrl+C on the PC keyboard arrives as Command+C: the key code stays 8
  // and the flag changes from control to command.
  EXPECT_EQ(lastShortcut(), (std::pair<std::uint16_t, std::uint64_t>{8, EventFlag::command}));

  QTest::mouseClick(window->permissionToggle(DesktopPermission::accessibility), Qt::LeftButton);
  // Settling alone does not move the clock; the two virtual seconds give the program time to
  // notice the changed permission.
  scheduler.advance(seconds(2));
  settle();
  EXPECT_EQ(app->model().status(), EngineStatus::permission);
  chord(Qt::Key_Control, Qt::ControlModifier, Qt::Key_C);
  EXPECT_EQ(lastShortcut(), (std::pair<std::uint16_t, std::uint64_t>{8, EventFlag::control}))
      << "without the engine Ctrl+C arrives as it is";

  // The same toggle is clicked again, which grants the permission back.
  QTest::mouseClick(window->permissionToggle(DesktopPermission::accessibility), Qt::LeftButton);
  scheduler.advance(seconds(2));
  settle();
  EXPECT_EQ(app->model().status(), EngineStatus::running);
  chord(Qt::Key_Control, Qt::ControlModifier, Qt::Key_C);
  EXPECT_EQ(lastShortcut(), (std::pair<std::uint16_t, std::uint64_t>{8, EventFlag::command}));
}

TEST_F(DesktopProgramTest, APasteFromTheClipboardPickerLandsInTheWindowThatWasInFront) {
  // Starts from the program's current configuration and changes one part, so the other options
  // keep their values.
  Configuration config = app->model().config();
  ClipboardOptions clipboard = config.clipboard();
  clipboard.enabled = true;
  config.setClipboard(clipboard);
  app->model().setConfig(config);
  settle();
  desktop.pasteboard().copyText("Dear Ada,", 20);
  // Time for the clipboard history to take in the copy; the picker opened below has to offer it.
  scheduler.advance(milliseconds(500));
  settle();

  chord(Qt::Key_Meta, Qt::MetaModifier, Qt::Key_V);  // Win+V on the PC keyboard
  ClipboardPickerPanel* panel = picker();
  ASSERT_NE(panel, nullptr) << "the picker opens over the picture";
  // The mapping's real rectangle is where the simulated display lies on the actual screen, so the
  // picker must be centred within it.
  EXPECT_TRUE(QRect(mapping.real()).contains(panel->geometry().center()));
  QTest::keyClick(&panel->view()->searchField(), Qt::Key_Return, Qt::AltModifier);  // paste
  settle();

  // Checked at both ends: the simulated pasteboard's record for the Editor, and the line the
  // window draws for that same pid.
  EXPECT_EQ(desktop.pasteboard().pastedText(kEditor), "Dear Ada,");
  const auto& lines = window->screenView()->scene().received.at(kEditor);
  EXPECT_NE(std::find(lines.begin(), lines.end(), ReceivedLine{"Pasted", "Dear Ada,"}),
            lines.end());
}

TEST_F(DesktopProgramTest, AThreeMegabytePasteLeavesTheWindowAnsweringWithALineOfIt) {
  Configuration config = app->model().config();
  ClipboardOptions clipboard = config.clipboard();
  clipboard.enabled = true;
  config.setClipboard(clipboard);
  app->model().setConfig(config);
  settle();
  std::string huge;
  // Each line carries the text's size before it was added: page 0, then page 26 after a first line
  // of 26 bytes, then page 53. The lines therefore differ, and the loop ends less than one line
  // past three million bytes.
  while (huge.size() < 3'000'000)
    huge += "Quarterly figures, page " + std::to_string(huge.size()) + "\n";
  desktop.pasteboard().copyText(huge, 20);
  scheduler.advance(milliseconds(500));
  settle();

  chord(Qt::Key_Meta, Qt::MetaModifier, Qt::Key_V);
  ClipboardPickerPanel* panel = picker();
  ASSERT_NE(panel, nullptr);
  QTest::keyClick(&panel->view()->searchField(), Qt::Key_Return, Qt::AltModifier);
  settle();
  // The application gets the whole text; the shortening checked below concerns the drawn line
  // alone.
  ASSERT_EQ(desktop.pasteboard().pastedText(kEditor), huge);

  // The window still answers: it draws, and the text's window shows one cut line of it.
  EXPECT_FALSE(window->screenView()->grab().isNull());
  const auto& lines = window->screenView()->scene().received.at(kEditor);
  const auto pasted = std::find_if(lines.begin(), lines.end(),
                                   [](const ReceivedLine& line) { return line.label == "Pasted"; });
  ASSERT_NE(pasted, lines.end());
  EXPECT_LT(pasted->value.size(), 8'000u);
  // Searching backwards from position 0 makes this a starts-with test. The line break after page 0
  // must show as a visible sign, with the second line following on the same row.
  EXPECT_EQ(pasted->value.rfind("Quarterly figures, page 0 ⏎ Quarterly", 0), 0u);
  chord(Qt::Key_Control, Qt::ControlModifier, Qt::Key_C);
  EXPECT_EQ(lastShortcut(), (std::pair<std::uint16_t, std::uint64_t>{8, EventFlag::command}))
      << "keys still reach the front application";
}

// The program as main.cpp starts it: the desktop window shown, then the program's scenes launched.
class DesktopProgramLaunchTest : public DesktopProgramTest {
 protected:
  // The base fixture has already shown the desktop window, so the settings window opens over it.
  // The menu is handed over before launching finishes, and the second settle() takes up work left
  // by the first.
  void launch() {
    scenes = std::make_unique<TarnwickScenes>(app->model(), desktop.platform().lifecycle,
                                              ApplicationIcons{});
    window->setApplicationMenu(scenes->applicationMenu());
    scenes->didFinishLaunching();
    settle();
    settle();
  }
  // Leaves one text in the history, so the picker has something to show when a command is used
  // from it.
  void enableClipboard() {
    Configuration config = app->model().config();
    ClipboardOptions clipboard = config.clipboard();
    clipboard.enabled = true;
    config.setClipboard(clipboard);
    app->model().setConfig(config);
    desktop.pasteboard().copyText("Dear Ada,", 20);
    scheduler.advance(milliseconds(500));
    settle();
  }
  // Runs before the destructors, so the scenes go while the model and lifecycle they were given
  // still exist.
  void TearDown() override {
    decoys.clear();
    scenes.reset();
  }

  std::vector<std::unique_ptr<QWidget>> decoys;
  std::unique_ptr<TarnwickScenes> scenes;
};

TEST_F(DesktopProgramLaunchTest, TheSettingsWindowOpensActiveOverTheDesktopWindowEveryStart) {
  // Whatever other plain windows show, however the toolkit lists them.
  for (int i = 0; i < 24; ++i) {
    decoys.push_back(std::make_unique<QWidget>());
    decoys.back()->show();
  }
  // Activating the desktop window before launch() makes the check count: the settings window has
  // to take activation away from it.
  window->activateWindow();
  settle();
  launch();
  ASSERT_NE(scenes->settingsWindow(), nullptr);
  EXPECT_EQ(QApplication::activeWindow(), scenes->settingsWindow());
}

// The command of that title in a menu, if it has one.
QAction* command(QMenu* menu, const QString& title) {
  for (QAction* action : menu->actions()) {
    // The match is exact, so a title must use the same ellipsis character as the menu, and a
    // mnemonic ampersand in the action's text would prevent a match.
    if (action->text() == title) return action;
  }
  return nullptr;
}

// How a person reaches one of the application menu's commands, and the settings window meanwhile.
enum class SettingsWindowState { open, minimized, closed };
// The two key routes test the shortcut in a window of the program; the menu route triggers the
// action itself and checks its shortcut separately.
enum class CommandRoute { keysInThePicker, keysInTheSettingsWindow, desktopWindowMenu };

struct CommandCase {
  // Becomes the test's name suffix through caseName(), so it must be unique within its suite and
  // hold only characters GoogleTest accepts there.
  const char* name;
  SettingsWindowState state;
  CommandRoute route;
};

// The program launched, the settings window left in the case's state, and the command of the
// application menu titled `title` (Control with `key` here) used by the case's route.
class ApplicationCommandTest : public DesktopProgramLaunchTest,
                               public ::testing::WithParamInterface<CommandCase> {
 protected:
  // The settings window as it was before the command, none once closed.
  SettingsWindow* prepare() {
    launch();
    enableClipboard();
    SettingsWindow* settings = scenes->settingsWindow();
    if (!settings) return nullptr;
    if (GetParam().state == SettingsWindowState::minimized) settings->showMinimized();
    if (GetParam().state == SettingsWindowState::closed) {
      settings->close();
      // Carries out a deletion the close may have deferred, so the command meets a state with the
      // window truly gone. The pointer is dropped because it may now dangle.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      settings = nullptr;
    }
    settle();
    return settings;
  }
  // A failed ASSERT in here leaves only this helper, not the calling test, and skips the final
  // settle(); the caller's own checks still run afterwards.
  void use(const QString& title, Qt::Key key) {
    switch (GetParam().route) {
      case CommandRoute::keysInThePicker: {
        chord(Qt::Key_Meta, Qt::MetaModifier, Qt::Key_V);
        ClipboardPickerPanel* panel = picker();
        ASSERT_NE(panel, nullptr);
        // Qt matches a shortcut against the active window, so the picker has to be active before
        // its search field gets the key.
        QApplication::setActiveWindow(panel);
        QTest::keyClick(&panel->view()->searchField(), key, Qt::ControlModifier);
        break;
      }
      case CommandRoute::keysInTheSettingsWindow: {
        SettingsWindow* settings = scenes->settingsWindow();
        ASSERT_NE(settings, nullptr);
        QApplication::setActiveWindow(settings);
        QTest::keyClick(settings, key, Qt::ControlModifier);
        break;
      }
      case CommandRoute::desktopWindowMenu: {
        ASSERT_NE(window->menuBar(), nullptr);
        const QList<QAction*> menus = window->menuBar()->actions();
        // The desktop window's bar holds just the application menu, which makes index 0 below
        // certain.
        ASSERT_EQ(menus.size(), 1);
        EXPECT_EQ(menus[0]->text(), "Tarnwick");
        QAction* action = command(menus[0]->menu(), title);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->shortcut(), QKeySequence(Qt::CTRL | key));
        action->trigger();
        break;
      }
    }
    settle();
  }
};

std::string caseName(const ::testing::TestParamInfo<CommandCase>& info) { return info.param.name; }

class PreferencesFromAnyWindowTest : public ApplicationCommandTest {};

TEST_P(PreferencesFromAnyWindowTest, ShowsTheSettingsWindowOnPreferences) {
  SettingsWindow* before = prepare();
  // The page must start elsewhere, or the later checks would pass without the command doing
  // anything.
  ASSERT_NE(app->model().page(), Section::preferences);
  use("Preferences…", Qt::Key_Comma);

  SettingsWindow* shown = scenes->settingsWindow();
  ASSERT_NE(shown, nullptr);
  // Nothing can be compared when the window was closed, as the command then has to bring up a new
  // one.
  if (before) {
    EXPECT_EQ(shown, before) << "the window is reused";
  }
  EXPECT_TRUE(shown->isVisible());
  EXPECT_FALSE(shown->isMinimized());
  EXPECT_EQ(QApplication::activeWindow(), shown);
  EXPECT_EQ(app->model().page(), Section::preferences);
  // The model's page and the page on display are checked separately, since a changed model alone
  // would not show that the view followed.
  EXPECT_EQ(shown->content()->pageSection(), Section::preferences);
}

// Keys in the settings window are paired only with its open state, because a minimized or closed
// window cannot take them.
INSTANTIATE_TEST_SUITE_P(
    Routes, PreferencesFromAnyWindowTest,
    ::testing::Values(
        CommandCase{"KeysInTheSettingsWindow", SettingsWindowState::open,
                    CommandRoute::keysInTheSettingsWindow},
        CommandCase{"KeysInThePickerWithTheWindowOpen", SettingsWindowState::open,
                    CommandRoute::keysInThePicker},
        CommandCase{"KeysInThePickerWithTheWindowMinimized", SettingsWindowState::minimized,
                    CommandRoute::keysInThePicker},
        CommandCase{"KeysInThePickerWithTheWindowClosed", SettingsWindowState::closed,
                    CommandRoute::keysInThePicker},
        CommandCase{"DesktopMenuWithTheWindowMinimized", SettingsWindowState::minimized,
                    CommandRoute::desktopWindowMenu},
        CommandCase{"DesktopMenuWithTheWindowClosed", SettingsWindowState::closed,
                    CommandRoute::desktopWindowMenu}),
    caseName);

// Quitting as a person would from each of the program's windows: Command+Q (Control+Q here) in
// the settings window or the clipboard picker, or the command in the desktop window's menu bar,
// also with the settings window closed. Each asks the program to terminate, so the will-terminate
// step runs once.
class QuitFromAnyWindowTest : public ApplicationCommandTest {};

TEST_P(QuitFromAnyWindowTest, AsksTheProgramToTerminate) {
  prepare();
  int willTerminate = 0;
  // Subscribed after prepare(), so the count covers what the command causes and not the launch.
  Subscription hearing = desktop.lifecycle().onWillTerminate([&] { ++willTerminate; });
  use("Quit Tarnwick", Qt::Key_Q);
  EXPECT_TRUE(desktop.lifecycle().terminationRequested());
  EXPECT_EQ(willTerminate, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Routes, QuitFromAnyWindowTest,
    ::testing::Values(
        CommandCase{"KeysInTheSettingsWindow", SettingsWindowState::open,
                    CommandRoute::keysInTheSettingsWindow},
        CommandCase{"KeysInThePickerWithTheWindowClosed", SettingsWindowState::closed,
                    CommandRoute::keysInThePicker},
        CommandCase{"DesktopMenuWithTheWindowClosed", SettingsWindowState::closed,
                    CommandRoute::desktopWindowMenu}),
    caseName);

// Typed on the picture, Control+Q is the simulated Mac's like every other key: it quits nothing.
TEST_F(DesktopProgramLaunchTest, CommandQTypedOnTheDesktopWindowGoesToTheSimulatedMac) {
  launch();
  // Makes the desktop window's own menu shortcuts eligible. Its menu also holds Control+Q, so the
  // screen view must get the key ahead of that command.
  QApplication::setActiveWindow(window.get());
  key(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
  QTest::keyClick(window->screenView(), Qt::Key_Q, Qt::ControlModifier);
  settle();
  key(QEvent::KeyRelease, Qt::Key_Control);
  // Only the key code is compared, 12 for Q, leaving the modifiers out of this check.
  EXPECT_EQ(lastShortcut().first, 12) << "the front simulated application gets the key";
  EXPECT_FALSE(desktop.lifecycle().terminationRequested());
}

TEST_F(DesktopProgramLaunchTest, CommandCommaTypedOnTheDesktopWindowGoesToTheSimulatedMac) {
  launch();
  QApplication::setActiveWindow(window.get());
  // Through the toolkit's shortcut handling, as a person's keys come.
  key(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
  QTest::keyClick(window->screenView(), Qt::Key_Comma, Qt::ControlModifier);
  settle();
  key(QEvent::KeyRelease, Qt::Key_Control);
  EXPECT_EQ(lastShortcut().first, 43) << "the front simulated application gets the key, as it gets "
                                         "every key typed on the picture";
  // The other half of the check: the key must not also have opened Preferences through the menu
  // command with the same shortcut.
  EXPECT_NE(app->model().page(), Section::preferences);
}

}  // namespace
}  // namespace tarnwick
