#include "services/switcher/WindowFocusHistory.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/runtime/ManualScheduler.h"
#include "platform/sim/SimAccessibility.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimProcessInfo.h"
#include "support/SwitcherWorld.h"

namespace tarnwick {
namespace {

using std::chrono::milliseconds;
using test_support::simApplication;
using test_support::simWindow;

constexpr std::int32_t kAppA = 10;
constexpr std::int32_t kAppB = 20;
constexpr std::int32_t kAppC = 30;
constexpr std::int32_t kSelf = 40;
constexpr std::int32_t kHung = 50;

class WindowFocusHistoryTest : public ::testing::Test {
 protected:
  WindowFocusHistoryTest() {
    desktop.addApplication(
        simApplication(kAppA, "Alpha", {simWindow(100, "A1"), simWindow(101, "A2")}));
    desktop.addApplication(
        simApplication(kAppB, "Beta", {simWindow(200, "B1"), simWindow(201, "B2")}));
    desktop.addApplication(simApplication(kAppC, "Gamma", {simWindow(300, "C1")}));
    desktop.addApplication(simApplication(kSelf, "Tarnwick", {simWindow(400, "Settings")}));
    SimApplication hung = simApplication(kHung, "Hung", {simWindow(500, "Stuck")});
    hung.answers = false;
    desktop.addApplication(hung);
    desktop.process().setProcessIdentifier(kSelf);
    makeHistory();
  }

  void makeHistory() {
    history = std::make_unique<WindowFocusHistory>(desktop.platform(), [this](std::int32_t pid) {
      EXPECT_TRUE(scheduler.isMainThread());
      focused.push_back(pid);
    });
  }
  void watch(std::optional<std::int32_t> pid) {
    history->watch(pid);
    scheduler.runUntilIdle();
  }
  // The user (or an activation) brings a window to the front of its application.
  void raise(std::int32_t pid, std::uint32_t number) {
    desktop.accessibility().performAction(desktop.accessibility().windowElement(pid, number),
                                          "AXRaise");
    scheduler.runUntilIdle();
  }
  std::vector<std::string> titles() {
    std::vector<std::string> list;
    for (const WindowFocusRecord& record : history->snapshot()) list.push_back(record.title);
    return list;
  }
  SwitchWindow window(std::int32_t pid, std::uint32_t number, std::string title) {
    return SwitchWindow{.element = desktop.accessibility().windowElement(pid, number),
                        .app = {.pid = pid},
                        .windowTitle = std::move(title),
                        .accessibilityID = number};
  }
  // A switch from A1 to B2 as the switcher makes it: announced, then the target application
  // comes to the front and the engine watches it.
  void switchToB2() {
    history->willSelect(window(kAppB, 201, "B2"), window(kAppA, 100, "A1"));
    scheduler.runUntilIdle();
  }

