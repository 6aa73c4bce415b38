/*
 * Checks how windows are read and moved through the accessibility interface and how displays are
 * described in its top-left coordinates. WindowAccess is run against one simulated window whose
 * knobs make reads fail, writes be refused or sizes settle late. The tests compare what
 * WindowAccess returns with the window's real state and with the log of calls it sent.
 * DisplayBounds is tested on simulated screens and on plain rectangles, and the title rules on
 * strings alone.
 */
#include "services/windows/WindowAccess.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>

#include "platform/runtime/ManualScheduler.h"
#include "platform/sim/SimAccessibility.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimScenario.h"

namespace tarnwick {
namespace {

using std::chrono::milliseconds;

// One application, 7, with one window, 70. The desktop and the WindowAccess are new for each test,
// so an entry point looked up in one test does not count in another.
class WindowAccessTest : public ::testing::Test {
 protected:
  WindowAccessTest() {
    SimScenario::load(desktop, R"({
      "displays": [{"id": 1, "frame": [0, 0, 1440, 900], "visibleFrame": [0, 0, 1440, 875]}],
      "applications": [{"pid": 7, "bundle": "com.example.notes", "name": "Notes",
        "windows": [{"number": 70, "title": "Ideas", "frame": [100, 120, 640, 480]}]}]
    })");
  }

  // Changes the simulated window directly, so it adds no accessibility writes of its own to those
  // a test counts.
  void changeWindow(const std::function<void(SimWindow&)>& change) {
    desktop.updateApplication(7, [&](SimApplication& app) { change(app.windows.at(0)); });
  }
  // Takes the frame from the simulation and not through WindowAccess, so a wrong read cannot hide
  // a wrong write.
  Rect worldFrame() { return desktop.application(7)->windows.at(0).frame; }
  // Counts from the last clearCalls on, so a test clears the log just before the step it measures.
  int calls(SimAXCall::Kind kind, const std::string& name) {
    int count = 0;
    for (const SimAXCall& call : desktop.accessibility().calls())
      count += call.kind == kind && call.name == name;
    return count;
  }

