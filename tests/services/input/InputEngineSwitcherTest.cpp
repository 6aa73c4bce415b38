// The window switcher driven by the live event stream on the simulated desktop: the user's hands
// on a PC keyboard, the engine's taps, the switcher with test panels, and what the applications
// received and which one ends in front.

#include <gtest/gtest.h>

#include <sstream>

#include "platform/EventFlags.h"
#include "platform/runtime/ManualScheduler.h"
#include "platform/sim/SimAccessibility.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimScenario.h"
#include "platform/sim/SimWindowServer.h"
#include "platform/sim/SimWorkspace.h"
#include "services/input/InputEngine.h"
#include "support/FakeSwitcherPanels.h"
#include "support/KeyCodes.h"

namespace tarnwick {
namespace {

using std::chrono::milliseconds;

constexpr std::int32_t kInputEngineSwitcherEditor = 10, kInputEngineSwitcherViewer = 20,
                       kInputEngineSwitcherMail = 40;
using namespace test_support::keys;

// One display (1440 by 900, 875 usable). The editor in front with Notes (focused) and Draft, a
// viewer with Photo, mail with Inbox; every application lists its windows in a Window menu. A PC
// keyboard on USB.
constexpr const char* kInputEngineSwitcherWorld = R"({
  "displays": [{"id": 1, "frame": [0, 0, 1440, 900], "visibleFrame": [0, 0, 1440, 875],
                "spaces": [{"id": 11}, {"id": 12}]}],
  "applications": [
    {"pid": 10, "bundle": "com.example.editor", "name": "Editor",
     "windows": [
       {"number": 100, "title": "Notes", "frame": [100, 100, 600, 400]},
       {"number": 101, "title": "Draft", "frame": [150, 150, 600, 400]}
     ],
     "menus": [{"title": "Window", "listsWindows": true}]},
    {"pid": 20, "bundle": "com.example.viewer", "name": "Viewer",
     "windows": [{"number": 200, "title": "Photo", "frame": [300, 300, 600, 400]}],
     "menus": [{"title": "Window", "listsWindows": true}]},
    {"pid": 40, "bundle": "com.example.mail", "name": "Mail",
     "windows": [{"number": 400, "title": "Inbox", "frame": [400, 100, 700, 500]}],
     "menus": [{"title": "Window", "listsWindows": true}]}
  ],
  "front": 10,
  "keyboards": [{"name": "PC Keyboard", "transport": "usb", "vendor": 1133}],
  "mice": [{"name": "Mouse", "transport": "usb"}],
  "pointer": [720, 450],
  "permissions": {"screenRecording": true}
})";

class InputEngineSwitcherTest : public ::testing::Test {
 protected:
  InputEngineSwitcherTest() {
    SimScenario::load(desktop, kInputEngineSwitcherWorld);
    pc = desktop.keyboards().at(0).registryID;
    engine.switcher().setPanels(panels);
    engine.start();
    scheduler.runUntilIdle();
  }

  // Holds Option and presses Tab (with Shift for `reverse`), then lets the switcher show itself.
  void openWithOptionTab(bool reverse = false) {
    input.pressKey(pc, kLeftOption);
    if (reverse) input.pressKey(pc, kLeftShift);
    tap();
    if (reverse) input.releaseKey(pc, kLeftShift);
    scheduler.advance(milliseconds(85));
    scheduler.runUntilIdle();
  }
  void tap(std::uint16_t key = kTab) {
    input.pressKey(pc, key);
    input.releaseKey(pc, key);
    scheduler.runUntilIdle();
  }
  // Lets go of Option, then lets the activation run its course.
  void releaseOption() {
    input.releaseKey(pc, kLeftOption);
    scheduler.runUntilIdle();
    scheduler.advance(milliseconds(300));
    scheduler.runUntilIdle();
  }

