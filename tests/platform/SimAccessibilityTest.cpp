/*
 * Exercises the simulated accessibility interface against a small JSON world, checking both what a
 * call returns and what it did to the world. Fixture tests load the world into a desktop, turn its
 * knobs through updateApplication, then read, write or press through elements named by process and
 * window number. Outcomes are checked through the same interface or straight from the desktop's
 * own window records. Time is a manual clock that moves when a test advances it or when queued
 * work waits, so delays can be checked to the millisecond. The last tests build their own desktop
 * to cover scenario parsing and the screen list.
 */
#include "platform/sim/SimAccessibility.h"

#include <gtest/gtest.h>

#include "platform/runtime/MainThreadHop.h"
#include "platform/runtime/ManualScheduler.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimFrameworkStrings.h"
#include "platform/sim/SimProcessInfo.h"
#include "platform/sim/SimScenario.h"
#include "platform/sim/SimScreens.h"

namespace tarnwick {
namespace {

using std::chrono::milliseconds;

// Two displays: the main one, and a second one above it. A text editor with a Window menu, a
// slow application and one that never answers.
constexpr const char* kWorld = R"({
  "displays": [
    {"id": 1, "frame": [0, 0, 1440, 900], "visibleFrame": [0, 60, 1440, 815]},
    {"id": 2, "frame": [0, 900, 1920, 1080], "visibleFrame": [0, 900, 1920, 1055]}
  ],
  "applications": [
    {"pid": 10, "bundle": "com.example.editor", "name": "Editor",
     "windows": [
       {"number": 100, "title": "Notes", "frame": [100, 100, 600, 400]},
       {"number": 101, "title": "Draft", "frame": [200, 150, 600, 400], "minimized": true},
       {"number": 102, "title": "Todo", "frame": [300, 200, 600, 400]}
     ],
     "menus": [
       {"title": "File", "items": [{"title": "Close", "identifier": "performClose:"}]},
       {"title": "Window", "listsWindows": true, "items": [
         {"title": "Minimize", "identifier": "performMiniaturize:"},
         {"title": "Fill", "identifier": "_zoomFill:"}
       ]}
     ]},
    {"pid": 20, "bundle": "com.example.slow", "name": "Slow", "answerDelay": 0.1,
     "windows": [{"number": 200, "title": "Busy", "frame": [0, 0, 300, 300]}]},
    {"pid": 30, "bundle": "com.example.hung", "name": "Hung", "answers": false,
     "windows": [{"number": 300, "title": "Stuck", "frame": [0, 0, 300, 300]}]}
  ],
  "front": 10
})";

// Window rectangles use a top-left origin with y growing downwards, while the scenario's displays
// use a bottom-left origin. The main display is 900 high, so a display rectangle with bottom y and
// height h has its top at 900 - (y + h). The upper display therefore starts at 900 - (900 + 1080)
// = -1080, and windows on it have a negative y.
class SimAccessibilityTest : public ::testing::Test {
 protected:
  // The desktop member is already constructed when this body runs, so each test starts with the
  // full world loaded.
  SimAccessibilityTest() { SimScenario::load(desktop, kWorld); }

  SimAccessibility& ax() { return desktop.accessibility(); }
  // An element only names a window, which need not exist: window(20, 100) is built below although
  // number 100 belongs to process 10.
  AXElement window(std::int32_t pid, std::uint32_t number) { return ax().windowElement(pid, number); }
  // Copies the record straight from the desktop instead of asking through accessibility, so it
  // still works when the permission is off. The copy is a snapshot: call again after a write to
  // see its effect. The pid must name a loaded application.
  SimWindow simWindow(std::int32_t pid, std::uint32_t number) {
    const auto app = desktop.application(pid);
    for (const SimWindow& w : app->windows) {
      if (w.number == number) return w;
    }
    // ADD_FAILURE marks the test failed but does not stop it, so an empty window is returned for
    // the caller's remaining checks.
    ADD_FAILURE() << "no window " << number;
    return {};
  }
  // Drops the error code and keeps the value, which is empty on failure. Tests that care why a
  // read failed call copyAttributeValue themselves.
  std::optional<AXValue> read(const AXElement& element, const std::string& attribute) {
    return ax().copyAttributeValue(element, attribute).value;
  }
  // The element must have an AXChildren array made up of elements, since the value and its entries
  // are dereferenced directly. The order of the list is kept, and tests pick menu items by index.
  std::vector<AXElement> children(const AXElement& element) {
    std::vector<AXElement> list;
    const auto value = read(element, "AXChildren");
    for (const AXValue& v : *value->array()) list.push_back(*v.element());
    return list;
  }
  // Runs `work` as a task of a serial queue, where calls may wait on the clock.
  void onQueue(std::function<void()> work) {
    // The queue is drained before this returns, so the work may capture the caller's locals by
    // reference and its results can be checked right after the call.
    scheduler.queue("test").post(std::move(work));
    scheduler.runUntilIdle();
  }

