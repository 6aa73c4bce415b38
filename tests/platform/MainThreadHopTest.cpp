#include "platform/runtime/MainThreadHop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/ManualScheduler.h"

namespace tarnwick {
namespace {

TEST(MainThreadHopTest, QueueWaitsForTheMainThreadWithoutTheClockMoving) {
  ManualScheduler scheduler;
  std::vector<std::string> log;
  scheduler.queue("q").post([&] {
    const TimePoint before = scheduler.now();
    const std::optional<int> answer = runOnMainAndWait(scheduler, [&] {
      log.push_back(scheduler.isMainThread() ? "work on main" : "work elsewhere");
      return 42;
    });
    log.push_back("queue got " + std::to_string(answer.value_or(-1)));
    EXPECT_EQ(scheduler.now(), before);
  });
  // Queued behind the hopping task: it must not run in the meantime.
  scheduler.queue("q").post([&] { log.push_back("next queue task"); });
  scheduler.runUntilIdle();
  EXPECT_EQ(log, (std::vector<std::string>{"work on main", "queue got 42", "next queue task"}));
}

TEST(MainThreadHopTest, OnTheMainThreadTheWorkRunsAtOnce) {
  ManualScheduler scheduler;
  bool ran = false;
  EXPECT_TRUE(runOnMainAndWait(scheduler, [&] { ran = true; }));
  EXPECT_TRUE(ran);
  EXPECT_EQ(scheduler.pendingCount(), 0u);
}

// The main thread shuts the scheduler down before it takes up the hop: the queue gives up, and
// the work, which lives on the queue task's stack, never runs.
TEST(MainThreadHopTest, ShutdownBeforeTheMainThreadTookItUpCancelsTheHop) {
  ManualScheduler scheduler;
  bool ran = false;
  std::optional<std::optional<int>> answer;
  scheduler.queue("q").post([&] { answer = runOnMainAndWait(scheduler, [&] { ran = true; return 1; }); });
  // Due before the hop's own main task, which the queue task posts once it runs.
  scheduler.main().post([&] { scheduler.shutdown(); });
  scheduler.runUntilIdle();
  ASSERT_TRUE(answer.has_value());
  EXPECT_FALSE(answer->has_value());
  EXPECT_FALSE(ran);
  EXPECT_EQ(scheduler.pendingCount(), 0u);
}

}  // namespace
}  // namespace tarnwick