  SwitcherSession* session() { return engine.switcher().session(); }
  std::string selectedTitle() {
    const SwitchWindow* selected = session() ? session()->selected() : nullptr;
    return selected ? selected->windowTitle : "(none)";
  }
  test_support::FakeSwitcherPanel* panel() const { return panels->switcherPanel; }
  bool panelVisible() const { return panel() && panel()->isVisible(); }
  // The key codes an application got pressed, modifiers aside.
  std::vector<std::uint16_t> keysPressed(std::int32_t pid) {
    std::vector<std::uint16_t> keys;
    for (const auto& stroke : desktop.eventTaps().received(pid).keyDowns)
      keys.push_back(stroke.key);
    return keys;
  }
  // Every application's input together is whole: no key down without its key up, nothing held.
  void expectStreamWhole() {
    const SimReceivedInput all = desktop.eventTaps().received(std::nullopt);
    EXPECT_TRUE(all.faults.empty()) << (all.faults.empty() ? "" : all.faults.front());
    EXPECT_TRUE(all.keysDown.empty());
    EXPECT_EQ(all.modifierFlags, 0u);
    EXPECT_EQ(engine.heldKeyCount(), 0u);
    EXPECT_FALSE(engine.holdsModifiers());
  }
  std::optional<Rect> frame(std::int32_t pid, const std::string& title) {
    const auto app = desktop.application(pid);
    if (!app) return std::nullopt;
    for (const SimWindow& window : app->windows) {
      if (window.title == title) return window.frame;
    }
    return std::nullopt;
  }
  static std::string describe(const std::optional<Rect>& rect) {
    if (!rect) return "nowhere";
    std::ostringstream text;
    text << rect->origin.x << ", " << rect->origin.y << " " << rect->size.width << " by "
         << rect->size.height;
    return text.str();
  }
  std::uint32_t keyWindow(std::int32_t pid) {
    return desktop.accessibility().focusedWindow(pid).value_or(0);
  }

  ManualScheduler scheduler;
  SimDesktop desktop{scheduler};
  SimInput& input = desktop.input();
  std::uint64_t pc = 0;
  std::shared_ptr<test_support::FakeSwitcherPanels> panels =
      std::make_shared<test_support::FakeSwitcherPanels>();
  InputEngine engine{desktop.platform()};
};

TEST_F(InputEngineSwitcherTest, OptionTabOpensTabStepsAndReleasingOptionBringsTheChoiceForward) {
  openWithOptionTab();
  ASSERT_NE(session(), nullptr);
  EXPECT_TRUE(panelVisible()) << "shown 85 ms after opening";
  EXPECT_EQ(selectedTitle(), "Draft") << "the window behind the focused one";
  tap();
  EXPECT_EQ(selectedTitle(), "Photo");
  tap();
  EXPECT_EQ(selectedTitle(), "Inbox");
  input.pressKey(pc, kLeftShift);
  tap();  // Shift+Tab goes back
  input.releaseKey(pc, kLeftShift);
  EXPECT_EQ(selectedTitle(), "Photo");

  releaseOption();
  EXPECT_EQ(session(), nullptr);
  EXPECT_FALSE(panelVisible());
  EXPECT_EQ(desktop.frontApplication(), kInputEngineSwitcherViewer);
  EXPECT_EQ(keyWindow(kInputEngineSwitcherViewer), 200u);
  EXPECT_EQ(desktop.workspace().beeps(), 0);
  // Tab never reached an application; Option and Shift did, as modifiers.
  EXPECT_TRUE(keysPressed(kInputEngineSwitcherEditor).empty());
  EXPECT_TRUE(keysPressed(kInputEngineSwitcherViewer).empty());
  expectStreamWhole();
}

TEST_F(InputEngineSwitcherTest, AQuickOptionTabSwitchesWithoutShowingThePanel) {
  input.pressKey(pc, kLeftOption);
  tap();
  releaseOption();
  EXPECT_EQ(panels->switcherPanelsMade, 0) << "released before the presentation was due";
  EXPECT_EQ(desktop.frontApplication(), kInputEngineSwitcherEditor);
  EXPECT_EQ(keyWindow(kInputEngineSwitcherEditor), 101u)
      << "Draft, the window behind the focused one";
  expectStreamWhole();
}

TEST_F(InputEngineSwitcherTest, KeysOfTheOpenSwitcherActOnItAndNeverReachTheApplication) {
  // Escape closes without switching; Return chooses at once; a letter searches.
  openWithOptionTab();
  tap(kEscape);
  EXPECT_EQ(session(), nullptr);
  EXPECT_FALSE(panelVisible());
  releaseOption();
  EXPECT_EQ(desktop.frontApplication(), kInputEngineSwitcherEditor);
  EXPECT_EQ(keyWindow(kInputEngineSwitcherEditor), 100u);

  openWithOptionTab();
  tap(kN);  // "n": Notes and Inbox match, Notes first
  EXPECT_EQ(session()->query, "n");
  tap(kTab);
  EXPECT_EQ(selectedTitle(), "Inbox");
  tap(kReturn);
  EXPECT_EQ(session(), nullptr);
  releaseOption();
  EXPECT_EQ(desktop.frontApplication(), kInputEngineSwitcherMail);

  for (std::int32_t pid :
       {kInputEngineSwitcherEditor, kInputEngineSwitcherViewer, kInputEngineSwitcherMail})
    EXPECT_TRUE(keysPressed(pid).empty()) << pid;
  expectStreamWhole();
}