  // The desktop refers to the scheduler, so the scheduler is declared first: it is built earlier
  // and destroyed later.
  ManualScheduler scheduler;
  SimDesktop desktop{scheduler};
};

TEST_F(SimAccessibilityTest, ElementsAreEqualByWhatTheyDenoteNotByHowTheyWereObtained) {
  AXElement app = ax().application(10);
  const auto focused = read(app, "AXFocusedWindow");
  ASSERT_TRUE(focused && focused->element());
  EXPECT_EQ(*focused->element(), window(10, 100));
  EXPECT_EQ(*read(ax().application(10), "AXFocusedWindow")->element(), *focused->element());

  // The time-out is a setting of this one handle and takes no part in equality, so the patient
  // element still equals a fresh one. A negative time-out is refused.
  AXElement patient = window(10, 100);
  ASSERT_EQ(patient.setMessagingTimeout(0.2), AXError::success);
  EXPECT_EQ(patient, window(10, 100));
  EXPECT_EQ(patient.setMessagingTimeout(-1), AXError::illegalArgument);
  // Both halves of the identity count: a different number, a different process with the same
  // number, or an application instead of a window each make elements unequal.
  EXPECT_NE(window(10, 100), window(10, 102));
  EXPECT_NE(window(10, 100), window(20, 100));
  EXPECT_NE(ax().application(10), window(10, 100));
}

TEST_F(SimAccessibilityTest, AttributesCarryThePlatformsTypes) {
  const AXElement notes = window(10, 100);
  EXPECT_EQ(read(notes, "AXPosition"), AXValue(Point{100, 100}));
  EXPECT_EQ(read(notes, "AXSize"), AXValue(Size{600, 400}));
  EXPECT_TRUE(read(notes, "AXPosition")->isGeometry());
  EXPECT_EQ(read(notes, "AXTitle"), AXValue("Notes"));
  EXPECT_EQ(read(notes, "AXMinimized"), AXValue(false));
  EXPECT_EQ(read(window(10, 101), "AXMinimized"), AXValue(true));
  // An attribute the element does not know gives attributeUnsupported, whereas a known one with
  // nothing to return, such as the missing menu bar below, gives noValue.
  EXPECT_EQ(ax().copyAttributeValue(notes, "AXNoSuchThing").error, AXError::attributeUnsupported);

  const AXElement app = ax().application(10);
  EXPECT_EQ(read(app, "AXFrontmost"), AXValue(true));
  EXPECT_EQ(read(ax().application(20), "AXFrontmost"), AXValue(false));
  const auto windows = read(app, "AXWindows");
  ASSERT_TRUE(windows && windows->array());
  // The count of three includes Draft, which is minimized.
  EXPECT_EQ(windows->array()->size(), 3u);
  // An application without menus has no menu bar.
  EXPECT_EQ(ax().copyAttributeValue(ax().application(20), "AXMenuBar").error, AXError::noValue);
  // Nothing answers for a process that is not running.
  EXPECT_EQ(ax().copyAttributeValue(ax().application(99), "AXFocusedWindow").error, AXError::cannotComplete);
}

TEST_F(SimAccessibilityTest, FocusedWindowIsTheFrontmostOneNotMinimized) {
  // The window list runs from front to back: 100, 101, 102. With 100 minimized here and 101
  // minimized by the scenario, the first one left is 102.
  desktop.updateApplication(10, [](SimApplication& app) { app.windows[0].minimized = true; });
  EXPECT_EQ(*read(ax().application(10), "AXFocusedWindow")->element(), window(10, 102));
  // Raising does two things to a minimized window: it restores it and moves it to the front, which
  // is why focus passes from 102 to 101.
  ASSERT_EQ(ax().performAction(window(10, 101), "AXRaise"), AXError::success);
  EXPECT_EQ(*read(ax().application(10), "AXFocusedWindow")->element(), window(10, 101));
  EXPECT_FALSE(simWindow(10, 101).minimized);
}

