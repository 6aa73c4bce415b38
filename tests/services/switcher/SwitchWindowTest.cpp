/*
 * Checks what a window value reports about itself, its badges and window number, and then what
 * window actions do to a simulated desktop. The fixture builds a desktop with three applications
 * and ends one of them. A test makes a target from a pid and a window number, runs an action on
 * the window-actions queue until the scheduler is idle, then reads the simulated window back or
 * inspects the log of accessibility calls. Tests that judge the log clear it first.
 */
#include "services/switcher/SwitchWindowControl.h"

#include <gtest/gtest.h>

#include "platform/runtime/ManualScheduler.h"
#include "platform/sim/SimAccessibility.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimProcessInfo.h"
#include "support/SwitcherWorld.h"

namespace tarnwick {
namespace {

using test_support::simApplication;
using test_support::simWindow;

// Keeps the order of states(), so comparing with a case's list checks the order of the badges too.
std::vector<std::string> labels(const SwitchWindow& window) {
  std::vector<std::string> list;
  for (const SwitchWindowState& state : window.states()) list.push_back(state.label());
  return list;
}

TEST(SwitchWindowStatesTest, BadgesInTheirOrderWithAtMostOneForWhereTheWindowIs) {
  const WindowSurface offScreen{.id = 7, .onScreen = false};
  const WindowSurface onScreen{.id = 7, .onScreen = true};
  struct Case {
    const char* what;
    SwitchWindow window;
    std::vector<std::string> labels;
  };
  // An off-screen surface earns a badge only when the window is neither minimized nor hidden. One
  // Space number is named, as {3} gives "Space 3", while {1, 2} collapses into "Multiple Spaces".
  const std::vector<Case> cases = {
      {"full screen on one Space",
       {.fullScreen = true, .spaceNumbers = {3}},
       {"Full screen", "Space 3"}},
      {"on two Spaces", {.spaceNumbers = {1, 2}}, {"Multiple Spaces"}},
      {"minimized, surface off screen", {.minimized = true, .surface = offScreen}, {"Minimized"}},
      {"hidden, surface off screen", {.hidden = true, .surface = offScreen}, {"Hidden"}},
      {"visible, surface off screen", {.surface = offScreen}, {"Off screen"}},
      {"visible, surface on screen", {.surface = onScreen}, {}},
      {"visible, no surface", {}, {}},
      {"everything",
       {.minimized = true, .hidden = true, .fullScreen = true, .spaceNumbers = {2}},
       {"Minimized", "Hidden", "Full screen", "Space 2"}},
  };
  for (const Case& c : cases) EXPECT_EQ(labels(c.window), c.labels) << c.what;
  // The accessibility number 5 wins over the surface's 7; the surface's counts only without it,
  // and with neither there is no number.
  EXPECT_EQ((SwitchWindow{.surface = onScreen, .accessibilityID = 5}).windowNumber(), 5u);
  EXPECT_EQ((SwitchWindow{.surface = onScreen}).windowNumber(), 7u);
  EXPECT_FALSE(SwitchWindow{}.windowNumber());
}

// An editor with a window, a minimized one, one whose full screen cannot be changed and one
// without minimize attribute; an application that quit; the program itself.
class SwitchWindowPerformTest : public ::testing::Test {
 protected:
  SwitchWindowPerformTest() {
    SimWindow draft = simWindow(101, "Draft");
    draft.minimized = true;
    SimWindow fixed = simWindow(102, "Fixed");
    fixed.readOnlyAttributes = {"AXFullScreen"};
    SimWindow odd = simWindow(103, "Odd");
    odd.unsupportedAttributes = {"AXMinimized"};
    desktop.addApplication(
        simApplication(10, "Editor", {simWindow(100, "Notes"), draft, fixed, odd}));
    desktop.addApplication(simApplication(20, "Gone", {simWindow(200, "Last")}));
    desktop.terminateApplication(20);
    desktop.addApplication(simApplication(40, "Tarnwick", {simWindow(400, "Settings")}));
    // Makes pid 40 the running program itself, on which the main-thread test depends.
    desktop.process().setProcessIdentifier(40);
  }

