#include <gtest/gtest.h>

#include "platform/runtime/ManualScheduler.h"
#include "platform/sim/SimAccessibility.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimScenario.h"
#include "platform/sim/SimWindowServer.h"
#include "services/switcher/SwitchWindowControl.h"
#include "support/SwitcherWorld.h"

namespace tarnwick {
namespace {

using std::chrono::milliseconds;

// One display showing desktop 11 of 11 and 12.
// - Editor: Notes, Draft (minimized), Away (on desktop 12), Doc and Doc again; a Window menu.
// - Viewer, in front: Photo. Mail: Inbox, on desktop 12, without a Window menu.
// - Tarnwick itself (310): Settings, and two untitled panels' worth of "Twin" windows.
constexpr const char* kWindowActivationWorld = R"({
  "displays": [{"id": 1, "frame": [0, 0, 1440, 900], "spaces": [{"id": 11}, {"id": 12}], "currentSpace": 11}],
  "applications": [
    {"pid": 10, "bundle": "com.example.editor", "name": "Editor",
     "windows": [
       {"number": 100, "title": "Notes", "frame": [100, 100, 600, 400]},
       {"number": 101, "title": "Draft", "frame": [120, 120, 600, 400], "minimized": true},
       {"number": 102, "title": "Away", "frame": [140, 140, 600, 400], "spaces": [12]},
       {"number": 103, "title": "Doc", "frame": [160, 160, 600, 400]},
       {"number": 104, "title": "Doc", "frame": [180, 180, 600, 400]}
     ],
     "menus": [{"title": "Window", "listsWindows": true}]},
    {"pid": 20, "bundle": "com.example.viewer", "name": "Viewer",
     "windows": [{"number": 200, "title": "Photo", "frame": [200, 200, 600, 400]}]},
    {"pid": 40, "bundle": "com.example.mail", "name": "Mail",
     "windows": [{"number": 400, "title": "Inbox", "frame": [400, 100, 700, 500], "spaces": [12]}]},
    {"pid": 310, "bundle": "com.example.tarnwick", "name": "Tarnwick",
     "windows": [{"number": 900, "title": "Settings", "frame": [300, 300, 700, 500], "minimized": true},
                 {"number": 901, "title": "Twin", "frame": [0, 0, 300, 200]},
                 {"number": 902, "title": "Twin", "frame": [0, 0, 300, 200]}]}
  ],
  "front": 20,
  "self": 310
})";

// One world with its list loaded, the viewer in front.
struct World {
  explicit World(bool frontingFunctions = true) {
    SimScenario::load(desktop, kWindowActivationWorld);
    desktop.windowServer().setFunctionAvailable("_SLPSSetFrontProcessWithOptions",
                                                frontingFunctions);
    list = test_support::inBackground(scheduler,
                                      [&] { return SwitchWindowLoader(catalog).load(20, {}); });
  }

  const SwitchWindow& titled(const std::string& title, std::int32_t pid = 10) const {
    for (const SwitchWindow& w : list) {
      if (w.windowTitle == title && w.app.pid == pid) return w;
    }
    throw std::logic_error("no window " + title);
  }

  // Activates in the background; the result and how long it took.
  std::pair<bool, Duration> activate(const SwitchWindow& window, CancelCheck cancelled = {}) {
    const TimePoint start = scheduler.now();
    TimePoint end;
    const bool result = test_support::inBackground(scheduler, [&] {
      const bool activated = SwitchWindowControl(catalog).activate(window, cancelled);
      end = scheduler.now();
      return activated;
    });
    return {result, end - start};
  }

  std::uint32_t keyWindow(std::int32_t pid) { return *desktop.accessibility().focusedWindow(pid); }
  int raises() {
    int count = 0;
    for (const SimAXCall& call : desktop.accessibility().calls()) count += call.name == "AXRaise";
    return count;
  }

  ManualScheduler scheduler;
  SimDesktop desktop{scheduler};
  WindowCatalog catalog{desktop.platform()};
  std::vector<SwitchWindow> list;
};

class WindowActivationTest : public ::testing::Test, public World {};

TEST_F(WindowActivationTest, AWindowOfTheShownSpaceIsFocusedAtTheFirstPoll) {
  desktop.accessibility().clearCalls();
  const auto [activated, took] = activate(titled("Doc"));
  EXPECT_TRUE(activated);
  EXPECT_EQ(took, milliseconds(60));
  EXPECT_EQ(desktop.frontApplication(), 10);
  EXPECT_EQ(raises(), 1) << "no second attempt";
  EXPECT_TRUE(desktop.windowServer().frontings().empty());
}

TEST_F(WindowActivationTest, AMinimizedWindowIsRestoredAndRaised) {
  const auto [activated, took] = activate(titled("Draft"));
  EXPECT_TRUE(activated);
  EXPECT_FALSE(desktop.application(10)->windows.front().minimized);
  EXPECT_EQ(keyWindow(10), 101u);
}