TEST_F(SimAccessibilityTest, FrameWritesMoveTheWindowOfTheWorld) {
  const AXElement notes = window(10, 100);
  EXPECT_EQ(ax().setAttributeValue(notes, "AXPosition", AXValue(Point{5, 30})), AXError::success);
  EXPECT_EQ(ax().setAttributeValue(notes, "AXSize", AXValue(Size{700, 500})), AXError::success);
  EXPECT_EQ(simWindow(10, 100).frame, (Rect{{5, 30}, {700, 500}}));
  // A point also holds two numbers, but the value's type must match the attribute, so it is
  // refused as a size.
  EXPECT_EQ(ax().setAttributeValue(notes, "AXSize", AXValue(Point{1, 1})), AXError::illegalArgument);
  EXPECT_EQ(ax().setAttributeValue(notes, "AXMinimized", AXValue(true)), AXError::success);
  EXPECT_TRUE(simWindow(10, 100).minimized);
  // Minimizing also takes the window off screen, so the two flags have to change together.
  EXPECT_FALSE(simWindow(10, 100).onScreen);
}

TEST_F(SimAccessibilityTest, WindowsRefuseOrLimitSizesAsTheirKnobsSay) {
  // Indices follow the scenario's order: 0 is window 100, 1 is 101 and 2 is 102.
  desktop.updateApplication(10, [](SimApplication& app) {
    app.windows[0].resizable = false;
    app.windows[1].minimumSize = {500, 450};
    app.windows[2].refusesFrameWrites = true;
  });
  // A window that cannot be resized still answers success and keeps its 600 by 400. Code under
  // test must read the size back to learn whether a write took effect.
  EXPECT_EQ(ax().setAttributeValue(window(10, 100), "AXSize", AXValue(Size{900, 800})), AXError::success);
  EXPECT_EQ(simWindow(10, 100).frame.size, (Size{600, 400}));
  // The minimum of 500 by 450 applies to each dimension separately: the requested width 300 is
  // raised to 500, while the height 500 is above 450 and is kept.
  EXPECT_EQ(ax().setAttributeValue(window(10, 101), "AXSize", AXValue(Size{300, 500})), AXError::success);
  EXPECT_EQ(simWindow(10, 101).frame.size, (Size{500, 500}));
  // Unlike the two cases above, a refusal is reported as an error, and neither the position nor
  // the size changes.
  EXPECT_EQ(ax().setAttributeValue(window(10, 102), "AXPosition", AXValue(Point{0, 0})), AXError::cannotComplete);
  EXPECT_EQ(ax().setAttributeValue(window(10, 102), "AXSize", AXValue(Size{10, 10})), AXError::cannotComplete);
  EXPECT_EQ(simWindow(10, 102).frame, (Rect{{300, 200}, {600, 400}}));
}

TEST_F(SimAccessibilityTest, AWindowThatSettlesLateShowsItsNewFrameOnlyAfterItsDelay) {
  desktop.updateApplication(10, [](SimApplication& app) { app.windows[0].settleDelay = 0.3; });
  ASSERT_EQ(ax().setAttributeValue(window(10, 100), "AXPosition", AXValue(Point{0, 25})), AXError::success);
  // The write succeeded at once, but the delay of 0.3 s is 300 ms. At 299 ms reads still give the
  // old origin, and one more millisecond brings the new one.
  scheduler.advance(milliseconds(299));
  EXPECT_EQ(read(window(10, 100), "AXPosition"), AXValue(Point{100, 100}));
  scheduler.advance(milliseconds(1));
  EXPECT_EQ(read(window(10, 100), "AXPosition"), AXValue(Point{0, 25}));
}