  // Only the element and pid are set. The minimized flag stays false even for Draft, so restoring
  // Draft shows that the action goes by the live window, not by this value.
  SwitchWindow window(std::int32_t pid, std::uint32_t number) {
    return SwitchWindow{.element = desktop.accessibility().windowElement(pid, number),
                        .app = {.pid = pid}};
  }
  // An unknown pid throws from value(), but an unknown number gives a default window.
  SimWindow simWindowOf(std::int32_t pid, std::uint32_t number) {
    const SimApplication app = desktop.application(pid).value();
    for (const SimWindow& w : app.windows) {
      if (w.number == number) return w;
    }
    return {};
  }
  // Counts whatever is not a read, so a query whether an attribute is settable counts as well.
  std::size_t writes() {
    std::size_t count = 0;
    for (const SimAXCall& call : desktop.accessibility().calls())
      count += call.kind != SimAXCall::Kind::read;
    return count;
  }
  // Performs as the switcher does: on its window-actions queue.
  bool perform(const SwitchWindow& target, SwitchWindowAction action) {
    bool result = false;
    scheduler.queue("tarnwick.window-actions").post([&] {
      result = SwitchWindowControl(catalog).perform(target, action);
    });
    // The task writes to the local result by reference, so it has to finish before this returns.
    scheduler.runUntilIdle();
    return result;
  }

  // Declaration order matters: the desktop is built on the scheduler and the catalog on the
  // desktop's platform.
  ManualScheduler scheduler;
  SimDesktop desktop{scheduler};
  WindowCatalog catalog{desktop.platform()};
};

TEST_F(SwitchWindowPerformTest, MinimizesAndRestoresTogglesFullScreenAndCloses) {
  EXPECT_TRUE(perform(window(10, 100), SwitchWindowAction::minimizeOrRestore));
  EXPECT_TRUE(simWindowOf(10, 100).minimized);
  // Draft starts minimized, so the same action restores it; the later steps then use this restored
  // window.
  EXPECT_TRUE(perform(window(10, 101), SwitchWindowAction::minimizeOrRestore));
  EXPECT_FALSE(simWindowOf(10, 101).minimized);

  EXPECT_TRUE(perform(window(10, 101), SwitchWindowAction::fullScreen));
  EXPECT_TRUE(simWindowOf(10, 101).fullScreen);

  EXPECT_TRUE(perform(window(10, 101), SwitchWindowAction::close));
  // Four windows less the closed one.
  EXPECT_EQ(desktop.application(10)->windows.size(), 3u);
}

TEST_F(SwitchWindowPerformTest, RefusesWithoutWritingWhatCannotWork) {
  desktop.accessibility().clearCalls();
  EXPECT_FALSE(perform(window(10, 102), SwitchWindowAction::fullScreen));  // readable, not settable
  EXPECT_FALSE(perform(window(10, 103), SwitchWindowAction::minimizeOrRestore));
  EXPECT_FALSE(perform(window(20, 200), SwitchWindowAction::close));  // its application quit
  EXPECT_EQ(writes(), 1u);                                            // the settable query only

  desktop.accessibility().clearCalls();
  // With no accessibility element the action is refused before even a read is made.
  SwitchWindow menuOnly{.menuEntry = WindowMenuEntry{.item = AXElement(10, 9), .title = "Notes"},
                        .app = {.pid = 10}};
  EXPECT_FALSE(perform(menuOnly, SwitchWindowAction::close));
  EXPECT_TRUE(desktop.accessibility().calls().empty());
}

TEST_F(SwitchWindowPerformTest, TheProgramsOwnWindowsAreTouchedOnTheMainThread) {
  desktop.accessibility().clearCalls();
  EXPECT_TRUE(perform(window(40, 400), SwitchWindowAction::minimizeOrRestore));
  EXPECT_TRUE(simWindowOf(40, 400).minimized);
  const auto calls = desktop.accessibility().calls();
  // Without this, an empty log would let the loop below pass unnoticed.
  ASSERT_FALSE(calls.empty());
  for (const SimAXCall& call : calls) EXPECT_TRUE(call.onMainThread) << call.name;

  // Once the program is quitting, it no longer waits for the main thread.
  bool result = true;
  // The result starts as true, so false can only come from perform. Shutdown happens inside the
  // task, just before the action that would need the main thread.
  scheduler.queue("tarnwick.window-actions").post([&] {
    scheduler.shutdown();
    result = SwitchWindowControl(catalog).perform(window(40, 400),
                                                  SwitchWindowAction::minimizeOrRestore);
  });
  scheduler.runUntilIdle();
  EXPECT_FALSE(result);
}

}  // namespace
}  // namespace tarnwick