  ManualScheduler scheduler;
  SimDesktop desktop{scheduler};
  WindowAccess access{desktop.accessibility()};
  AXElement app = desktop.accessibility().application(7);
  AXElement window = desktop.accessibility().windowElement(7, 70);
};

TEST_F(WindowAccessTest, ElementIsGivenOnlyForAttributesHoldingAnElement) {
  EXPECT_EQ(access.element(app, "AXFocusedWindow"), window);
  EXPECT_EQ(access.element(window, "AXTitle"), std::nullopt);      // a string
  EXPECT_EQ(access.element(window, "AXMinimized"), std::nullopt);  // a Boolean
  EXPECT_EQ(access.element(app, "AXWindows"), std::nullopt);       // an array
  EXPECT_EQ(access.element(app, "AXMenuBar"), std::nullopt);       // no value
  // A terminated application fails the same read that succeeded above, and the failure comes back
  // as an empty optional.
  desktop.updateApplication(7, [](SimApplication& a) { a.terminated = true; });
  EXPECT_EQ(access.element(app, "AXFocusedWindow"), std::nullopt);
}

TEST_F(WindowAccessTest, FrameNeedsBothPositionAndSize) {
  EXPECT_EQ(access.frame(window), (Rect{{100, 120}, {640, 480}}));

  changeWindow([](SimWindow& w) { w.unsupportedAttributes = {"AXSize"}; });
  EXPECT_EQ(access.frame(window), std::nullopt);

  desktop.accessibility().clearCalls();
  // Assigning replaces the whole set, so the size can be read again and the position is the one
  // attribute missing.
  changeWindow([](SimWindow& w) { w.unsupportedAttributes = {"AXPosition"}; });
  EXPECT_EQ(access.frame(window), std::nullopt);
  // The position is read first, and when it fails the size is not asked for, which saves a message
  // to the application.
  EXPECT_EQ(calls(SimAXCall::Kind::read, "AXSize"), 0);
}

TEST_F(WindowAccessTest, SetFrameWritesTheSizeAgainOnlyWhenTheWindowDidNotTakeIt) {
  const Rect target{{0, 25}, {720, 875}};
  // knobs prepares the window, result is what setFrame returns, sizeWrites counts the writes of
  // the size and after is the frame the window really has directly afterwards.
  struct Case {
    const char* name;
    std::function<void(SimWindow&)> knobs;
    bool result;
    int sizeWrites;
    Rect after;
  };
  // The result tells whether the writes were accepted, not whether the window reached the target:
  // a window that keeps its size still gives true. A second size write follows when the size read
  // back differs from the target.
  const std::vector<Case> cases = {
      {"accepted", [](SimWindow&) {}, true, 1, target},
      {"position refused",
       [](SimWindow& w) { w.refusesFrameWrites = true; },
       false,
       2,
       {{100, 120}, {640, 480}}},
      {"keeps its size", [](SimWindow& w) { w.resizable = false; }, true, 2, {{0, 25}, {640, 480}}},
      {"too small for it",
       [](SimWindow& w) {
         // The target is 720 by 875. The width is raised to the minimum of 800, while the height
         // of 875 is above the minimum of 500 and is taken as asked.
         w.minimumSize = {800, 500};
       },
       true,
       2,
       {{0, 25}, {800, 875}}},
      // Still at its old size when read back: written again, the writes were accepted.
      {"settles late",
       [](SimWindow& w) { w.settleDelay = 0.1; },
       true,
       2,
       {{100, 120}, {640, 480}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Builds the window anew, so a knob set by one row does not reach the next.
    changeWindow([&](SimWindow& w) {
      w = SimWindow{.number = 70, .title = "Ideas", .frame = {{100, 120}, {640, 480}}};
      c.knobs(w);
    });
    desktop.accessibility().clearCalls();
    EXPECT_EQ(access.setFrame(target, window), c.result);
    EXPECT_EQ(calls(SimAXCall::Kind::write, "AXSize"), c.sizeWrites);
    // The position is written once in each case, even when it is refused; the repeated write
    // concerns the size alone.
    EXPECT_EQ(calls(SimAXCall::Kind::write, "AXPosition"), 1);
    // No time has passed since the writes, so the window that settles after 0.1 s is still at its
    // old frame.
    EXPECT_EQ(worldFrame(), c.after);
    scheduler.advance(milliseconds(500));
  }
}

TEST_F(WindowAccessTest, WindowTitleIsEmptyWhenUnreadable) {
  const ApplicationNames notes{"com.example.notes", "Notes"};
  EXPECT_EQ(access.windowTitle(window, notes), "Ideas");
  EXPECT_EQ(access.windowTitle(window, std::nullopt), "Ideas");
  changeWindow([](SimWindow& w) { w.unsupportedAttributes = {"AXTitle"}; });
  // An unreadable title gives an empty string and not an absent value, and the browser rule in the
  // next check leaves the empty string as it is.
  EXPECT_EQ(access.windowTitle(window, notes), "");
  EXPECT_EQ(access.windowTitle(window, ApplicationNames{"com.google.Chrome", "Google Chrome"}), "");
}

TEST_F(WindowAccessTest, WindowTitleDropsTheBrowsersOwnName) {
  changeWindow([](SimWindow& w) { w.title = "Inbox - Google Chrome"; });
  EXPECT_EQ(access.windowTitle(window, ApplicationNames{"com.google.Chrome", "Google Chrome"}),
            "Inbox");
  // Without a name for the application, the browser's own name is still recognised as the suffix.
  EXPECT_EQ(access.windowTitle(window, ApplicationNames{"com.google.Chrome", std::nullopt}),
            "Inbox");
  // Without the names nothing shows that the window belongs to a browser, so the suffix has to
  // stay.
  EXPECT_EQ(access.windowTitle(window, std::nullopt), "Inbox - Google Chrome");
}

TEST(DocumentTitleTest, RemovesOneBrowserSuffixOnlyFromTheBrowsersTitles) {
  struct Case {
    std::string title;
    std::optional<std::string> bundle;
    std::optional<std::string> name;
    std::string expected;
  };
  // A suffix is " - " and a name at the end of the title, and at most one is removed. It stays
  // when nothing would be left before it. The bundle must be com.google.Chrome itself or continue
  // it after a dot, in the same case: com.google.Chrome.canary counts, com.google.Chromex and
  // com.google.chrome do not.
  const std::vector<Case> cases = {
      {"Docs - Google Chrome - Google Chrome", "com.google.Chrome", "Google Chrome",
       "Docs - Google Chrome"},
      {" - Google Chrome", "com.google.Chrome", "Google Chrome", " - Google Chrome"},
      {"Docs - Google Chrome", "com.google.Chrome.canary", std::nullopt, "Docs"},
      {"Docs - Google Chrome", "com.google.Chromex", "Google Chrome", "Docs - Google Chrome"},
      {"Docs - Google Chrome", "com.google.chrome", "Google Chrome", "Docs - Google Chrome"},
      {"Docs - Google Chrome", std::nullopt, "Google Chrome", "Docs - Google Chrome"},
      {"Docs - Chrome Beta - Google Chrome", "com.google.Chrome.beta", "Chrome Beta",
       "Docs - Chrome Beta"},
      {"Docs - Google Chrome - Chrome Beta", "com.google.Chrome.beta", "Chrome Beta",
       "Docs - Google Chrome"},
      // The application's own name is tried first, also when the browser's name would fit too.
      {"Mail - Work - Google Chrome", "com.google.Chrome.app.mail", "Work - Google Chrome", "Mail"},
      {"Docs - google chrome", "com.google.Chrome", std::nullopt, "Docs - google chrome"},
      {"Docs", "com.example.notes", "Notes", "Docs"},
      // Characters as a person sees them: a decomposed é equals the composed one, and a mark
      // that joins the space before the suffix keeps the suffix from matching.
      {"Caf\u00E9 - R\u00E9sum\u00E9", "com.google.Chrome.x", "Re\u0301sume\u0301", "Caf\u00E9"},
      {"Docs\u0301 - Google Chrome", "com.google.Chrome", std::nullopt, "Docs\u0301"},
      {"Docs \u0301- Google Chrome", "com.google.Chrome", std::nullopt,
       "Docs \u0301- Google Chrome"},
  };
  for (const Case& c : cases) {
    // documentTitle is static and works on its three arguments alone, so no desktop is needed
    // here.
    EXPECT_EQ(WindowAccess::documentTitle(c.title, c.bundle, c.name), c.expected) << c.title;
  }
}

TEST_F(WindowAccessTest, WindowNumberNeedsTheEntryPointAndANumberOtherThanZero) {
  EXPECT_EQ(access.windowNumber(window), 70u);
  // An application element is not a window and has no number, although the entry point is there.
  EXPECT_EQ(access.windowNumber(app), std::nullopt);
  changeWindow([](SimWindow& w) { w.reportedNumber = 0; });
  EXPECT_EQ(access.windowNumber(window), std::nullopt);
  // Three calls were made above and share one lookup.
  EXPECT_EQ(desktop.accessibility().windowNumberLookups(), 1);
}

TEST_F(WindowAccessTest, MissingEntryPointIsLookedUpOnceAndLeavesEveryWindowWithoutNumber) {
  desktop.accessibility().setWindowNumberFunctionAvailable(false);
  // The first use makes the lookup, and its failure is remembered just as a success would be.
  EXPECT_FALSE(access.readWindowID());
  EXPECT_EQ(access.windowNumber(window), std::nullopt);
  // A system that gains it later is not asked again.
  desktop.accessibility().setWindowNumberFunctionAvailable(true);
  EXPECT_EQ(access.windowNumber(window), std::nullopt);
  EXPECT_EQ(desktop.accessibility().windowNumberLookups(), 1);
}

TEST_F(WindowAccessTest, ConcurrentFirstUseLooksTheEntryPointUpOnce) {
  std::vector<std::thread> threads;
  // One byte per thread: the bits of a std::vector<bool> share words, so writing them from
  // several threads would race.
  std::array<bool, 8> found{};
  for (std::size_t i = 0; i < found.size(); ++i) {
    // i is captured by value because the loop goes on changing it while the threads start; found
    // is shared, but each thread writes an element of its own.
    threads.emplace_back([&, i] { found[i] = static_cast<bool>(access.readWindowID()); });
  }
  // Joining comes before reading found and the lookup count: it makes the threads' writes visible
  // here and ends their use of access.
  for (auto& t : threads) t.join();
  for (bool f : found) EXPECT_TRUE(f);
  EXPECT_EQ(desktop.accessibility().windowNumberLookups(), 1);
}

// Displays in the screen list's bottom-left space: the main one, one above it and one to its left.
class DisplayBoundsTest : public ::testing::Test {
 protected:
  ManualScheduler scheduler;
  SimDesktop desktop{scheduler};
};

TEST_F(DisplayBoundsTest, CurrentTurnsTheScreenListIntoTopLeftCoordinates) {
  // Without screens there is no first one to measure from, and the result is an empty list.
  EXPECT_TRUE(DisplayBounds::current(desktop.screens()).empty());
  desktop.addDisplay({1, {{0, 0}, {1512, 982}}, {{0, 70}, {1512, 879}}, 2});
  desktop.addDisplay({2, {{-200, 982}, {1920, 1080}}, {{-200, 982}, {1920, 1055}}, 1});
  desktop.addDisplay({3, {{-1280, 100}, {1280, 800}}, {{-1280, 100}, {1280, 800}}, 1});
  const auto displays = DisplayBounds::current(desktop.screens());
  ASSERT_EQ(displays.size(), 3u);
  // The menu bar's height shows as the usable area's y.
  EXPECT_EQ(displays[0], (DisplayBounds{{{0, 0}, {1512, 982}}, {{0, 33}, {1512, 879}}}));
  // Heights are measured down from the first screen's top at 982. This screen's top is at 982 +
  // 1080 = 2062, so y is 982 - 2062 = -1080; its usable top at 982 + 1055 = 2037 gives -1055.
  EXPECT_EQ(displays[1],
            (DisplayBounds{{{-200, -1080}, {1920, 1080}}, {{-200, -1055}, {1920, 1055}}}));
  // The top is at 100 + 800 = 900, and 982 - 900 = 82. x is the same in both coordinate systems.
  EXPECT_EQ(displays[2], (DisplayBounds{{{-1280, 82}, {1280, 800}}, {{-1280, 82}, {1280, 800}}}));
}

TEST_F(DisplayBoundsTest, TheTopOfTheFirstScreenIsWhereYStarts) {
  // A first screen whose bottom edge is not at 0 in the screen list's space.
  desktop.addDisplay({1, {{0, 100}, {1440, 900}}, {{0, 100}, {1440, 875}}, 2});
  desktop.addDisplay({2, {{0, 1000}, {1920, 1080}}, {{0, 1000}, {1920, 1055}}, 1});
  const auto displays = DisplayBounds::current(desktop.screens());
  ASSERT_EQ(displays.size(), 2u);
  // The first screen's top is at 100 + 900 = 1000, which becomes y 0, and its usable top at 975
  // becomes 25. Measuring from the height of 900 alone would put both displays 100 points too
  // high.
  EXPECT_EQ(displays[0], (DisplayBounds{{{0, 0}, {1440, 900}}, {{0, 25}, {1440, 875}}}));
  EXPECT_EQ(displays[1], (DisplayBounds{{{0, -1080}, {1920, 1080}}, {{0, -1055}, {1920, 1055}}}));
}

// Compares the area that the window shares with each whole display; a later display has to share
// more than the best so far to be chosen.
TEST_F(DisplayBoundsTest, BestIsTheDisplayWithTheLargestOverlapAndTheFirstOnTies) {
  const std::vector<DisplayBounds> displays = {
      {{{0, 0}, {1000, 800}}, {{0, 25}, {1000, 775}}},
      {{{1000, 0}, {1000, 800}}, {{1000, 0}, {1000, 800}}},
  };
  struct Case {
    const char* name;
    Rect window;
    std::size_t expected;
  };
  // The first window spans x 900 to 1300, with 100 points on the first display and 300 on the
  // second. The even one spans 800 to 1200, 200 on each, and the tie goes to the first. The menu
  // bar one shares 600 by 30 with the first display and 400 by 30 with the second; by usable area
  // the first would have just 600 by 5 and lose.
  const std::vector<Case> cases = {
      {"mostly on the second", {{900, 100}, {400, 300}}, 1},
      {"mostly on the first", {{700, 100}, {400, 300}}, 0},
      {"straddling evenly", {{800, 100}, {400, 300}}, 0},
      {"outside every display", {{5000, 5000}, {400, 300}}, 0},
      {"of zero size on the second", {{1500, 100}, {0, 0}}, 0},
      // Most of it lies in the first display's menu bar: the usable areas play no part.
      {"mostly in the first menu bar", {{400, 0}, {1000, 30}}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DisplayBounds::best(c.window, displays), displays[c.expected]) << c.name;
  }
  // With a display in the list there is always an answer, even for a window outside them all; an
  // empty list is the case that gives none.
  EXPECT_EQ(DisplayBounds::best({{0, 0}, {10, 10}}, {}), std::nullopt);
}

}  // namespace
}  // namespace tarnwick
