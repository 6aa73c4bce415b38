// The switcher as the program shows it: the user's keys through the input engine's tap on the
// simulated desktop, and the views' real panel, which the engine's switcher is given from outside.

// Before any Qt header: Qt's `emit` macro would swallow the name of KeyAction::emit.
#include "services/input/InputEngine.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "ViewTestSupport.h"
#include "desktop/QtSimWindowPainter.h"
#include "platform/qt/ScreenMapping.h"
#include "platform/runtime/ManualScheduler.h"
#include "platform/sim/SimAccessibility.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimScenario.h"
#include "platform/sim/SimScreenCapture.h"
#include "support/KeyCodes.h"
#include "views/switcher/QtSwitcherPanels.h"
#include "views/switcher/SwitcherPanelWindow.h"
#include "views/switcher/WindowEntry.h"

namespace tarnwick {
namespace {

using std::chrono::milliseconds;

using namespace test_support::keys;

// One display; the editor in front with Notes (focused), the viewer with Photo; a PC keyboard.
constexpr const char* kWorld = R"({
  "displays": [{"id": 1, "frame": [0, 0, 1440, 900], "visibleFrame": [0, 0, 1440, 875]}],
  "applications": [
    {"pid": 10, "bundle": "com.example.editor", "name": "Editor",
     "windows": [{"number": 100, "title": "Notes", "frame": [100, 100, 600, 400]}],
     "menus": [{"title": "Window", "listsWindows": true}]},
    {"pid": 20, "bundle": "com.example.viewer", "name": "Viewer",
     "windows": [{"number": 200, "title": "Photo", "frame": [300, 300, 600, 400]}],
     "menus": [{"title": "Window", "listsWindows": true}]}
  ],
  "front": 10,
  "keyboards": [{"name": "PC Keyboard", "transport": "usb", "vendor": 1133}],
  "pointer": [720, 450],
  "permissions": {"screenRecording": true}
})";

TEST(InputEngineSwitcherPanelTest, OptionTabShowsTheRealPanelAndReleasingOptionSwitches) {
  viewtest::application();
  ManualScheduler scheduler;
  SimDesktop desktop{scheduler};
  SimScenario::load(desktop, kWorld);
  desktop.screenCapture().setPainter(std::make_shared<QtSimWindowPainter>());
  const ScreenMapping mapping = ScreenMapping::onPrimaryScreen(Rect{{0, 0}, {1440, 900}});
  InputEngine engine{desktop.platform()};
  engine.switcher().setPanels(std::make_shared<QtSwitcherPanels>(mapping, scheduler));
  engine.start();
  scheduler.runUntilIdle();
  const std::uint64_t pc = desktop.keyboards().at(0).registryID;
  SimInput& hands = desktop.input();
  const auto settle = [&] {
    scheduler.runUntilIdle();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  };

  hands.pressKey(pc, kLeftOption);
  hands.pressKey(pc, kTab);
  hands.releaseKey(pc, kTab);
  scheduler.advance(milliseconds(85));
  settle();
  auto* panel = dynamic_cast<SwitcherPanelWindow*>(engine.switcher().panel());
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->window().isVisible());
  std::vector<std::string> titles;
  std::string selected;
  for (WindowEntry* card : panel->content()->cards()) {
    titles.push_back(card->window().windowTitle);
    if (card->isSelectedCard()) selected = card->window().windowTitle;
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"Notes", "Photo"}));
  EXPECT_EQ(selected, "Photo");

  hands.releaseKey(pc, kLeftOption);
  settle();
  EXPECT_FALSE(panel->window().isVisible());
  scheduler.advance(milliseconds(300));
  settle();
  EXPECT_EQ(desktop.frontApplication(), 20);
  EXPECT_TRUE(desktop.eventTaps().received(10).keyDowns.empty()) << "Tab stayed with the switcher";
  engine.stop();
  settle();
}

}  // namespace
}  // namespace tarnwick
