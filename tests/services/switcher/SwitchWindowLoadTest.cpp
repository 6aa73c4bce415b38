/*
 * Runs SwitchWindowLoader against simulated desktops and checks which windows it lists, in what
 * order, and with which badges. A JSON scenario or hand-built applications fill a SimDesktop, a
 * WindowCatalog reads from it, and the loader merges what accessibility, Window menus and the
 * window server report about each window. The fixture's load helper runs that work in the
 * background on a ManualScheduler, so results and simulated time are repeatable. Further tests
 * vary one input at a time: the focus history, a window server function, cancellation, or which
 * process counts as the program's own. The last test loads the shipped scenario instead and needs
 * no fixture.
 */
#include <gtest/gtest.h>

#include <map>

#include "platform/runtime/ManualScheduler.h"
#include "platform/sim/SimAccessibility.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimProcessInfo.h"
#include "platform/sim/SimScenario.h"
#include "platform/sim/SimWindowServer.h"
#include "services/switcher/SwitchWindowLoader.h"
#include "support/SwitcherWorld.h"

namespace tarnwick {
namespace {

using std::chrono::milliseconds;

// One display with desktops 11 (shown) and 12 and the full-screen Space 13.
// - Editor, in front: Notes (focused), Draft (minimized), Away (on desktop 12) and Movie (in full
//   screen on 13); its Window menu lists all four.
// - Viewer, hidden: Photo.
// - Agent, an accessory application: Helper.
// - Mail, without a Window menu: Inbox, Compose (on desktop 12), a floating palette, a dialog, a
//   tiny window on desktop 12, and a window whose subrole cannot be read.
// - Hung, which never answers: Stuck.
constexpr const char* kSwitchWindowLoadWorld = R"({
  "displays": [{"id": 1, "frame": [0, 0, 1440, 900],
                "spaces": [{"id": 11}, {"id": 12}, {"id": 13, "fullScreen": true}], "currentSpace": 11}],
  "applications": [
    {"pid": 10, "bundle": "com.example.editor", "name": "Editor",
     "windows": [
       {"number": 100, "title": "Notes", "frame": [100, 100, 600, 400]},
       {"number": 101, "title": "Draft", "frame": [120, 120, 600, 400], "minimized": true},
       {"number": 102, "title": "Away", "frame": [140, 140, 600, 400], "spaces": [12]},
       {"number": 103, "title": "Movie", "frame": [0, 0, 1440, 900], "spaces": [13], "fullScreen": true}
     ],
     "menus": [{"title": "Window", "listsWindows": true, "items": [{"title": "Minimize", "identifier": "performMiniaturize:"}]}]},
    {"pid": 20, "bundle": "com.example.viewer", "name": "Viewer", "hidden": true,
     "windows": [{"number": 200, "title": "Photo", "frame": [200, 200, 600, 400]}]},
    {"pid": 30, "bundle": "com.example.agent", "name": "Agent", "policy": "accessory",
     "windows": [{"number": 300, "title": "Helper", "frame": [300, 300, 400, 300]}]},
    {"pid": 40, "bundle": "com.example.mail", "name": "Mail",
     "windows": [
       {"number": 400, "title": "Inbox", "frame": [400, 100, 700, 500]},
       {"number": 401, "title": "Compose", "frame": [420, 120, 500, 400], "spaces": [12]},
       {"number": 402, "title": "Fonts", "frame": [1000, 100, 250, 300], "subrole": "AXFloatingWindow"},
       {"number": 403, "title": "Sheet", "frame": [450, 150, 400, 200], "subrole": "AXDialog"},
       {"number": 404, "title": "Tiny", "frame": [10, 10, 150, 100], "spaces": [12]},
       {"number": 405, "title": "Odd", "frame": [500, 500, 300, 300], "unsupportedAttributes": ["AXSubrole"]}
     ]},
    {"pid": 50, "bundle": "com.example.hung", "name": "Hung", "answers": false,
     "windows": [{"number": 500, "title": "Stuck", "frame": [600, 600, 300, 300]}]}
  ],
  "front": 10
})";

// GoogleTest builds a new fixture for each test, so a test may switch off functions, add
// applications or change the process identifier without affecting the others.
class SwitchWindowLoadTest : public ::testing::Test {
 protected:
  SwitchWindowLoadTest() { SimScenario::load(desktop, kSwitchWindowLoadWorld); }