TEST_F(SimAccessibilityTest, LeavingFullScreenTakesItsTimeOrNeverHappens) {
  desktop.updateApplication(10, [](SimApplication& app) {
    app.windows[0].fullScreen = true;
    app.windows[0].frame = {{0, 0}, {1440, 900}};
    // The frame to return to after full screen. It spans y from -700 to -100, so it lies on the
    // upper display although the full-screen frame set above covers the main one.
    app.windows[0].windowedFrame = Rect{{100, -700}, {800, 600}};
    app.windows[0].fullScreenExitDelay = 0.6;
    app.windows[2].fullScreen = true;
    app.windows[2].keepsFullScreen = true;
  });
  ASSERT_EQ(ax().setAttributeValue(window(10, 100), "AXFullScreen", AXValue(false)), AXError::success);
  // This request is accepted like the other, yet the window stays full screen, so success alone
  // does not prove that a window has left.
  ASSERT_EQ(ax().setAttributeValue(window(10, 102), "AXFullScreen", AXValue(false)), AXError::success);
  // The exit takes 0.6 s: at 599 ms the window still reports full screen, and at 600 ms it has
  // left and has its windowed frame back.
  scheduler.advance(milliseconds(599));
  EXPECT_EQ(read(window(10, 100), "AXFullScreen"), AXValue(true));
  scheduler.advance(milliseconds(1));
  EXPECT_EQ(read(window(10, 100), "AXFullScreen"), AXValue(false));
  EXPECT_EQ(simWindow(10, 100).frame, (Rect{{100, -700}, {800, 600}}));
  // Far longer than the other window's exit delay, to show that this one is not merely slow.
  scheduler.advance(std::chrono::seconds(10));
  EXPECT_EQ(read(window(10, 102), "AXFullScreen"), AXValue(true));

  // Entering covers the window's display; leaving again returns to where it was.
  desktop.updateApplication(10, [](SimApplication& app) { app.windows[0].fullScreenExitDelay = 0; });
  ASSERT_EQ(ax().setAttributeValue(window(10, 100), "AXFullScreen", AXValue(true)), AXError::success);
  // The window now sits on the upper display, so it covers that one: the top is 900 - (900 + 1080)
  // = -1080 and the size is 1920 by 1080.
  EXPECT_EQ(simWindow(10, 100).frame, (Rect{{0, -1080}, {1920, 1080}}));
  ASSERT_EQ(ax().setAttributeValue(window(10, 100), "AXFullScreen", AXValue(false)), AXError::success);
  EXPECT_EQ(simWindow(10, 100).frame, (Rect{{100, -700}, {800, 600}}));
}

TEST_F(SimAccessibilityTest, SlowApplicationsTakeTheirTimeAndHungOnesTimeOut) {
  // Time-outs belong to the handle, so these two elements are kept and reused. Asking for the
  // application again gives a handle without the 0.2 s limit, which the third measurement relies
  // on.
  AXElement slow = ax().application(20);
  ASSERT_EQ(slow.setMessagingTimeout(0.2), AXError::success);
  AXElement hung = ax().application(30);
  ASSERT_EQ(hung.setMessagingTimeout(0.2), AXError::success);

  struct Outcome {
    AXError error;
    Duration took;
  };
  std::vector<Outcome> outcomes;
  // Measures on the manual clock, so the duration is exactly what the call waited for. It must run
  // on a queue, where waiting moves that clock.
  auto timed = [&](const AXElement& element) {
    const TimePoint start = scheduler.now();
    const AXError error = ax().copyAttributeValue(element, "AXFocusedWindow").error;
    outcomes.push_back({error, scheduler.now() - start});
  };
  onQueue([&] {
    timed(slow);
    timed(hung);
    timed(ax().application(30));  // no time-out of its own: the system's default
  });
  ASSERT_EQ(outcomes.size(), 3u);
  EXPECT_EQ(outcomes[0].error, AXError::success);
  // The answer delay of 0.1 s is below the limit of 0.2 s, so the call waits 100 ms and succeeds.
  // The hung application uses up the whole 200 ms and then fails.
  EXPECT_EQ(outcomes[0].took, milliseconds(100));
  EXPECT_EQ(outcomes[1].error, AXError::cannotComplete);
  EXPECT_EQ(outcomes[1].took, milliseconds(200));
  EXPECT_EQ(outcomes[2].error, AXError::cannotComplete);
  EXPECT_EQ(outcomes[2].took, std::chrono::seconds(6));

  // The main thread cannot wait: a call that would time out fails at once.
  EXPECT_EQ(ax().copyAttributeValue(hung, "AXFocusedWindow").error, AXError::cannotComplete);
  // The slow application answers within its 0.2 s limit, so its call succeeds on the main thread
  // too.
  EXPECT_EQ(ax().copyAttributeValue(slow, "AXFocusedWindow").error, AXError::success);
}