  ManualScheduler scheduler;
  SimDesktop desktop{scheduler};
  std::vector<std::int32_t> focused;
  std::unique_ptr<WindowFocusHistory> history;
};

TEST_F(WindowFocusHistoryTest, RecordsTheFocusedWindowAndEachChangeNewestFirst) {
  watch(kAppA);
  EXPECT_EQ(titles(), (std::vector<std::string>{"A1"}));
  raise(kAppA, 101);
  EXPECT_EQ(titles(), (std::vector<std::string>{"A2", "A1"}));
  // A window already remembered moves to the front.
  raise(kAppA, 100);
  EXPECT_EQ(titles(), (std::vector<std::string>{"A1", "A2"}));
  EXPECT_EQ(focused, (std::vector<std::int32_t>{kAppA, kAppA, kAppA}));
  const WindowFocusRecord first = history->snapshot().front();
  EXPECT_EQ(first.pid, kAppA);
  EXPECT_EQ(first.windowID, 100u);
  EXPECT_EQ(first.element, desktop.accessibility().windowElement(kAppA, 100));
}

TEST_F(WindowFocusHistoryTest, FollowsOneApplicationAtATimeAndKeepsEveryApplicationsRecords) {
  watch(kAppA);
  watch(kAppA);  // the same: nothing
  EXPECT_EQ(desktop.accessibility().observerCount(), 1u);
  EXPECT_EQ(focused.size(), 1u);

  watch(kAppB);
  EXPECT_EQ(titles(), (std::vector<std::string>{"B1", "A1"}));
  EXPECT_EQ(desktop.accessibility().observerCount(), 1u);
  raise(kAppA, 101);  // no longer watched
  EXPECT_EQ(titles(), (std::vector<std::string>{"B1", "A1"}));

  watch(std::nullopt);
  EXPECT_TRUE(titles().empty());
  EXPECT_EQ(desktop.accessibility().observerCount(), 0u);
}

TEST_F(WindowFocusHistoryTest, ASwitchEndsWithTheTargetFirstAndTheWindowLeftSecond) {
  watch(kAppA);
  raise(kAppA, 101);
  raise(kAppA, 100);  // A1 in front, A2 behind it
  switchToB2();
  raise(kAppA, 101);  // the application left reports a focus change: noise
  desktop.setFrontApplication(kAppB);
  watch(kAppB);       // the target application first reports B1: noise
  raise(kAppB, 201);  // then the target
  EXPECT_EQ(titles(), (std::vector<std::string>{"B2", "A1", "A2"}));
}

TEST_F(WindowFocusHistoryTest, FocusNoiseIsIgnoredForOneSecond) {
  struct Case {
    Duration after;
    bool recorded;
  };
  for (const Case c : {Case{milliseconds(999), false}, Case{milliseconds(1000), true}}) {
    raise(kAppA, 100);  // A1 in front again
    makeHistory();
    watch(kAppA);
    switchToB2();
    scheduler.advance(c.after);
    raise(kAppA, 101);
    EXPECT_EQ(titles().front() == "A2", c.recorded) << c.after.count();
  }
}

TEST_F(WindowFocusHistoryTest, AThirdApplicationEndsTheSwitchAndIsRecorded) {
  watch(kAppA);
  switchToB2();
  watch(kAppC);
  watch(kAppB);  // B1 is no longer noise
  EXPECT_EQ(titles(), (std::vector<std::string>{"B1", "C1", "A1"}));
}

TEST_F(WindowFocusHistoryTest, KeepsTheLastHundredWindowsAndTellsEqualTitlesApart) {
  std::vector<SimWindow> many;
  for (std::uint32_t n = 1; n <= 101; ++n) many.push_back(simWindow(1000 + n, "Doc"));
  desktop.addApplication(simApplication(60, "Many", many));
  watch(60);  // Doc 1001
  for (std::uint32_t n = 2; n <= 101; ++n) raise(60, 1000 + n);
  const auto records = history->snapshot();
  ASSERT_EQ(records.size(), WindowFocusHistory::kLimit);
  EXPECT_EQ(records.front().windowID, 1101u);
  EXPECT_EQ(records.back().windowID, 1002u);  // the first, 1001, was dropped

  // Without window numbers, elements tell the windows of one title apart.
  desktop.accessibility().setWindowNumberFunctionAvailable(false);
  makeHistory();
  watch(60);  // Doc 1101
  raise(60, 1001);
  raise(60, 1002);
  raise(60, 1001);
  ASSERT_EQ(history->snapshot().size(), 3u);
  EXPECT_FALSE(history->snapshot().front().windowID);
  EXPECT_EQ(history->snapshot().front().element, desktop.accessibility().windowElement(60, 1001));
}

TEST_F(WindowFocusHistoryTest, ANotificationArrivingAfterTheHistoryIsGoneDoesNothing) {
  watch(kAppA);
  focused.clear();
  // Posted to the main queue, not yet delivered, when the history goes.
  desktop.accessibility().performAction(desktop.accessibility().windowElement(kAppA, 101),
                                        "AXRaise");
  history.reset();
  scheduler.runUntilIdle();
  EXPECT_TRUE(focused.empty());

  // Delivered, its work queued, and then the history goes.
  makeHistory();
  watch(kAppA);
  focused.clear();
  desktop.accessibility().performAction(desktop.accessibility().windowElement(kAppA, 100),
                                        "AXRaise");
  scheduler.main().post([this] { history.reset(); });
  scheduler.runUntilIdle();
  EXPECT_TRUE(focused.empty());
  EXPECT_EQ(desktop.accessibility().observerCount(), 0u);
}

// An application that cannot be observed, whether no observer is made for it or its
// notification cannot be registered: the window focused when watching starts is recorded once,
// later focus changes in it are not seen, and watching another application works as before.
TEST_F(WindowFocusHistoryTest, AnApplicationThatCannotBeObservedHasItsFocusedWindowRecordedOnce) {
  for (const SimObserving observing :
       {SimObserving::observerRefused, SimObserving::notificationsRefused}) {
    SCOPED_TRACE(observing == SimObserving::observerRefused ? "no observer" : "no notification");
    desktop.updateApplication(kAppA, [observing](SimApplication& app) { app.observing = observing; });
    raise(kAppA, 100);
    raise(kAppB, 200);
    makeHistory();
    focused.clear();
    watch(kAppA);
    EXPECT_EQ(titles(), (std::vector<std::string>{"A1"}));
    EXPECT_EQ(focused, (std::vector<std::int32_t>{kAppA}));
    EXPECT_EQ(desktop.accessibility().observersInRunLoop(), 0u);
    raise(kAppA, 101);
    EXPECT_EQ(titles(), (std::vector<std::string>{"A1"}));
    EXPECT_EQ(focused.size(), 1u);

    watch(kAppB);
    raise(kAppB, 201);
    EXPECT_EQ(titles(), (std::vector<std::string>{"B2", "B1", "A1"}));
    raise(kAppA, 100);
    watch(kAppA);  // the front application again: its window focused now, once
    EXPECT_EQ(titles(), (std::vector<std::string>{"A1", "B2", "B1"}));
    watch(std::nullopt);
  }
}

TEST_F(WindowFocusHistoryTest, TheProgramsOwnFocusedWindowIsReadOnTheMainThread) {
  desktop.accessibility().clearCalls();
  watch(kSelf);
  EXPECT_EQ(titles(), (std::vector<std::string>{"Settings"}));
  bool read = false;
  for (const SimAXCall& call : desktop.accessibility().calls()) {
    if (call.kind == SimAXCall::Kind::read) {
      EXPECT_TRUE(call.onMainThread) << call.name;
      read = true;
    }
  }
  EXPECT_TRUE(read);
}

TEST_F(WindowFocusHistoryTest, AnApplicationThatDoesNotAnswerIsGivenUpQuickly) {
  const TimePoint start = scheduler.now();
  watch(kHung);
  EXPECT_TRUE(titles().empty());
  EXPECT_EQ(desktop.accessibility().observersInRunLoop(), 0u);
  // Registering the notification and reading the focused window: 0.2 s each.
  EXPECT_EQ(scheduler.now() - start, milliseconds(400));
  watch(kAppA);
  EXPECT_EQ(titles(), (std::vector<std::string>{"A1"}));
}

}  // namespace
}  // namespace tarnwick