  // The defaults stand for the usual case: no history, Editor (pid 10) in front and no
  // cancellation. Passing std::nullopt as front means that no application is in front, which also
  // leaves no focused window to lead the list.
  std::vector<SwitchWindow> load(const std::vector<WindowFocusRecord>& history = {},
                                 std::optional<std::int32_t> front = 10,
                                 CancelCheck cancelled = {}) {
    return test_support::inBackground(
        scheduler, [&] { return SwitchWindowLoader(catalog).load(front, history, cancelled); });
  }
  static std::vector<std::string> titles(const std::vector<SwitchWindow>& windows) {
    std::vector<std::string> list;
    for (const SwitchWindow& w : windows) list.push_back(w.windowTitle);
    return list;
  }
  // Returns a reference into the given vector, so keep the list in a variable for as long as the
  // result is used. A missing title throws, which fails a test that expects the window and lets
  // others assert its absence with EXPECT_THROW.
  static const SwitchWindow& titled(const std::vector<SwitchWindow>& windows,
                                    const std::string& title) {
    for (const SwitchWindow& w : windows) {
      if (w.windowTitle == title) return w;
    }
    throw std::logic_error("no window " + title);
  }
  static std::vector<std::string> labels(const SwitchWindow& window) {
    std::vector<std::string> list;
    for (const SwitchWindowState& state : window.states()) list.push_back(state.label());
    return list;
  }
  // Gives history records the same element the simulated application uses for that window, so that
  // a record can be matched by element instead of by number.
  AXElement element(std::int32_t pid, std::uint32_t number) {
    return desktop.accessibility().windowElement(pid, number);
  }

  // Declaration order matters: the desktop is built on the scheduler and the catalog on the
  // desktop's platform. Members are destroyed in reverse, so neither outlives what it was built
  // from.
  ManualScheduler scheduler;
  SimDesktop desktop{scheduler};
  WindowCatalog catalog{desktop.platform()};
};

TEST_F(SwitchWindowLoadTest, ListsEveryWindowToSwitchToMostLikelyFirst) {
  // The clock belongs to the ManualScheduler, so the time spent waiting for Hung can be compared
  // exactly, without a tolerance.
  const TimePoint start = scheduler.now();
  const auto windows = load();
  // Focused first; then windows on screen by stacking order; then the others as scanned; the
  // minimized one last. The accessory application, the palette, the window without a readable
  // subrole, the tiny window and the application that never answers give nothing.
  EXPECT_EQ(titles(windows), (std::vector<std::string>{"Notes", "Inbox", "Sheet", "Away", "Movie",
                                                       "Photo", "Compose", "Draft"}));
  // The application that never answers cost four messages of 0.2 s, and no more.
  EXPECT_EQ(scheduler.now() - start, milliseconds(800));

  // States which sources contributed to a window: element for accessibility, menuEntry for the
  // application's Window menu. With both false, as for Compose, the window is known from its
  // surface alone.
  struct Expected {
    const char* title;
    bool element;
    bool menuEntry;
    std::vector<std::string> badges;
  };
  const std::vector<Expected> expected = {
      {"Notes", true, true, {"Space 1"}},
      {"Draft", true, true, {"Minimized", "Space 1"}},
      {"Away", false, true, {"Space 2"}},  // only its Window menu and the window server know it
      {"Movie", false, true, {"Full screen", "Space 3"}},  // in a full-screen Space
      {"Photo", true, false, {"Hidden", "Space 1"}},
      {"Compose", false, false, {"Space 2"}},  // only the window server knows it
      {"Sheet", true, false, {"Space 1"}},
  };
  // Windows are looked up by title, so the rows need not follow the list's order, which the titles
  // check above already covers.
  for (const Expected& e : expected) {
    const SwitchWindow& w = titled(windows, e.title);
    EXPECT_EQ(w.element.has_value(), e.element) << e.title;
    EXPECT_EQ(w.menuEntry.has_value(), e.menuEntry) << e.title;
    EXPECT_EQ(labels(w), e.badges) << e.title;
  }
  const SwitchWindow& notes = titled(windows, "Notes");
  EXPECT_TRUE(notes.focused);
  EXPECT_EQ(notes.accessibilityID, 100u);
  EXPECT_EQ(notes.surface->id, 100u);
  EXPECT_TRUE(notes.canToggleFullScreen);
  EXPECT_EQ(notes.app.bundleIdentifier, "com.example.editor");
  // Away has no accessibility element, yet its menu entry and its surface ended up in one window:
  // the surface supplies number 102 and the matching frame.
  EXPECT_EQ(titled(windows, "Away").surface->id, 102u);
  EXPECT_EQ(titled(windows, "Away").frame, (Rect{{140, 140}, {600, 400}}));
  EXPECT_TRUE(titled(windows, "Photo").hidden);
  // The number is still available without an element, which lets a window known only by its
  // surface be identified.
  EXPECT_EQ(titled(windows, "Compose").windowNumber(), 401u);
}