TEST_F(SimAccessibilityTest, WithoutThePermissionEveryCallIsRefused) {
  desktop.setPermissions({.accessibility = false});
  EXPECT_EQ(ax().copyAttributeValue(ax().application(10), "AXFocusedWindow").error, AXError::apiDisabled);
  // The refused write must also leave the world alone. The origin is therefore checked through
  // simWindow, since a read through accessibility would be refused as well.
  EXPECT_EQ(ax().setAttributeValue(window(10, 100), "AXPosition", AXValue(Point{})), AXError::apiDisabled);
  EXPECT_EQ(simWindow(10, 100).frame.origin, (Point{100, 100}));
}

TEST_F(SimAccessibilityTest, WindowMenuListsTheWindowsAfterItsOwnItems) {
  const auto bar = read(ax().application(10), "AXMenuBar");
  ASSERT_TRUE(bar && bar->element());
  // The path down is menu bar, bar item, menu, menu item. A bar item has a single child, the menu,
  // and the entries hang below that.
  const auto barItems = children(*bar->element());
  ASSERT_EQ(barItems.size(), 2u);
  EXPECT_EQ(read(barItems[1], "AXTitle"), AXValue("Window"));
  const auto menu = children(barItems[1]);
  ASSERT_EQ(menu.size(), 1u);
  const auto items = children(menu[0]);
  // Two items of its own, Minimize and Fill, followed by one for each of the three windows.
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(read(items[1], "AXIdentifier"), AXValue("_zoomFill:"));
  EXPECT_EQ(read(items[1], "AXEnabled"), AXValue(true));
  EXPECT_EQ(ax().copyAttributeValue(items[1], "AXMenuItemMarkChar").error, AXError::noValue);

  struct Expected {
    std::string title;
    std::optional<std::string> mark;
  };
  // The marks tell window state: a check mark for the focused window, a diamond for the minimized
  // one and none for the rest.
  const std::vector<Expected> windows = {{"Notes", "\u2713"}, {"Draft", "\u25C6"}, {"Todo", std::nullopt}};
  for (std::size_t i = 0; i < windows.size(); ++i) {
    const AXElement& item = items[2 + i];
    EXPECT_EQ(read(item, "AXIdentifier"), AXValue("makeKeyAndOrderFront:"));
    EXPECT_EQ(read(item, "AXTitle"), AXValue(windows[i].title));
    const auto mark = read(item, "AXMenuItemMarkChar");
    // Turns a missing mark into nullopt, so that present and absent marks go through the same
    // comparison.
    EXPECT_EQ(mark ? std::optional<std::string>(*mark->string()) : std::nullopt, windows[i].mark) << windows[i].title;
  }
  // Pressing a window's item brings it forward.
  ASSERT_EQ(ax().performAction(items[4], "AXPress"), AXError::success);
  EXPECT_EQ(desktop.application(10)->windows.front().number, 102u);
}

TEST_F(SimAccessibilityTest, FillCommandFillsTheUsableAreaOfTheFocusedWindowsDisplay) {
  // Moved onto the upper display, whose usable area starts below its menu bar.
  desktop.updateApplication(10, [](SimApplication& app) { app.windows[0].frame = {{300, -800}, {600, 400}}; });
  // Index 1 of the bar is the Window menu, and index 1 of its items is Fill. The element stays
  // usable across the later updates because it denotes the item rather than a copy of its state.
  const AXElement menu = children(children(*read(ax().application(10), "AXMenuBar")->element())[1])[0];
  const AXElement fill = children(menu)[1];
  ASSERT_EQ(ax().performAction(fill, "AXPress"), AXError::success);
  // The usable area reaches up to 900 + 1055 = 1955 in bottom-left coordinates, so its top is 900
  // - 1955 = -1055, 25 below the display's top at -1080.
  EXPECT_EQ(simWindow(10, 100).frame, (Rect{{0, -1055}, {1920, 1055}}));

  // An application may put the window somewhere else; a disabled command does nothing.
  desktop.updateApplication(10, [](SimApplication& app) { app.fillFrame = Rect{{10, 40}, {800, 600}}; });
  ASSERT_EQ(ax().performAction(fill, "AXPress"), AXError::success);
  EXPECT_EQ(simWindow(10, 100).frame, (Rect{{10, 40}, {800, 600}}));
  desktop.updateApplication(10, [](SimApplication& app) { app.menus[1].items[1].enabled = false; });
  EXPECT_NE(ax().performAction(fill, "AXPress"), AXError::success);
}

