/*
 * Checks the simulated desktop's workspace: its list of applications, its notifications, and how
 * it reveals files in the file browser. A change made on the desktop can be read back through the
 * workspace at once, but subscribers hear of it only when the scheduler runs, so a test of
 * notifications must drain the scheduler between the change and the check. The fixture's tests
 * share one small world without displays. The others build what they need themselves, and the last
 * one destroys the desktop while its scheduler and subscription live on.
 */
#include "platform/sim/SimWorkspace.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/runtime/ManualScheduler.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimFileViewer.h"
#include "platform/sim/SimScenario.h"

namespace tarnwick {
namespace {

// One application each of the ordinary, accessory and hidden kinds. The editor gives no policy,
// hidden state or path, so the first test also checks what these default to.
constexpr const char* kSimWorkspaceWorld = R"({
  "applications": [
    {"pid": 10, "bundle": "com.example.editor", "name": "Editor"},
    {"pid": 20, "bundle": "com.example.agent", "name": "Agent", "policy": "accessory"},
    {"pid": 30, "bundle": "com.example.viewer", "name": "Viewer", "hidden": true}
  ],
  "front": 10
})";

// Gives each test a freshly loaded desktop with an empty queue.
class SimWorkspaceTest : public ::testing::Test {
 protected:
  SimWorkspaceTest() {
    SimScenario::load(desktop, kSimWorkspaceWorld);
    scheduler.runUntilIdle();  // the scenario's own front application
  }

  // The order of these three matters: the desktop is built on the scheduler, and the workspace is
  // a reference obtained from the desktop.
  ManualScheduler scheduler;
  SimDesktop desktop{scheduler};
  Workspace& workspace = desktop.workspace();
};

TEST_F(SimWorkspaceTest, ListsTheApplicationsInTheirOrderAsTheyAreNow) {
  const auto apps = workspace.runningApplications();
  ASSERT_EQ(apps.size(), 3u);
  // Compares the whole record. The path is not in the scenario; "Editor" gives
  // /Applications/Editor.app.
  EXPECT_EQ(apps[0], (RunningApplication{10, "com.example.editor", "Editor",
                                         ActivationPolicy::regular, false, false,
                                         "/Applications/Editor.app"}));
  EXPECT_EQ(apps[1].activationPolicy, ActivationPolicy::accessory);
  EXPECT_TRUE(apps[2].hidden);
  EXPECT_EQ(workspace.frontmostApplication()->pid, 10);
  // An unknown pid gives an empty result, not an error.
  EXPECT_FALSE(workspace.runningApplication(99));

  // The change shows in the next query without running the scheduler.
  desktop.updateApplication(30, [](SimApplication& app) { app.hidden = false; });
  EXPECT_FALSE(workspace.runningApplication(30)->hidden);
  // One that quits stays listed, terminated, and is no longer in front.
  ASSERT_TRUE(desktop.terminateApplication(10));
  // Terminating twice is refused, so a caller can tell whether it ended anything.
  EXPECT_FALSE(desktop.terminateApplication(10));
  EXPECT_TRUE(workspace.runningApplication(10)->terminated);
  EXPECT_EQ(workspace.runningApplications().size(), 3u);
  // No other application moves up by itself: the front stays empty until one is set.
  EXPECT_FALSE(workspace.frontmostApplication());
}

TEST_F(SimWorkspaceTest, NotificationsArriveOnTheMainQueueWhileSubscribed) {
  // Declared before the subscriptions, whose callbacks hold a reference to it, so that it is
  // destroyed after them.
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
  // All the changes are made by now, but nothing may be delivered from inside the calls that made
  // them.
  EXPECT_TRUE(heard.empty());
  scheduler.runUntilIdle();
  // Delivered in the order of the changes, with one activation for the two identical calls.
  EXPECT_EQ(heard, (std::vector<std::string>{"activated Viewer", "terminated Agent", "launched Late"}));

  activated.reset();
  desktop.setFrontApplication(10);
  scheduler.runUntilIdle();
  // The count stays at three because the activation has no subscriber left; the two subscriptions
  // still held do not hear it.
  EXPECT_EQ(heard.size(), 3u);
}

// Paths are grouped by folder in the order the folders first appear, and a repeated path counts
// once: A.app, B.txt, C.app, A.app gives Applications with A.app and C.app, then me with B.txt. A
// trailing slash is ignored, the root folder has a title of its own, and a relative path, an empty
// one or "/" itself gives no folder.
TEST(SimFileViewerTest, EachPathsFolderIsShownWithItsItemsSelected) {
  using Folders = std::vector<SimFileViewer::Folder>;
  struct Case {
    std::vector<std::string> paths;
    Folders folders;
  };
  const std::vector<Case> cases = {
      {{"/Applications/Tarnwick.app"}, {{"/Applications", "Applications", {"Tarnwick.app"}}}},
      {{"/Users/me/Downloads/Tarnwick.app/"},
       {{"/Users/me/Downloads", "Downloads", {"Tarnwick.app"}}}},
      {{"/Tarnwick.app"}, {{"/", "Macintosh HD", {"Tarnwick.app"}}}},
      {{"/Applications/A.app", "/Users/me/B.txt", "/Applications/C.app", "/Applications/A.app"},
       {{"/Applications", "Applications", {"A.app", "C.app"}}, {"/Users/me", "me", {"B.txt"}}}},
      {{"Tarnwick.app", "", "/"}, {}},
  };
  for (const Case& c : cases) {
    // The first path labels a failure, so every case needs at least one.
    EXPECT_EQ(SimFileViewer::foldersOf(c.paths), c.folders) << c.paths.front();
  }
}

