#include "app/TarnwickApp.h"

#include <gtest/gtest.h>

#include "platform/ManualScheduler.h"
#include "platform/sim/SimDesktop.h"

namespace tarnwick {
namespace {

TEST(TarnwickAppTest, QuitShutsDownThroughThePlatformLifecycle) {
  ManualScheduler scheduler;
  SimDesktop desktop(scheduler);
  TarnwickApp app(desktop.platform());
  EXPECT_FALSE(app.hasShutDown());
  app.quit();
  EXPECT_TRUE(desktop.terminationRequested());
  EXPECT_TRUE(app.hasShutDown());
}

// The lifecycle outlives the program in the entry point's teardown order; quitting afterwards
// must not reach the program that is gone.
TEST(TarnwickAppTest, TerminationAfterTheProgramIsGoneReachesNothing) {
  ManualScheduler scheduler;
  SimDesktop desktop(scheduler);
  { TarnwickApp app(desktop.platform()); }
  desktop.lifecycle().terminate();
  EXPECT_TRUE(desktop.terminationRequested());
}

}  // namespace
}  // namespace tarnwick
