/*
 * Runs QtScheduler on real threads and real time: hops from a queue to the main thread, timers,
 * pauses and shutdown. Main-thread tasks run only while a test spins the event loop, so a test
 * that merely yields or calls shutdown leaves them waiting. Each test gets a fresh scheduler,
 * because one that is shut down accepts no more work.
 */
#include "platform/qt/QtScheduler.h"

#include "platform/runtime/MainThreadHop.h"

#include <gtest/gtest.h>

#include "support/EventLoopWaits.h"
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace tarnwick {
namespace {

class QtSchedulerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Static because QCoreApplication keeps referring to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
  }
  QtScheduler scheduler;
};

TEST_F(QtSchedulerTest, QueueWorkHopsBackToTheMainThreadInOrder) {
  // Touched on the main thread alone, so it needs no lock; `offMain` is raised on the queue's
  // thread and is atomic.
  std::vector<int> seen;
  std::atomic<int> offMain{0};
  Executor& queue = scheduler.queue("tarnwick.test");
  for (int i = 0; i < 5; ++i) {
    queue.post([&, i] {
      if (!scheduler.isMainThread()) ++offMain;
      scheduler.main().post([&, i] { seen.push_back(i); });
    });
  }
  ASSERT_TRUE(spinUntil([&] { return seen.size() == 5; }));
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(offMain.load(), 5);
}

TEST_F(QtSchedulerTest, CancelledMainTaskNeverRunsAndRepeatingTimerStops) {
  bool cancelledRan = false;
  TaskHandle later = scheduler.main().postAfter(milliseconds(5), [&] { cancelledRan = true; });
  later.cancel();
  int ticks = 0;
  // Declared before it is assigned so that the callback can capture it and cancel its own timer on
  // the third tick.
  TaskHandle timer;
  timer = scheduler.main().postRepeating(milliseconds(1), [&] {
    if (++ticks == 3) timer.cancel();
  });
  bool marker = false;
  // Falls due well after the cancelled task's 5 ms and three 1 ms ticks, so a task or tick that
  // wrongly survived would have shown.
  scheduler.main().postAfter(milliseconds(30), [&] { marker = true; });
  ASSERT_TRUE(spinUntil([&] { return marker; }));
  EXPECT_FALSE(cancelledRan);
  EXPECT_EQ(ticks, 3);
}

TEST_F(QtSchedulerTest, PauseIsForQueuesOnly) {
  // Pausing the main thread would stall the event loop, so it throws; on a queue, true means the
  // pause ran its full time.
  EXPECT_THROW((void)scheduler.pause(milliseconds(1)), std::logic_error);
  std::atomic<bool> paused{false};
  scheduler.background().post([&] { paused = scheduler.pause(milliseconds(1)); });
  EXPECT_TRUE(spinUntil([&] { return paused.load(); }));
}

// Shutdown waits for the running queue task, whose long pause ends at once with "cancelled",
// and drops what is still pending.
TEST_F(QtSchedulerTest, ShutdownEndsRunningPausesAndDropsPendingWork) {
  std::atomic<bool> started{false};
  // Stays -1 if the pause never returned, 1 means it ran out, 0 that it was cut short.
  std::atomic<int> pauseAnswer{-1};
  std::atomic<bool> pendingRan{false};
  Executor& queue = scheduler.queue("poller");
  queue.post([&] {
    started = true;
    pauseAnswer = scheduler.pause(std::chrono::seconds(30)) ? 1 : 0;
  });
  // Sits behind the paused task on the same queue, so it is still pending when shutdown begins.
  queue.post([&] { pendingRan = true; });
  scheduler.background().postAfter(std::chrono::seconds(30), [&] { pendingRan = true; });
  while (!started) std::this_thread::yield();
  const auto before = std::chrono::steady_clock::now();
  scheduler.shutdown();
  // Ten seconds leaves room for a slow machine, yet is far below the 30 second pause.
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(10));
  EXPECT_EQ(pauseAnswer.load(), 0);
  EXPECT_FALSE(pendingRan.load());
  // Refusal shows in the returned handle, even for a queue first asked for after shutdown.
  EXPECT_TRUE(scheduler.queue("made late").post([&] { pendingRan = true; }).isCancelled());
  EXPECT_TRUE(scheduler.main().post([&] { pendingRan = true; }).isCancelled());
  spinUntil([] { return true; });
  EXPECT_FALSE(pendingRan.load());
}

// The event loop has stopped for good and will never take up the hop: shutdown cancels it
// instead of leaving the queue thread (and the join) waiting forever.
TEST_F(QtSchedulerTest, HopToAnEventLoopThatNeverRunsAgainIsCancelledByShutdown) {
  std::atomic<bool> started{false};
  std::atomic<int> hopAnswer{-1};
  std::atomic<bool> workRan{false};
  scheduler.queue("hopper").post([&] {
    started = true;
    // The main thread only yields and then blocks in shutdown, so the hop cannot be served and
    // must answer false.
    hopAnswer = runOnMainAndWait(scheduler, [&] { workRan = true; }) ? 1 : 0;
  });
  while (!started) std::this_thread::yield();
  scheduler.shutdown();
  EXPECT_EQ(hopAnswer.load(), 0);
  spinUntil([] { return true; });  // the abandoned main task, if it ever runs, does nothing
  EXPECT_FALSE(workRan.load());
}

}  // namespace
}  // namespace tarnwick
