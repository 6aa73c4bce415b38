// The program's entry on a live model: the settings window with its preferences command, the
// window closed and brought back, and the menu-bar menu's items.

#include <gtest/gtest.h>

#include <functional>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include "app/ConfigurationStore.h"
#include "platform/sim/SimLifecycle.h"
#include "settings/SettingsWorld.h"
#include "views/app/MenuBarMenu.h"
#include "views/app/SettingsWindow.h"
#include "views/app/TarnwickScenes.h"
#include "views/settings/ContentView.h"

namespace tarnwick {
namespace {

// The settings windows that are open now.
int openSettingsWindows() {
  int count = 0;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (dynamic_cast<SettingsWindow*>(window) && window->isVisible()) ++count;
  }
  return count;
}

class AppEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scenes = std::make_unique<TarnwickScenes>(world.model(), world.desktop().lifecycle(),
                                              ApplicationIcons{});
    scenes->didFinishLaunching();
    world.settle();
  }
  void TearDown() override { scenes.reset(); }

  // The model's panels, keeping a handle on the clipboard picker's once the picker makes it.
  AppPresenters presenters() {
    AppPresenters made;
    made.clipboardPanel = [this] {
      auto panel = AppPresenters::makeHeadlessClipboardPanel();
      pickerPanel = panel.get();
      return panel;
    };
    return made;
  }

  ClipboardPanel* pickerPanel = nullptr;
  SettingsWorld world{{.accessibility = true, .screenRecording = true}, nullptr, presenters()};
  std::unique_ptr<TarnwickScenes> scenes;
};

TEST_F(AppEntryTest, LaunchingOpensTheSettingsWindow) {
  SettingsWindow* window = scenes->settingsWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), "Tarnwick");
  EXPECT_EQ(window->objectName(), "workspace");
  EXPECT_EQ(window->size(), QSize(966, 696));
  EXPECT_EQ(window->minimumSize(), QSize(815, 595));
  EXPECT_FALSE(QApplication::quitOnLastWindowClosed());
}

TEST_F(AppEntryTest, CommandCommaOpensPreferences) {
  SettingsWindow* window = scenes->settingsWindow();
  ASSERT_NE(window, nullptr);
  QApplication::setActiveWindow(window);
  EXPECT_EQ(world.model().page(), Section::overview);
  QTest::keyClick(window, Qt::Key_Comma, Qt::ControlModifier);
  world.settle();
  EXPECT_EQ(world.model().page(), Section::preferences);
  EXPECT_EQ(window->content()->pageSection(), Section::preferences);
  EXPECT_EQ(openSettingsWindows(), 1);
}

TEST_F(AppEntryTest, ClosingTheWindowLeavesTheProgramRunningAndOpenBringsItBack) {
  world.model().setPage(Section::snapping);
  scenes->settingsWindow()->close();
  world.settle();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(openSettingsWindows(), 0);
  EXPECT_FALSE(world.desktop().lifecycle().terminationRequested());

  scenes->menuBarMenu().openItem()->trigger();
  world.settle();
  EXPECT_EQ(openSettingsWindows(), 1);
  EXPECT_EQ(world.model().page(), Section::snapping);  // "Open Tarnwick" keeps the page
  EXPECT_EQ(scenes->settingsWindow()->content()->pageSection(), Section::snapping);

  // Opening again reuses the window.
  scenes->menuBarMenu().openItem()->trigger();
  EXPECT_EQ(openSettingsWindows(), 1);
}

TEST_F(AppEntryTest, PreferencesBringsAMinimizedWindowBackOnPreferences) {
  SettingsWindow* window = scenes->settingsWindow();
  window->showMinimized();
  world.settle();
  scenes->openWorkspace(true);
  world.settle();
  EXPECT_EQ(scenes->settingsWindow(), window);
  EXPECT_FALSE(window->isMinimized());
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->content()->pageSection(), Section::preferences);
}