TEST_F(SimAccessibilityTest, WindowNumberEntryPointMayBeMissing) {
  desktop.updateApplication(10, [](SimApplication& app) { app.windows[2].reportedNumber = 0; });
  const auto getWindow = ax().lookupGetWindow();
  ASSERT_TRUE(getWindow);
  // Starts at a value that no window has, so the checks show that the call really wrote the
  // number.
  std::uint32_t number = 7;
  EXPECT_EQ(getWindow(window(10, 100), &number), AXError::success);
  EXPECT_EQ(number, 100u);
  // The call can succeed and still yield 0, so a caller has to check the number as well as the
  // error.
  EXPECT_EQ(getWindow(window(10, 102), &number), AXError::success);
  EXPECT_EQ(number, 0u);
  EXPECT_NE(getWindow(ax().application(10), &number), AXError::success);

  ax().setWindowNumberFunctionAvailable(false);
  EXPECT_FALSE(ax().lookupGetWindow());
  // Lookups are counted whether or not they find the function: one succeeded and one failed.
  EXPECT_EQ(ax().windowNumberLookups(), 2);
}

TEST_F(SimAccessibilityTest, CallLogTellsTheThreadOfEachCall) {
  // Starts from an empty log so that the indices below match the three reads made here.
  ax().clearCalls();
  read(window(10, 100), "AXTitle");
  onQueue([&] {
    read(window(10, 100), "AXPosition");
    // The hop runs its read on the main thread while the queue's task waits for it, so the calls
    // are logged in the order title, position, size.
    EXPECT_TRUE(runOnMainAndWait(scheduler, [&] { read(window(10, 100), "AXSize"); }));
  });
  const auto calls = ax().calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_TRUE(calls[0].onMainThread);
  EXPECT_FALSE(calls[1].onMainThread);
  EXPECT_EQ(calls[1].name, "AXPosition");
  EXPECT_EQ(calls[1].window, 100u);
  EXPECT_TRUE(calls[2].onMainThread);
  EXPECT_EQ(calls[2].name, "AXSize");
}

TEST(SimAccessibilityScenarioTest, ScenarioSetsEveryAccessibilityKnob) {
  ManualScheduler scheduler;
  SimDesktop desktop(scheduler);
  // Values differ from the defaults where possible and from each other, so a member that is
  // ignored or stored in the wrong field shows up below.
  SimScenario::load(desktop, R"({
    "displays": [{"id": 1, "frame": [0, 0, 800, 600]}],
    "applications": [{"pid": 4, "bundle": "b", "name": "N", "answerDelay": 0.25, "answers": false,
      "fillFrame": [1, 2, 3, 4],
      "menus": [{"title": "Window", "listsWindows": true,
                 "items": [{"title": "Fill", "identifier": "_zoomFill:", "mark": "x", "enabled": false, "pressFails": true}]}],
      "windows": [{"number": 9, "frame": [0, 0, 10, 10], "resizable": false, "minimumSize": [50, 60],
        "refusesFrameWrites": true, "settleDelay": 0.4, "windowedFrame": [5, 6, 7, 8],
        "fullScreenExitDelay": 1.5, "keepsFullScreen": true, "reportedNumber": 0,
        "unsupportedAttributes": ["AXSize"]}]}],
    "self": 4,
    "windowNumberFunction": false,
    "frameworkStrings": {"MenuCommands": {"Window": "Fenster"}}
  })");
  const SimApplication app = *desktop.application(4);
  EXPECT_EQ(app.answerDelay, 0.25);
  EXPECT_FALSE(app.answers);
  EXPECT_EQ(app.fillFrame, (Rect{{1, 2}, {3, 4}}));
  ASSERT_EQ(app.menus.size(), 1u);
  EXPECT_TRUE(app.menus[0].listsWindows);
  const SimMenuItem& item = app.menus[0].items.at(0);
  EXPECT_EQ(item.identifier, "_zoomFill:");
  EXPECT_EQ(item.mark, "x");
  EXPECT_FALSE(item.enabled);
  EXPECT_TRUE(item.pressFails);
  const SimWindow& w = app.windows.at(0);
  EXPECT_FALSE(w.resizable);
  EXPECT_EQ(w.minimumSize, (Size{50, 60}));
  EXPECT_TRUE(w.refusesFrameWrites);
  EXPECT_EQ(w.settleDelay, 0.4);
  EXPECT_EQ(w.windowedFrame, (Rect{{5, 6}, {7, 8}}));
  EXPECT_EQ(w.fullScreenExitDelay, 1.5);
  EXPECT_TRUE(w.keepsFullScreen);
  EXPECT_EQ(w.reportedNumber, 0u);
  EXPECT_EQ(w.unsupportedAttributes, std::set<std::string>{"AXSize"});
  EXPECT_EQ(desktop.process().processIdentifier(), 4);
  EXPECT_FALSE(desktop.accessibility().lookupGetWindow());
  EXPECT_EQ(desktop.frameworkStrings().localizedString("Window", "Window", "MenuCommands"), "Fenster");
  // A key missing from the table falls back to the value passed as the second argument.
  EXPECT_EQ(desktop.frameworkStrings().localizedString("Help", "Help", "MenuCommands"), "Help");
}

