/*
 * Checks postWithReply(), which runs work on one executor and hands its result to a reply on
 * another. The owner's token decides whether the reply still runs, and it is tested after the
 * work, not just at posting time.
 */
#include "platform/runtime/QueueReply.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/ManualScheduler.h"

namespace tarnwick {
namespace {

TEST(QueueReplyTest, TheReplyRunsOnTheMainExecutorAfterTheWork) {
  ManualScheduler scheduler;
  Lifetime owner;
  std::vector<std::string> log;
  postWithReply(
      scheduler.queue("tarnwick.test"), scheduler.main(), owner.token(),
      [&log] {
        log.push_back("work");
        return 42;
      },
      [&log](int answer) { log.push_back("reply " + std::to_string(answer)); });
  EXPECT_TRUE(log.empty());
  scheduler.runUntilIdle();
  EXPECT_EQ(log, (std::vector<std::string>{"work", "reply 42"}));
}

TEST(QueueReplyTest, NoReplyReachesAnOwnerThatWentWhileTheWorkRan) {
  ManualScheduler scheduler;
  // Held by pointer so that the work can destroy the owner partway through.
  auto owner = std::make_unique<Lifetime>();
  bool worked = false;
  bool replied = false;
  postWithReply(
      scheduler.background(), scheduler.main(), owner->token(),
      [&] {
        worked = true;
        owner.reset();  // the owner goes before the answer is back
      },
      [&] { replied = true; });
  scheduler.runUntilIdle();
  EXPECT_TRUE(worked);
  EXPECT_FALSE(replied);
}

}  // namespace
}  // namespace tarnwick
