#include "platform/MainThreadHop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ManualScheduler.h"

namespace tarnwick {
namespace {

TEST(MainThreadHopTest, QueueWaitsForTheMainThreadWithoutTheClockMoving) {
  ManualScheduler scheduler;
  std::vector<std::string> log;
  scheduler.queue("q").post([&] {
    const TimePoint before = scheduler.now();
    const int answer = runOnMainAndWait(scheduler, [&] {
      log.push_back(scheduler.isMainThread() ? "work on main" : "work elsewhere");
      return 42;
    });
    log.push_back("queue got " + std::to_string(answer));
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
  runOnMainAndWait(scheduler, [&] { ran = true; });
  EXPECT_TRUE(ran);
  EXPECT_EQ(scheduler.pendingCount(), 0u);
}

}  // namespace
}  // namespace tarnwick