TEST_F(InputEngineSwitcherTest, AKeyWithAModifierOutsideTheTriggerClosesTheSwitcherAndPasses) {
  openWithOptionTab();
  input.pressKey(pc, kLeftControl);
  tap(kN);
  input.releaseKey(pc, kLeftControl);
  EXPECT_EQ(session(), nullptr);
  releaseOption();
  EXPECT_EQ(desktop.frontApplication(), kInputEngineSwitcherEditor);
  // Control+Option+N is an ordinary shortcut of the editor (the PC preset turns Control to
  // Command).
  const auto shortcuts = desktop.eventTaps().received(kInputEngineSwitcherEditor).shortcuts();
  ASSERT_EQ(shortcuts.size(), 1u);
  EXPECT_EQ(shortcuts[0].key, kN);
  expectStreamWhole();
}

TEST_F(InputEngineSwitcherTest, AClickOutsideThePanelClosesItAndAClickOnItDoesNot) {
  openWithOptionTab();
  ASSERT_TRUE(panelVisible());
  // The panel's frame is in bottom-left coordinates; the pointer moves in top-left ones.
  const Rect frame = panel()->frame();
  const Point inside{frame.midX(), 900 - frame.midY()};
  input.moveTo(inside);
  input.click(0);
  EXPECT_NE(session(), nullptr) << "a click on the panel keeps it";
  // A card's menu near the top of the screen counts as the panel too.
  panel()->ownedWindows.push_back(Rect{{100, 800}, {50, 50}});
  input.moveTo({120, 70});
  input.click(0);
  EXPECT_NE(session(), nullptr) << "a click on the panel's menu keeps it";

  input.moveTo({5, 5});
  input.click(0);
  EXPECT_EQ(session(), nullptr);
  EXPECT_FALSE(panelVisible());
  releaseOption();
  EXPECT_EQ(desktop.frontApplication(), kInputEngineSwitcherEditor) << "closing chose nothing";
  EXPECT_EQ(desktop.eventTaps().received(kInputEngineSwitcherEditor).clicks.size(), 3u)
      << "every click passed";
  expectStreamWhole();
}

TEST_F(InputEngineSwitcherTest, BrowsingOpensAtOnceAndLettingGoOfOptionKeepsItOpen) {
  engine.browseWindows();
  scheduler.runUntilIdle();
  ASSERT_NE(session(), nullptr);
  EXPECT_TRUE(session()->browse);
  EXPECT_TRUE(panelVisible());
  input.pressKey(pc, kLeftOption);
  input.releaseKey(pc, kLeftOption);
  scheduler.runUntilIdle();
  EXPECT_NE(session(), nullptr) << "no release commits a browsing switcher";
  tap(kEscape);
  EXPECT_EQ(session(), nullptr);

  // Paused, off, or without a running tap: nothing opens.
  Configuration paused;
  paused.paused = true;
  Configuration off;
  off.switcherOn = false;
  for (const Configuration& config : {paused, off}) {
    engine.setConfig(config);
    engine.browseWindows();
    EXPECT_EQ(session(), nullptr);
  }
  engine.setConfig(Configuration{});
  engine.stop();
  engine.browseWindows();
  EXPECT_EQ(session(), nullptr);
}

TEST_F(InputEngineSwitcherTest, KeysOfTheProgramsOwnWindowsBrowseTheSwitcherItOpened) {
  EXPECT_FALSE(engine.browseKey(kRight, 0, "")) << "no switcher open: the window keeps its key";
  engine.browseWindows();
  scheduler.runUntilIdle();
  ASSERT_NE(session(), nullptr);
  const std::string first = selectedTitle();

  EXPECT_TRUE(engine.browseKey(kRight, 0, ""));
  scheduler.runUntilIdle();
  EXPECT_NE(selectedTitle(), first) << "an arrow steps";
  EXPECT_TRUE(engine.browseKey(std::nullopt, EventFlag::shift, "P"));
  EXPECT_TRUE(engine.browseKey(std::nullopt, 0, "ho"));
  scheduler.runUntilIdle();
  EXPECT_EQ(session()->query, "Pho") << "typing searches";
  EXPECT_EQ(selectedTitle(), "Photo");
  EXPECT_TRUE(engine.browseKey(std::nullopt, 0, "\x01"))
      << "a control character is taken, types nothing";
  EXPECT_EQ(session()->query, "Pho");

  EXPECT_TRUE(engine.browseKey(kEscape, 0, "\x1b"));
  EXPECT_EQ(session(), nullptr) << "Escape closes it";

  engine.browseWindows();
  scheduler.runUntilIdle();
  EXPECT_FALSE(engine.browseKey(kN, EventFlag::command, "n")) << "a shortcut stays the window's";
  EXPECT_EQ(session(), nullptr) << "and closes the switcher, as the tap would";

  engine.browseWindows();
  scheduler.runUntilIdle();
  EXPECT_TRUE(engine.browseKey(kReturn, 0, "\r"));
  scheduler.advance(std::chrono::milliseconds(500));
  EXPECT_EQ(session(), nullptr) << "Return switches";
  EXPECT_EQ(desktop.workspace().beeps(), 0);

  openWithOptionTab();
  EXPECT_FALSE(engine.browseKey(kRight, 0, "")) << "only a browsing switcher takes a window's keys";
  releaseOption();
}