TEST(WindowActivationRoads, AWindowOnAnotherSpaceIsReachedThroughItsMenuOrTheWindowServer) {
  struct Case {
    const char* name;
    std::string title;
    std::int32_t pid;
    bool frontingFunctions;
    bool activated;
    std::size_t frontings;
  };
  const Case cases[] = {
      {"Window menu first", "Away", 10, true, true, 0},
      {"no Window menu: the window server", "Inbox", 40, true, true, 1},
      {"neither: accessibility cannot leave the Space", "Inbox", 40, false, false, 0},
  };
  for (const Case& c : cases) {
    World world(c.frontingFunctions);
    const auto [activated, took] = world.activate(world.titled(c.title, c.pid));
    EXPECT_EQ(activated, c.activated) << c.name;
    EXPECT_EQ(took, c.activated ? milliseconds(180) : milliseconds(180 + 240 + 430 + 450))
        << c.name;
    EXPECT_EQ(world.desktop.windowServer().frontings().size(), c.frontings) << c.name;
    EXPECT_EQ(world.desktop.displays().front().currentSpace, c.activated ? 12u : 11u) << c.name;
  }
}

TEST(WindowActivationRoads, AnotherApplicationComingForwardOnItsOwnEndsIt) {
  // Mail comes forward 30 ms in: no second attempt, a failure. The viewer, in front when the
  // switch began, coming back does not count: the window server brings the editor back.
  struct Case {
    std::int32_t interloper;
    bool activated;
    Duration took;
    int raises;
  };
  for (const Case& c :
       {Case{40, false, milliseconds(180), 1}, Case{20, true, milliseconds(400), 2}}) {
    World world;
    world.desktop.accessibility().clearCalls();
    world.scheduler.main().postAfter(
        milliseconds(30), [&world, pid = c.interloper] { world.desktop.setFrontApplication(pid); });
    const auto [activated, took] = world.activate(world.titled("Doc"));
    EXPECT_EQ(activated, c.activated) << c.interloper;
    EXPECT_EQ(took, c.took) << c.interloper;
    EXPECT_EQ(world.raises(), c.raises) << c.interloper;
  }
}

TEST_F(WindowActivationTest, CancellingEndsItAtTheNextCheck) {
  bool cancelled = false;
  scheduler.main().postAfter(milliseconds(10), [&cancelled] { cancelled = true; });
  const auto [activated, took] = activate(titled("Away"), [&cancelled] { return cancelled; });
  EXPECT_FALSE(activated);
  EXPECT_EQ(took, milliseconds(180));
  EXPECT_FALSE(activate(titled("Doc"), [] { return true; }).first);
}

TEST_F(WindowActivationTest, AWindowClosedSinceTheListWasLoadedIsNotTouched) {
  desktop.updateApplication(10, [](SimApplication& app) {
    std::erase_if(app.windows, [](const SimWindow& w) { return w.number == 103; });
  });
  desktop.accessibility().clearCalls();
  const auto [activated, took] = activate(titled("Doc"));
  EXPECT_FALSE(activated);
  EXPECT_EQ(took, Duration::zero());
  EXPECT_EQ(desktop.frontApplication(), 20);
  for (const SimAXCall& call : desktop.accessibility().calls())
    EXPECT_NE(call.kind, SimAXCall::Kind::write);
}

TEST_F(WindowActivationTest, AMenuOnlyWindowOfATwiceListedTitleMustCarryTheCheckMark) {
  // Built as the merge builds a window known only by its menu item: the first Doc's item (window
  // 103), or an item that no longer exists, while the second Doc holds the focus.
  const auto entries = test_support::inBackground(scheduler, [&] {
    return WindowMenuEntry::entries(catalog.menus(), catalog.applicationElement(10));
  });
  auto firstDoc = std::find_if(entries.begin(), entries.end(),
                               [](const auto& e) { return e.title == "Doc"; });
  ASSERT_NE(firstDoc, entries.end());
  for (bool itemExists : {true, false}) {
    desktop.updateApplication(10, [](SimApplication& app) {
      auto second = std::find_if(app.windows.begin(), app.windows.end(),
                                 [](const SimWindow& w) { return w.number == 104; });
      std::rotate(app.windows.begin(), second, second + 1);
    });
    desktop.setFrontApplication(10);
    ASSERT_EQ(keyWindow(10), 104u);
    SwitchWindow menuOnly;
    menuOnly.id = Uuid::random();
    menuOnly.app = titled("Doc").app;
    menuOnly.windowTitle = "Doc";
    menuOnly.menuEntry = *firstDoc;
    if (!itemExists) menuOnly.menuEntry->item = AXElement(10, firstDoc->item.token() + 77);
    EXPECT_EQ(activate(menuOnly).first, itemExists) << itemExists;
  }
}

TEST_F(WindowActivationTest, TheProgramsOwnWindowIsFrontedDirectly) {
  const auto [activated, took] = activate(titled("Settings", 310));
  EXPECT_TRUE(activated);
  EXPECT_EQ(took, Duration::zero());
  EXPECT_EQ(desktop.frontApplication(), 310);
  EXPECT_FALSE(desktop.application(310)->windows.front().minimized);

  SwitchWindow twin = titled("Twin", 310);
  twin.accessibilityID.reset();
  twin.surface.reset();
  EXPECT_FALSE(activate(twin).first) << "two own windows of that title and no number";
}

TEST_F(WindowActivationTest, ATerminatedApplicationIsNotActivated) {
  desktop.terminateApplication(10);
  EXPECT_FALSE(activate(titled("Doc")).first);
}

}  // namespace
}  // namespace tarnwick
