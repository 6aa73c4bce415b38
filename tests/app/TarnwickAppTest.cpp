#include "app/TarnwickApp.h"

#include <gtest/gtest.h>

#include "platform/runtime/ManualScheduler.h"
#include "platform/sim/SimDesktop.h"
#include "services/input/InputEngine.h"
#include "services/pointer/PointerTuner.h"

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

// Quitting gives the pointer back as it was before the program tuned it.
TEST(TarnwickAppTest, QuittingGivesThePointerSettingsBack) {
  ManualScheduler scheduler;
  SimDesktop desktop(scheduler);
  SimMouse mouse;
  mouse.properties[PointerTuner::kSpeedKey] = std::int64_t{45056};
  const auto id = desktop.addMouse(mouse);
  const auto speed = [&] {
    return std::get<std::int64_t>(desktop.mouse(id)->properties.at(PointerTuner::kSpeedKey));
  };

  TarnwickApp app(desktop.platform());
  EXPECT_TRUE(app.model().engine().isTapEnabled()) << "the model starts the engine";
  Configuration config;
  MouseOptions options;
  options.enabled = true;
  options.pointerMode = PointerMode::accelerated;
  options.trackingSpeed = 3.0;
  config.setMouse(options);
  app.model().setConfig(config);
  scheduler.runUntilIdle();
  EXPECT_EQ(speed(), PointerTuner::speedValue(3.0));

  app.quit();
  EXPECT_EQ(speed(), 45056);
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
