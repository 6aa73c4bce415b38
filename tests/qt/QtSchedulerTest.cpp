#include "platform/qt/QtScheduler.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <mutex>
#include <vector>

namespace tarnwick {
namespace {

// Runs the main event loop until `done` says so; the long guard only ends a broken test.
template <typename Done>
bool spinUntil(Done done) {
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  poll.start(1);
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);
  loop.exec();
  return done();
}

class QtSchedulerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
  }
  QtScheduler scheduler;
};

TEST_F(QtSchedulerTest, QueueWorkHopsBackToTheMainThreadInOrder) {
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
  TaskHandle timer;
  timer = scheduler.main().postRepeating(milliseconds(1), [&] {
    if (++ticks == 3) timer.cancel();
  });
  bool marker = false;
  scheduler.main().postAfter(milliseconds(30), [&] { marker = true; });
  ASSERT_TRUE(spinUntil([&] { return marker; }));
  EXPECT_FALSE(cancelledRan);
  EXPECT_EQ(ticks, 3);
}

TEST_F(QtSchedulerTest, PauseIsForQueuesOnly) {
  EXPECT_THROW(scheduler.pause(milliseconds(1)), std::logic_error);
  std::atomic<bool> paused{false};
  scheduler.background().post([&] {
    scheduler.pause(milliseconds(1));
    paused = true;
  });
  EXPECT_TRUE(spinUntil([&] { return paused.load(); }));
}

}  // namespace
}  // namespace tarnwick