// The records mix forms on purpose: Photo has element and number, Draft only a number, Sheet only
// an element. Notes comes last in the history but still leads because it is focused, and Draft
// rises to third although minimized. The windows without a record keep their earlier relative
// order: Inbox, Away, Movie, Compose.
TEST_F(SwitchWindowLoadTest, FocusHistoryRanksWindowsRightAfterTheFocusedOne) {
  const std::vector<WindowFocusRecord> history = {
      {20, element(20, 200), "Photo", 200},
      {10, std::nullopt, "Draft", 101},
      {40, element(40, 403), "Sheet", std::nullopt},
      {10, element(10, 100), "Notes", 100},
  };
  EXPECT_EQ(titles(load(history)), (std::vector<std::string>{"Notes", "Photo", "Draft", "Sheet",
                                                             "Inbox", "Away", "Movie", "Compose"}));
  // Without a focused window in front, the history alone leads.
  EXPECT_EQ(titles(load(history, std::nullopt)).front(), "Photo");
}

// A separate small world is used because the cases need duplicate titles: windows 2 and 3 of
// Editor are both "B", and both applications have an "A".
TEST_F(SwitchWindowLoadTest, HistoryMatchesByNumberElseByElementElseByAUniqueTitle) {
  SimDesktop world(scheduler);
  using test_support::simApplication;
  using test_support::simWindow;
  world.addApplication(
      simApplication(10, "Editor", {simWindow(1, "A"), simWindow(2, "B"), simWindow(3, "B")}));
  world.addApplication(simApplication(20, "Other", {simWindow(4, "A")}));
  WindowCatalog worldCatalog(world.platform());
  // Window 3 shares its title with window 2, so only its element or number can single it out.
  const AXElement b3 = world.accessibility().windowElement(10, 3);
  struct Case {
    const char* what;
    WindowFocusRecord record;
    std::optional<std::uint32_t> first;  // the window the record brings to the top
  };
  // In the first case the clues disagree: the number says 2, the element 3 and the title "A" says
  // 1, so getting 2 shows that the number wins. The second drops the number, and the element's 3
  // beats the title's 1.
  const std::vector<Case> cases = {
      {"a number decides alone", {10, b3, "A", 2}, 2},
      {"an element when the record has no number", {10, b3, "A", std::nullopt}, 3},
      {"a unique title", {10, std::nullopt, "A", std::nullopt}, 1},
      {"a title two windows bear", {10, std::nullopt, "B", std::nullopt}, std::nullopt},
      {"an empty title", {10, std::nullopt, "", std::nullopt}, std::nullopt},
      {"another application's title", {20, std::nullopt, "B", std::nullopt}, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto windows = test_support::inBackground(
        scheduler, [&] { return SwitchWindowLoader(worldCatalog).load(std::nullopt, {c.record}); });
    // Unranked windows keep the stacking order: 1, 2, 3, 4.
    const std::uint32_t first = *windows.front().windowNumber();
    // A record that matches nothing must leave the order alone, so an expected nullopt becomes
    // window 1, the top of the stacking order.
    EXPECT_EQ(first, c.first.value_or(1)) << c.what;
  }
}

// In a plain load Away has no element, because Editor does not report its window on desktop 12.
// The element held in the history record fills that gap, and the result is still joined with the
// Window menu entry instead of being listed twice.
TEST_F(SwitchWindowLoadTest, ListsRememberedWindowsThatTheApplicationLeavesOutOfItsWindows) {
  const auto windows = load({{10, element(10, 102), "Away", std::nullopt}});
  const SwitchWindow& away = titled(windows, "Away");
  ASSERT_TRUE(away.element);
  EXPECT_EQ(away.accessibilityID, 102u);
  EXPECT_TRUE(away.menuEntry);
  // Index 1 is the place right after the focused Notes, where the history ranks it.
  EXPECT_EQ(titles(windows)[1], "Away");
}

// Compose drops out, leaving seven windows instead of eight, since it was known only through the
// window server. Away and Movie stay because Editor's Window menu lists them.
TEST_F(SwitchWindowLoadTest, WithoutTheSpacesFunctionsTheListLoadsWithoutSpaces) {
  desktop.windowServer().setFunctionAvailable("CGSCopySpacesForWindows", false);
  const auto windows = load();
  EXPECT_EQ(titles(windows), (std::vector<std::string>{"Notes", "Inbox", "Sheet", "Away", "Movie",
                                                       "Photo", "Draft"}));
  for (const SwitchWindow& w : windows) EXPECT_TRUE(w.spaceNumbers.empty()) << w.windowTitle;
  // The Window menu still knows the windows elsewhere; the window server alone no longer tells.
  EXPECT_FALSE(titled(windows, "Away").surface);
  // Movie normally carries "Full screen" and "Space 3"; both depend on knowing its Space, so no
  // badge is left.
  EXPECT_EQ(labels(titled(windows, "Movie")), std::vector<std::string>{});
}

// A partial list must not be returned, as it would look like a complete one with windows missing.
// The check reads the log of accessibility calls, so it turns true at a fixed point of the scan,
// the first call to pid 40. The second load is cancelled from the outset.
TEST_F(SwitchWindowLoadTest, ACancelledLoadReturnsNothingEvenAfterSomeApplications) {
  // Cancelled once the scan reaches Mail, after Editor and Viewer were scanned.
  CancelCheck cancelled = [this] {
    for (const SimAXCall& call : desktop.accessibility().calls()) {
      if (call.element.pid() == 40) return true;
    }
    return false;
  };
  EXPECT_TRUE(load({}, 10, cancelled).empty());
  EXPECT_TRUE(load({}, 10, [] { return true; }).empty());
}

TEST_F(SwitchWindowLoadTest, TheProgramsOwnWindowsAreReadOnTheMainThreadWithoutItsPanels) {
  using test_support::simApplication;
  using test_support::simWindow;
  // A window that cannot become main stands for the program's own panel, which must stay out of
  // the list.
  SimWindow panel = simWindow(601, "Switcher");
  panel.canBecomeMain = false;
  SimWindow elsewhere = simWindow(602, "Elsewhere");
  elsewhere.spaces = {12};
  desktop.addApplication(
      simApplication(60, "Tarnwick", {simWindow(600, "Settings"), panel, elsewhere}));
  // From here on pid 60 counts as the program itself. The call log is then cleared so that the
  // thread check below sees only what load does.
  desktop.process().setProcessIdentifier(60);
  desktop.accessibility().clearCalls();

  const auto windows = load();
  EXPECT_NO_THROW(titled(windows, "Settings"));
  EXPECT_THROW(titled(windows, "Switcher"), std::logic_error);
  EXPECT_THROW(titled(windows, "Elsewhere"),
               std::logic_error);  // no surface-only window of its own
  // The equality checks both directions: calls to pid 60 must run on the main thread, and calls to
  // other applications must not, so that a slow one such as Hung cannot block it.
  for (const SimAXCall& call : desktop.accessibility().calls()) {
    EXPECT_EQ(call.onMainThread, call.element.pid() == 60) << call.name;
  }
  EXPECT_EQ(desktop.process().readsOffMainThread(), 0);
}

}  // namespace
}  // namespace tarnwick