TEST_F(AppEntryTest, MenuBarMenuItemsDoWhatTheySay) {
  MenuBarMenu& menu = scenes->menuBarMenu();
  const QList<QAction*> items = menu.menu()->actions();
  ASSERT_EQ(items.size(), 7);
  EXPECT_EQ(items[0], menu.statusItem());
  EXPECT_FALSE(menu.statusItem()->isEnabled());
  EXPECT_EQ(menu.statusItem()->text(), QString::fromStdString(std::string(rawValue(world.model().status()))));
  EXPECT_TRUE(items[1]->isSeparator());
  EXPECT_EQ(items[2]->text(), "Clipboard history…");
  EXPECT_EQ(items[3]->text(), "Pause behaviors");
  EXPECT_EQ(items[4]->text(), "Open Tarnwick");
  EXPECT_TRUE(items[5]->isSeparator());
  EXPECT_EQ(items[6]->text(), "Quit Tarnwick");
  EXPECT_EQ(menu.title(), "Tarnwick");

  menu.clipboardItem()->trigger();
  world.settle();
  ASSERT_NE(pickerPanel, nullptr);
  EXPECT_TRUE(pickerPanel->isVisible()) << "the clipboard picker shows";
  menu.clipboardItem()->trigger();
  world.settle();
  EXPECT_FALSE(pickerPanel->isVisible()) << "and goes when asked again";

  // A host handed only the QMenu (the desktop window's status item) reads the face from it and
  // hears of every change through the menu's own action.
  EXPECT_EQ(menu.menu()->title(), "Tarnwick");
  EXPECT_EQ(menu.menu()->icon().pixmap(30).toImage(), menu.icon().pixmap(30).toImage());
  QSignalSpy hostHears(menu.menu()->menuAction(), &QAction::changed);

  int faceChanges = 0;
  Subscription watching = menu.onFaceChanged([&] { ++faceChanges; });
  const QImage keyboard = menu.icon().pixmap(30).toImage();
  menu.pauseItem()->trigger();
  world.settle();
  EXPECT_TRUE(world.model().config().paused);
  EXPECT_EQ(menu.pauseItem()->text(), "Resume behaviors");
  EXPECT_EQ(menu.statusItem()->text(), "Engine paused");
  EXPECT_GT(faceChanges, 0);
  EXPECT_NE(menu.icon().pixmap(30).toImage(), keyboard);  // the pause symbol now
  EXPECT_GT(hostHears.count(), 0);
  EXPECT_EQ(menu.menu()->icon().pixmap(30).toImage(), menu.icon().pixmap(30).toImage());
  // The paused configuration is stored.
  EXPECT_TRUE(ConfigurationStore(world.desktop().defaults()).load().paused);
  menu.pauseItem()->trigger();
  world.settle();
  EXPECT_FALSE(world.model().config().paused);
  EXPECT_EQ(menu.pauseItem()->text(), "Pause behaviors");

  menu.quitItem()->trigger();
  EXPECT_TRUE(world.desktop().lifecycle().terminationRequested());
}

// Quitting from the application menu is the menu-bar menu's "Quit Tarnwick": the program is
// asked to terminate, and the will-terminate step (the pointer given back, the settings written)
// runs once, by its command and by its shortcut.
// The application menu's command of that title, if it has one.
QAction* applicationCommand(TarnwickScenes& scenes, const QString& title) {
  for (QAction* action : scenes.applicationMenu()->actions()) {
    if (action->text() == title) return action;
  }
  return nullptr;
}

TEST(AppEntryQuitTest, TheApplicationMenuQuitsThroughTheWillTerminateStep) {
  struct Route {
    const char* name;
    std::function<void(TarnwickScenes&)> quit;
  };
  const Route routes[] = {
      {"its command",
       [](TarnwickScenes& scenes) {
         if (QAction* quit = applicationCommand(scenes, "Quit Tarnwick")) quit->trigger();
       }},
      {"its shortcut in the settings window",
       [](TarnwickScenes& scenes) {
         QApplication::setActiveWindow(scenes.settingsWindow());
         QTest::keyClick(scenes.settingsWindow(), Qt::Key_Q, Qt::ControlModifier);
       }},
  };
  for (const Route& route : routes) {
    SCOPED_TRACE(route.name);
    SettingsWorld world;
    TarnwickScenes scenes(world.model(), world.desktop().lifecycle(), ApplicationIcons{});
    scenes.didFinishLaunching();
    world.settle();
    int willTerminate = 0;
    Subscription hearing = world.desktop().lifecycle().onWillTerminate([&] { ++willTerminate; });
    route.quit(scenes);
    world.settle();
    EXPECT_TRUE(world.desktop().lifecycle().terminationRequested());
    EXPECT_EQ(willTerminate, 1);

    QStringList commands;
    for (QAction* action : scenes.applicationMenu()->actions())
      commands << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(commands, (QStringList{"Preferences…", "-", "Quit Tarnwick"}));
    if (QAction* quit = applicationCommand(scenes, "Quit Tarnwick")) {
      EXPECT_EQ(quit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
      EXPECT_EQ(quit->menuRole(), QAction::QuitRole);
    }
  }
}

// Each new icon makes the hosts draw the status item again; a slider's steps change nothing the
// menu shows.
TEST_F(AppEntryTest, MenuBarMenuFaceIsSetAgainOnlyWhenWhatItShowsChanges) {
  MenuBarMenu& menu = scenes->menuBarMenu();
  QSignalSpy hostHears(menu.menu()->menuAction(), &QAction::changed);
  int faceChanges = 0;
  Subscription watching = menu.onFaceChanged([&] { ++faceChanges; });

  for (double speed : {0.75, 1.25, 2.5}) {
    Configuration config = world.model().config();
    MouseOptions mouse = config.mouse();
    mouse.trackingSpeed = speed;
    config.setMouse(mouse);
    world.model().setConfig(config);
    world.settle();
  }
  EXPECT_EQ(hostHears.count(), 0);
  EXPECT_EQ(faceChanges, 0);

  menu.pauseItem()->trigger();
  world.settle();
  EXPECT_GT(faceChanges, 0);
  EXPECT_GT(hostHears.count(), 0);
}

}  // namespace
}  // namespace tarnwick
