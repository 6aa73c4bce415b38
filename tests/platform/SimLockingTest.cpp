// The simulated world's locking rule: one lock, never held while a caller's function runs.
// Changes made through a caller's function may read and change the world themselves, and lose
// no update to a change made meanwhile.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/ManualScheduler.h"
#include "platform/sim/SimDesktop.h"

namespace tarnwick {
namespace {

constexpr std::int32_t kEditor = 10;
constexpr std::int32_t kViewer = 20;

SimApplication application(std::int32_t pid, std::string name) {
  SimApplication made;
  made.pid = pid;
  made.bundleIdentifier = "com.example." + name;
  made.name = std::move(name);
  SimWindow window;
  window.number = static_cast<std::uint32_t>(pid * 10);
  window.title = "Untitled";
  made.windows = {window};
  return made;
}

SimMouse mouseNamed(std::string name, std::uint64_t registryID = 0) {
  SimMouse made;
  made.name = std::move(name);
  made.registryID = registryID;
  return made;
}

class SimLockingTest : public ::testing::Test {
 protected:
  SimLockingTest() {
    desktop.addApplication(application(kEditor, "editor"));
    desktop.addApplication(application(kViewer, "viewer"));
    mouse = desktop.addMouse(mouseNamed("Mouse"));
  }

  SimApplication app(std::int32_t pid) { return desktop.application(pid).value(); }

  ManualScheduler scheduler;
  SimDesktop desktop{scheduler};
  std::uint64_t mouse = 0;
};

TEST_F(SimLockingTest, ChangeMayReadTheWorldItChanges) {
  std::size_t seen = 0;
  ASSERT_TRUE(desktop.updateApplication(kEditor, [&](SimApplication& editor) {
    seen = desktop.applications().size();
    editor.name = desktop.application(kViewer)->name + " too";
    editor.hidden = desktop.mouse(mouse).has_value();
  }));
  EXPECT_EQ(seen, 2u);
  EXPECT_EQ(app(kEditor).name, "viewer too");
  EXPECT_TRUE(app(kEditor).hidden);
}

// A change made from inside a change, of the same object or of another, is kept with it.
TEST_F(SimLockingTest, ChangeMayChangeTheWorldAndNeitherIsLost) {
  ASSERT_TRUE(desktop.updateApplication(kEditor, [&](SimApplication& editor) {
    editor.name = "Outer";
    EXPECT_TRUE(desktop.updateApplication(kEditor, [](SimApplication& same) { same.hidden = true; }));
    EXPECT_TRUE(desktop.updateApplication(kViewer, [](SimApplication& other) { other.name = "Other"; }));
    editor.windows[0].title = "After";
  }));
  EXPECT_EQ(app(kEditor).name, "Outer");
  EXPECT_TRUE(app(kEditor).hidden);
  EXPECT_EQ(app(kEditor).windows[0].title, "After");
  EXPECT_EQ(app(kViewer).name, "Other");

  // The same for a mouse written through the event system from inside another program's change.
  ASSERT_TRUE(desktop.updateMouse(mouse, [&](SimMouse& changed) {
    changed.properties["Product"] = std::string("Renamed");
    EXPECT_TRUE(desktop.pointerServices().setProperty(HIDService{mouse}, "HIDMouseAcceleration", 98304));
  }));
  const SimMouse after = desktop.mouse(mouse).value();
  EXPECT_EQ(after.properties.at("Product"), SimHIDValue(std::string("Renamed")));
  EXPECT_EQ(after.properties.at("HIDMouseAcceleration"), SimHIDValue(std::int64_t{98304}));
  EXPECT_EQ(after.writes.size(), 1u);
}

// Another thread changes the application while the change runs: the change runs again on what
// the world is now, so both are kept.
TEST_F(SimLockingTest, ChangeMadeMeanwhileByAnotherThreadIsKept) {
  int runs = 0;
  ASSERT_TRUE(desktop.updateApplication(kEditor, [&](SimApplication& editor) {
    if (++runs == 1) {
      std::thread other([&] {
        desktop.updateApplication(kEditor, [](SimApplication& a) { a.windows[0].title = "Theirs"; });
      });
      other.join();
    }
    editor.name = "Mine";
  }));
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(app(kEditor).name, "Mine");
  EXPECT_EQ(app(kEditor).windows[0].title, "Theirs");
}

TEST_F(SimLockingTest, ObjectRemovedWhileItChangesStaysRemoved) {
  EXPECT_FALSE(desktop.updateMouse(mouse, [&](SimMouse& changed) {
    EXPECT_TRUE(desktop.removeMouse(mouse));
    changed.name = "Ghost";
  }));
  EXPECT_FALSE(desktop.mouse(mouse));
  EXPECT_FALSE(desktop.updateMouse(mouse, [](SimMouse&) { ADD_FAILURE() << "changed a mouse that is gone"; }));
}

// Removing takes the mouse out and announces its termination in one step: exactly once, and a
// mouse added again under the same ID is a new one.
TEST_F(SimLockingTest, RemovingAMouseIsOneStep) {
  auto port = desktop.deviceRegistry().createNotificationPort();
  auto terminations = port->addMatchingNotification("IOServiceTerminate", "IOHIDEventService",
                                                    [](ServiceIterator&) {});
  EXPECT_TRUE(desktop.removeMouse(mouse));
  EXPECT_FALSE(desktop.removeMouse(mouse));
  EXPECT_FALSE(desktop.deviceRegistry().matchingService(mouse));
  EXPECT_EQ(desktop.addMouse(mouseNamed("Again", mouse)), mouse);
  EXPECT_EQ(desktop.mouse(mouse)->name, "Again");
  EXPECT_TRUE(desktop.removeMouse(mouse));

  std::vector<RegistryEntryID> announced;
  while (auto service = terminations->next()) announced.push_back(service->entryID.value_or(0));
  EXPECT_EQ(announced, (std::vector<RegistryEntryID>{mouse, mouse}));
}

}  // namespace
}  // namespace tarnwick