TEST_F(InputEngineSwitcherTest, TheSwitcherClosesWhenItsKeyboardGoesOrTheSwitchKeyChanges) {
  openWithOptionTab();
  Configuration mouseChanged;
  MouseOptions mouse;
  mouse.enabled = true;
  mouseChanged.setMouse(mouse);
  engine.setConfig(mouseChanged);
  EXPECT_NE(session(), nullptr) << "an unrelated setting keeps it open";
  Configuration controlTab = mouseChanged;
  controlTab.switchKey = SwitchKey::control;
  engine.setConfig(controlTab);
  EXPECT_EQ(session(), nullptr);
  input.releaseKey(pc, kLeftOption);
  engine.setConfig(Configuration{});

  openWithOptionTab();
  desktop.removeKeyboard(pc);
  scheduler.runUntilIdle();
  EXPECT_EQ(session(), nullptr);
  EXPECT_EQ(desktop.frontApplication(), kInputEngineSwitcherEditor);
  expectStreamWhole();
}

// The system has brought the viewer forward (as a switch's activation does, on its own thread),
// and the notice of it still waits on the main queue when the user's next shortcut arrives: what
// that shortcut does to "the front window" is done to the viewer's.
TEST_F(InputEngineSwitcherTest, ShortcutsRightAfterASwitchActOnTheApplicationNowInFront) {
  desktop.setFrontApplication(kInputEngineSwitcherViewer);
  input.typeShortcut(pc, kLeft, {kLeftCommand});  // Win+Left: snap left
  scheduler.runUntilIdle();
  EXPECT_EQ(describe(frame(kInputEngineSwitcherViewer, "Photo")), "0, 25 720 by 875");
  EXPECT_EQ(describe(frame(kInputEngineSwitcherEditor, "Notes")), "100, 100 600 by 400");

  // A switcher that lists the front application's windows lists the mail's.
  Configuration config;
  SwitcherOptions ownWindows;
  ownWindows.scope = WindowScope::application;
  config.switcherSettings = ownWindows;
  engine.setConfig(config);
  desktop.setFrontApplication(kInputEngineSwitcherMail);
  openWithOptionTab();
  ASSERT_NE(session(), nullptr);
  std::vector<std::string> listed;
  for (const SwitchWindow& window : session()->matches) listed.push_back(window.windowTitle);
  EXPECT_EQ(listed, std::vector<std::string>{"Inbox"});
  input.releaseKey(pc, kLeftOption);
  scheduler.runUntilIdle();
  expectStreamWhole();
}

TEST_F(InputEngineSwitcherTest, FocusTrackingFollowsTheTapAndTheConfiguration) {
  WindowSwitcher& switcher = engine.switcher();
  EXPECT_TRUE(switcher.inventory().isMonitoring());
  EXPECT_TRUE(switcher.previews().remembersWindows());

  // Another Space shown: the window list is scanned again.
  const int scans = desktop.windowServer().windowListRequests();
  ASSERT_TRUE(desktop.showSpace(1, 12));
  scheduler.runUntilIdle();
  EXPECT_GT(desktop.windowServer().windowListRequests(), scans);

  SwitcherOptions noMemory;
  noMemory.rememberWindowPreviews = false;
  Configuration config;
  config.switcherSettings = noMemory;
  engine.setConfig(config);
  EXPECT_FALSE(switcher.previews().remembersWindows());
  EXPECT_TRUE(switcher.inventory().isMonitoring());

  engine.stop();
  EXPECT_FALSE(switcher.inventory().isMonitoring());
  EXPECT_TRUE(switcher.inventory().windows().empty());
}

}  // namespace
}  // namespace tarnwick
