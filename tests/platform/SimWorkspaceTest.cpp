#include "platform/sim/SimWorkspace.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/runtime/ManualScheduler.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimScenario.h"

namespace tarnwick {
namespace {

constexpr const char* kSimWorkspaceWorld = R"({
  "applications": [
    {"pid": 10, "bundle": "com.example.editor", "name": "Editor"},
    {"pid": 20, "bundle": "com.example.agent", "name": "Agent", "policy": "accessory"},
    {"pid": 30, "bundle": "com.example.viewer", "name": "Viewer", "hidden": true}
  ],
  "front": 10
})";

class SimWorkspaceTest : public ::testing::Test {
 protected:
  SimWorkspaceTest() {
    SimScenario::load(desktop, kSimWorkspaceWorld);
    scheduler.runUntilIdle();  // the scenario's own front application
  }

  ManualScheduler scheduler;
  SimDesktop desktop{scheduler};
  Workspace& workspace = desktop.workspace();
};

TEST_F(SimWorkspaceTest, ListsTheApplicationsInTheirOrderAsTheyAreNow) {
  const auto apps = workspace.runningApplications();
  ASSERT_EQ(apps.size(), 3u);
  EXPECT_EQ(apps[0], (RunningApplication{10, "com.example.editor", "Editor",
                                         ActivationPolicy::regular, false, false,
                                         "/Applications/Editor.app"}));
  EXPECT_EQ(apps[1].activationPolicy, ActivationPolicy::accessory);
  EXPECT_TRUE(apps[2].hidden);
  EXPECT_EQ(workspace.frontmostApplication()->pid, 10);
  EXPECT_FALSE(workspace.runningApplication(99));

  desktop.updateApplication(30, [](SimApplication& app) { app.hidden = false; });
  EXPECT_FALSE(workspace.runningApplication(30)->hidden);
  // One that quits stays listed, terminated, and is no longer in front.
  ASSERT_TRUE(desktop.terminateApplication(10));
  EXPECT_FALSE(desktop.terminateApplication(10));
  EXPECT_TRUE(workspace.runningApplication(10)->terminated);
  EXPECT_EQ(workspace.runningApplications().size(), 3u);
  EXPECT_FALSE(workspace.frontmostApplication());
}

TEST_F(SimWorkspaceTest, NotificationsArriveOnTheMainQueueWhileSubscribed) {
  std::vector<std::string> heard;
  Subscription activated = workspace.onDidActivateApplication(
      [&](const RunningApplication& app) { heard.push_back("activated " + *app.localizedName); });
  Subscription terminated = workspace.onDidTerminateApplication(
      [&](const RunningApplication& app) { heard.push_back("terminated " + *app.localizedName); });
  Subscription launched = workspace.onDidLaunchApplication(
      [&](const RunningApplication& app) { heard.push_back("launched " + *app.localizedName); });

  desktop.setFrontApplication(30);
  desktop.setFrontApplication(30);  // no change, no notification
  desktop.terminateApplication(20);
  desktop.addApplication({.pid = 40, .bundleIdentifier = "com.example.late", .name = "Late"});
  EXPECT_TRUE(heard.empty());
  scheduler.runUntilIdle();
  EXPECT_EQ(heard, (std::vector<std::string>{"activated Viewer", "terminated Agent", "launched Late"}));

  activated.reset();
  desktop.setFrontApplication(10);
  scheduler.runUntilIdle();
  EXPECT_EQ(heard.size(), 3u);
}

TEST(SimWorkspaceLifetimeTest, NotificationsPendingWhenTheWorldGoesDoNothing) {
  ManualScheduler scheduler;
  int heard = 0;
  Subscription subscription;
  {
    SimDesktop desktop(scheduler);
    SimScenario::load(desktop, kSimWorkspaceWorld);
    subscription = desktop.workspace().onActiveSpaceDidChange([&] { ++heard; });
    desktop.addDisplay({.id = 1,
                        .frame = {{0, 0}, {100, 100}},
                        .visibleFrame = {{0, 0}, {100, 100}},
                        .scale = 1,
                        .spaces = {{1}, {2}}});
    desktop.showSpace(1, 2);
  }
  scheduler.runUntilIdle();
  EXPECT_EQ(heard, 0);
  subscription.reset();  // after the world: does nothing
}

}  // namespace
}  // namespace tarnwick