// The file browser with a window here and a minimized one of the Applications folder, behind
// the browser in front.
constexpr const char* kFileViewerWorld = R"({
  "displays": [{"id": 1, "frame": [0, 0, 1440, 900], "visibleFrame": [0, 60, 1440, 815]}],
  "applications": [
    {"pid": 10, "bundle": "com.apple.finder", "name": "Finder",
     "windows": [{"number": 100, "title": "Downloads", "frame": [100, 100, 600, 400]},
                 {"number": 101, "title": "Applications", "frame": [150, 150, 600, 400],
                  "minimized": true}]},
    {"pid": 20, "bundle": "com.example.browser", "name": "Browser",
     "windows": [{"number": 200, "title": "Start Page", "frame": [60, 60, 900, 600]},
                 {"number": 201, "title": "Release notes", "frame": [200, 110, 800, 500]}]}
  ],
  "front": 20
})";

// Three reveals in a row on one desktop, each starting from the order the one before it left.
TEST(SimFileViewerTest, RevealingBringsTheFileBrowserForwardWithTheItemsSelected) {
  ManualScheduler scheduler;
  SimDesktop desktop(scheduler);
  SimScenario::load(desktop, kFileViewerWorld);
  auto stack = [&desktop] {
    std::vector<std::uint32_t> numbers;
    // Held until the loop ends, because the stacking order points at the desktop's own windows.
    const auto locked = desktop.lock();
    for (const SimStackedWindow& stacked : desktop.stackingOrder(locked))
      numbers.push_back(stacked.window->number);
    return numbers;
  };
  // Returns a copy of the window as it is now, so it is called again after each reveal.
  auto window = [&desktop](std::uint32_t number) {
    const auto finder = desktop.application(10);
    for (const SimWindow& w : finder->windows) {
      if (w.number == number) return w;
    }
    throw std::logic_error("no such window");
  };

  // The folder's window, minimized, comes back in front with the program selected; the
  // browser's windows stay in their order.
  desktop.workspace().activateFileViewerSelecting({"/Applications/Tarnwick.app"});
  EXPECT_EQ(desktop.frontApplication(), 10);
  EXPECT_EQ(stack(), (std::vector<std::uint32_t>{101, 200, 201, 100}));
  EXPECT_FALSE(window(101).minimized);
  EXPECT_EQ(window(101).selection, std::vector<std::string>{"Tarnwick.app"});

  // A folder without a window gets a new one, cascaded from the file browser's front window.
  desktop.workspace().activateFileViewerSelecting({"/Users/me/Desktop/Tarnwick.app"});
  // The new window is 202, one above the highest number in use, and goes in front of 101.
  EXPECT_EQ(stack(), (std::vector<std::uint32_t>{202, 101, 200, 201, 100}));
  EXPECT_EQ(window(202).title, "Desktop");
  // 101 was in front at 150, 150; the new window keeps its 600 by 400 size and is moved by 24 each
  // way.
  EXPECT_EQ(window(202).frame, (Rect{{174, 174}, {600, 400}}));
  EXPECT_EQ(window(202).selection, std::vector<std::string>{"Tarnwick.app"});
  EXPECT_EQ(desktop.workspace().revealedInFileViewer().size(), 2u);

  // Without a file browser running the paths are only noted.
  desktop.terminateApplication(10);
  // Ending the front application leaves none in front, so the browser is put there to show that
  // the next reveal does not change it.
  desktop.setFrontApplication(20);
  desktop.workspace().activateFileViewerSelecting({"/Applications/Tarnwick.app"});
  EXPECT_EQ(desktop.frontApplication(), 20);
  EXPECT_EQ(desktop.workspace().revealedInFileViewer().size(), 3u);
}

// The scheduler and the subscription are declared outside the block so that both outlive the
// desktop.
TEST(SimWorkspaceLifetimeTest, NotificationsPendingWhenTheWorldGoesDoNothing) {
  ManualScheduler scheduler;
  int heard = 0;
  Subscription subscription;
  {
    SimDesktop desktop(scheduler);
    SimScenario::load(desktop, kSimWorkspaceWorld);
    subscription = desktop.workspace().onActiveSpaceDidChange([&] { ++heard; });
    // The scenario has no display, and changing the active space needs one with a second space to
    // go to.
    desktop.addDisplay({.id = 1,
                        .frame = {{0, 0}, {100, 100}},
                        .visibleFrame = {{0, 0}, {100, 100}},
                        .scale = 1,
                        .spaces = {{1}, {2}}});
    desktop.showSpace(1, 2);
  }
  // The notification queued by showSpace runs only now, with the desktop gone, and must neither
  // touch it nor reach the subscriber.
  scheduler.runUntilIdle();
  EXPECT_EQ(heard, 0);
  subscription.reset();  // after the world: does nothing
}

}  // namespace
}  // namespace tarnwick