namespace tarnwick {
namespace {

// Guards the content of default.json as much as the loader: adding, removing or renaming a window
// there can require new expectations here.
TEST(SwitchWindowDefaultDesktopTest, TheShippedDesktopHasSomethingOfEveryKindToShow) {
  ManualScheduler scheduler;
  SimDesktop desktop(scheduler);
  SimScenario::loadFile(desktop, TARNWICK_RESOURCE_DIR "/scenarios/default.json");
  const WindowCatalog catalog(desktop.platform());
  const auto windows = test_support::inBackground(
      scheduler, [&] { return SwitchWindowLoader(catalog).load(desktop.frontApplication(), {}); });
  std::map<std::string, std::vector<std::string>> badges;
  for (const SwitchWindow& w : windows) {
    for (const SwitchWindowState& state : w.states())
      badges[w.windowTitle].push_back(state.label());
    // Indexing creates an empty entry for a window without badges. The later count for "Clipper"
    // therefore tells a window that is not listed from one that merely has no badge.
    badges[w.windowTitle];
  }
  EXPECT_EQ(windows.front().windowTitle, "Start Page");
  EXPECT_EQ(badges["Holiday.jpg"], (std::vector<std::string>{"Hidden", "Space 1"}));
  EXPECT_EQ(badges["Untitled"], (std::vector<std::string>{"Minimized", "Space 1"}));
  EXPECT_EQ(badges["Reading List"], (std::vector<std::string>{"Space 2"}));
  EXPECT_EQ(badges["Letter.rtf"], (std::vector<std::string>{"Space 2"}));
  EXPECT_EQ(badges["Music"], (std::vector<std::string>{"Full screen", "Space 3"}));
  EXPECT_FALSE(badges.count("Clipper"));
  // Counts the list and not the map, because windows with equal titles would share one map entry.
  EXPECT_EQ(windows.size(), 11u);
}

}  // namespace
}  // namespace tarnwick