TEST(SimAccessibilityScenarioTest, ScenarioRejectsImpossibleKnobs) {
  // Each text has one fault: a negative delay, a string for a flag, a menu without a title, a
  // negative minimum size, a negative window number, a number for a translation, and a string for
  // the process number.
  const std::vector<std::string> bad = {
      R"({"applications": [{"pid": 1, "bundle": "b", "name": "n", "answerDelay": -1}]})",
      R"({"applications": [{"pid": 1, "bundle": "b", "name": "n", "answers": "no"}]})",
      R"({"applications": [{"pid": 1, "bundle": "b", "name": "n", "menus": [{"items": []}]}]})",
      R"({"applications": [{"pid": 1, "bundle": "b", "name": "n", "windows": [{"number": 1, "frame": [0, 0, 1, 1], "minimumSize": [-1, 2]}]}]})",
      R"({"applications": [{"pid": 1, "bundle": "b", "name": "n", "windows": [{"number": 1, "frame": [0, 0, 1, 1], "reportedNumber": -3}]}]})",
      R"({"frameworkStrings": {"MenuCommands": {"Window": 5}}})",
      R"({"self": "me"})",
  };
  for (const std::string& text : bad) {
    // A fresh desktop for each text keeps anything loaded before the error from affecting the next
    // one.
    ManualScheduler scheduler;
    SimDesktop desktop(scheduler);
    EXPECT_THROW(SimScenario::load(desktop, text), ScenarioError) << text;
  }
}

TEST(SimScreensTest, ScreensListTheDisplaysInOrderInBottomLeftCoordinates) {
  ManualScheduler scheduler;
  SimDesktop desktop(scheduler);
  EXPECT_TRUE(desktop.screens().screens().empty());
  desktop.addDisplay({1, {{0, 0}, {1440, 900}}, {{0, 60}, {1440, 815}}, 2});
  // The second display lies to the left of the main one, so its x is negative. Both rectangles
  // must come back unchanged, without conversion to top-left coordinates.
  desktop.addDisplay({2, {{-1280, 100}, {1280, 800}}, {{-1280, 100}, {1280, 775}}, 1});
  const auto screens = desktop.screens().screens();
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_EQ(screens[0].displayID, 1u);
  EXPECT_EQ(screens[0].visibleFrame, (Rect{{0, 60}, {1440, 815}}));
  EXPECT_EQ(screens[1].frame, (Rect{{-1280, 100}, {1280, 800}}));

  // The counter belongs to the simulation and not to the general screens interface, hence the
  // cast.
  auto& sim = static_cast<SimScreens&>(desktop.screens());
  EXPECT_EQ(sim.readsOffMainThread(), 0);
  // The reads above were made on the main thread and left the counter at 0; this one, from a
  // queue, is the first to be counted.
  scheduler.queue("q").post([&] { desktop.screens().screens(); });
  scheduler.runUntilIdle();
  EXPECT_EQ(sim.readsOffMainThread(), 1);
}

}  // namespace
}  // namespace tarnwick
