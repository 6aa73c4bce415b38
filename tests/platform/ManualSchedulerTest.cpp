/*
 * Specifies the virtual clock and the executors of ManualScheduler. Posting only records a task;
 * runUntilIdle() and advance() run it, moving the clock to due times instead of waiting. The main
 * executor, the background executor and the named queues share one clock and one ordering, by due
 * time and then by posting order. A queue task may pause, which holds up its own queue while
 * others go on, and shutdown cancels whatever is still waiting.
 */
#include "platform/runtime/ManualScheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarnwick {
namespace {

using std::chrono::milliseconds;

class ManualSchedulerTest : public ::testing::Test {
 protected:
  ManualScheduler scheduler;
  std::vector<std::string> log;
  // Returns a task that appends the entry to the log when run, so the log shows execution order
  // rather than posting order. The entry is captured by value because the task outlives this call.
  auto record(std::string entry) {
    return [this, entry] { log.push_back(entry); };
  }
};

TEST_F(ManualSchedulerTest, NothingRunsUntilTheTestLetsTimePass) {
  scheduler.main().post(record("posted"));
  EXPECT_TRUE(log.empty());
  scheduler.runUntilIdle();
  EXPECT_EQ(log, std::vector<std::string>{"posted"});
}

TEST_F(ManualSchedulerTest, DelayedTaskRunsExactlyAtItsDueTime) {
  const auto start = scheduler.now();
  scheduler.main().postAfter(milliseconds(85), [&] {
    log.push_back("painted");
    // Inside a task the clock shows the task's own due time.
    EXPECT_EQ(scheduler.now() - start, milliseconds(85));
  });
  scheduler.advance(milliseconds(84));
  EXPECT_TRUE(log.empty());
  // The end of an advance is inclusive: 84 + 1 ms reaches exactly 85, and the task runs.
  scheduler.advance(milliseconds(1));
  EXPECT_EQ(log, std::vector<std::string>{"painted"});
}

TEST_F(ManualSchedulerTest, TasksRunByDueTimeThenByPostingOrderAcrossExecutors) {
  scheduler.main().postAfter(milliseconds(20), record("main 20"));
  scheduler.queue("a").postAfter(milliseconds(10), record("a 10"));
  scheduler.background().post(record("background 0"));
  scheduler.queue("b").postAfter(milliseconds(10), record("b 10"));
  scheduler.main().post(record("main 0"));
  // Due at 0 are "background 0" and "main 0", in posting order; at 10 "a 10" comes before "b 10"
  // for the same reason; "main 20" is last although it was posted first.
  scheduler.advance(milliseconds(30));
  EXPECT_EQ(log, (std::vector<std::string>{"background 0", "main 0", "a 10", "b 10", "main 20"}));
}

TEST_F(ManualSchedulerTest, RepeatingTimerFiresEveryIntervalUntilCancelled) {
  int fired = 0;
  TaskHandle timer = scheduler.main().postRepeating(seconds(2.0), [&] { ++fired; });
  scheduler.advance(seconds(1.999));
  EXPECT_EQ(fired, 0);
  // The clock goes from 1.999 s to 8.000 s, so the timer fires at 2, 4, 6 and 8 s. The first
  // firing comes after one full interval, not at once.
  scheduler.advance(seconds(6.001));
  EXPECT_EQ(fired, 4);
  timer.cancel();
  scheduler.advance(seconds(10));
  EXPECT_EQ(fired, 4);
  EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(ManualSchedulerTest, RepeatingTimerCanCancelItselfFromInside) {
  int fired = 0;
  // Declared first so that the callback can capture the handle it will cancel.
  TaskHandle timer;
  timer = scheduler.main().postRepeating(milliseconds(500), [&] {
    if (++fired == 3) timer.cancel();
  });
  // Five seconds leave room for ten firings at 500 ms; the cancel during the third stops the rest.
  scheduler.advance(seconds(5));
  EXPECT_EQ(fired, 3);
}

TEST_F(ManualSchedulerTest, CancelledTaskNeverRuns) {
  // Both tasks are due at the same moment, so this shows that a cancel removes one task without
  // disturbing its neighbour.
  TaskHandle handle = scheduler.main().postAfter(milliseconds(5), record("cancelled"));
  scheduler.main().postAfter(milliseconds(5), record("kept"));
  handle.cancel();
  scheduler.advance(milliseconds(10));
  EXPECT_EQ(log, std::vector<std::string>{"kept"});
  EXPECT_TRUE(handle.isCancelled());
}

TEST_F(ManualSchedulerTest, SerialQueueKeepsOrderAndHopsBackToMain) {
  Executor& queue = scheduler.queue("tarnwick.window-snap");
  for (int i = 0; i < 3; ++i) {
    // The loop counter is captured by value because the tasks run after the loop has ended.
    queue.post([&, i] {
      EXPECT_FALSE(scheduler.isMainThread());
      log.push_back("queue " + std::to_string(i));
      scheduler.main().post([&, i] {
        EXPECT_TRUE(scheduler.isMainThread());
        log.push_back("main " + std::to_string(i));
      });
    });
  }
  scheduler.runUntilIdle();
  // Everything is due at time 0. The three queue tasks were posted before any of their hops to
  // main, so they run first and the hops follow in order.
  EXPECT_EQ(log, (std::vector<std::string>{"queue 0", "queue 1", "queue 2", "main 0", "main 1",
                                           "main 2"}));
}

TEST_F(ManualSchedulerTest, PausingQueueBlocksItsOwnQueueButLetsOthersRun) {
  Executor& queue = scheduler.queue("poller");
  int polls = 0;
  bool settled = false;
  // The world settles on the main thread after 60 ms; the queue polls every 25 ms until it sees it.
  scheduler.main().postAfter(milliseconds(60), [&] { settled = true; });
  // Polls happen at 0, 25 and 50 ms. The pause that ends at 75 ms finds settled true, which gives
  // three polls and a final clock of 75 ms. The second queue task waits behind the pauses, though
  // it was due at 0.
  queue.post([&] {
    while (!settled) {
      ++polls;
      ASSERT_TRUE(scheduler.pause(milliseconds(25)));
    }
    log.push_back("saw settle");
  });
  queue.post(record("next on queue"));
  scheduler.runUntilIdle();
  EXPECT_EQ(polls, 3);
  EXPECT_EQ(scheduler.now().time_since_epoch(), milliseconds(75));
  EXPECT_EQ(log, (std::vector<std::string>{"saw settle", "next on queue"}));
}

// Code outside a task counts as the main thread too, so the direct call throws just like the one
// inside a main task.
TEST_F(ManualSchedulerTest, MainThreadMayNotPause) {
  EXPECT_THROW((void)scheduler.pause(milliseconds(1)), std::logic_error);
  bool threw = false;
  scheduler.main().post([&] {
    // Caught inside the task, so the test sees the exception without relying on it passing through
    // the scheduler.
    try {
      (void)scheduler.pause(milliseconds(1));
    } catch (const std::logic_error&) {
      threw = true;
    }
  });
  scheduler.runUntilIdle();
  EXPECT_TRUE(threw);
}

TEST_F(ManualSchedulerTest, NamedQueueIsMadeOnceAndReused) {
  EXPECT_FALSE(scheduler.hasQueue("tarnwick.window-focus"));
  Executor& first = scheduler.queue("tarnwick.window-focus");
  // Comparing addresses proves that a name stands for one executor object, which makes it sound to
  // hold on to the reference.
  EXPECT_EQ(&first, &scheduler.queue("tarnwick.window-focus"));
  EXPECT_NE(&first, &scheduler.queue("tarnwick.window-actions"));
}

TEST_F(ManualSchedulerTest, ShutdownDropsPendingWorkOfEveryExecutorAndLaterPosts) {
  scheduler.main().postAfter(milliseconds(5), record("main"));
  scheduler.main().postRepeating(milliseconds(5), record("timer"));
  scheduler.queue("q").post(record("queue"));
  scheduler.background().postAfter(milliseconds(1), record("background"));
  scheduler.shutdown();
  // A queue can still be asked for after shutdown, but what is posted to it comes back already
  // cancelled.
  const TaskHandle late = scheduler.queue("late").post(record("late"));
  EXPECT_TRUE(late.isCancelled());
  scheduler.advance(milliseconds(100));
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(scheduler.pendingCount(), 0u);
  EXPECT_TRUE(scheduler.isShutDown());
}

// Shutdown from inside a task: the running task finishes, its later pauses answer "cancelled",
// and the queue's next task never runs.
TEST_F(ManualSchedulerTest, PausesAnswerCancelledOnceShutdownBegan) {
  std::vector<bool> answers;
  scheduler.main().postAfter(milliseconds(30), [&] { scheduler.shutdown(); });
  scheduler.queue("poller").post([&] {
    // The first pause ends at 25 ms and answers true. The second would end at 50 ms, but shutdown
    // comes at 30 ms, so it answers false, and the third is refused as well.
    for (int i = 0; i < 3; ++i) answers.push_back(scheduler.pause(milliseconds(25)));
    log.push_back("poller ended");
  });
  scheduler.queue("poller").post(record("next on queue"));
  scheduler.runUntilIdle();
  EXPECT_EQ(answers, (std::vector<bool>{true, false, false}));
  EXPECT_EQ(log, std::vector<std::string>{"poller ended"});
}

}  // namespace
}  // namespace tarnwick
