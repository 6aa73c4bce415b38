// The simulated world's locking rule: one lock, never held while a caller's function runs.
// Changes made through a caller's function may read and change the world themselves, and lose
// no update to a change made meanwhile.

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "platform/runtime/ManualScheduler.h"
#include "platform/sim/SimDesktop.h"
#include "support/SimDevices.h"

namespace tarnwick {
namespace {

constexpr std::int32_t kSimLockingEditor = 10;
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

using test_support::mouseNamed;

class SimLockingTest : public ::testing::Test {
 protected:
  SimLockingTest() {
    desktop.addApplication(application(kSimLockingEditor, "editor"));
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
  ASSERT_TRUE(desktop.updateApplication(kSimLockingEditor, [&](SimApplication& editor) {
    seen = desktop.applications().size();
    editor.name = desktop.application(kViewer)->name + " too";
    editor.hidden = desktop.mouse(mouse).has_value();
  }));
  EXPECT_EQ(seen, 2u);
  EXPECT_EQ(app(kSimLockingEditor).name, "viewer too");
  EXPECT_TRUE(app(kSimLockingEditor).hidden);
}

// A change made from inside a change, of the same object or of another, is kept with it.
TEST_F(SimLockingTest, ChangeMayChangeTheWorldAndNeitherIsLost) {
  ASSERT_TRUE(desktop.updateApplication(kSimLockingEditor, [&](SimApplication& editor) {
    editor.name = "Outer";
    EXPECT_TRUE(desktop.updateApplication(kSimLockingEditor,
                                          [](SimApplication& same) { same.hidden = true; }));
    EXPECT_TRUE(desktop.updateApplication(kViewer, [](SimApplication& other) { other.name = "Other"; }));
    editor.windows[0].title = "After";
  }));
  EXPECT_EQ(app(kSimLockingEditor).name, "Outer");
  EXPECT_TRUE(app(kSimLockingEditor).hidden);
  EXPECT_EQ(app(kSimLockingEditor).windows[0].title, "After");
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
  ASSERT_TRUE(desktop.updateApplication(kSimLockingEditor, [&](SimApplication& editor) {
    if (++runs == 1) {
      std::thread other([&] {
        desktop.updateApplication(kSimLockingEditor,
                                  [](SimApplication& a) { a.windows[0].title = "Theirs"; });
      });
      other.join();
    }
    editor.name = "Mine";
  }));
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(app(kSimLockingEditor).name, "Mine");
  EXPECT_EQ(app(kSimLockingEditor).windows[0].title, "Theirs");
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

// A HID manager and a notification port that hear of a keyboard's removal, as the keyboard
// attribution sets them up.
struct RemovalObservers {
  RemovalObservers(SimDesktop& world, int& heard) {
    manager = world.hid().createManager();
    manager->registerDeviceRemovalCallback([&heard](std::optional<RegistryEntryID>) { ++heard; });
    EXPECT_TRUE(manager->open());
    manager->scheduleWithMainRunLoop();
    port = world.deviceRegistry().createNotificationPort();
    port->deliverOnMainQueue();
    terminations = port->addMatchingNotification("IOServiceTerminate", "IOHIDEventService",
                                                  [&heard](ServiceIterator& it) {
                                                    while (it.next()) ++heard;
                                                  });
    while (terminations->next()) {
    }
  }
  std::unique_ptr<HidManager> manager;
  std::unique_ptr<NotificationPort> port;
  std::unique_ptr<ServiceIterator> terminations;
};

// Removal reports and terminate notifications wait on the main queue. When they run, whatever
// has gone meanwhile (the observer, the world, or both, in either order) is left alone and
// nothing is heard. The sanitized run proves that nothing gone is touched.
TEST(SimPendingNotificationTest, DeliveredAfterTheirObserverOrTheWorldIsGoneDoNothing) {
  enum class Gone { observers, observersThenWorld, worldThenObservers };
  for (const Gone gone : {Gone::observers, Gone::observersThenWorld, Gone::worldThenObservers}) {
    SCOPED_TRACE(static_cast<int>(gone));
    ManualScheduler scheduler;
    auto world = std::make_unique<SimDesktop>(scheduler);
    world->setPermissions({.inputMonitoring = true});
    const auto keyboard = world->addKeyboard(SimKeyboard{});
    int heard = 0;
    auto observers = std::make_unique<RemovalObservers>(*world, heard);
    ASSERT_TRUE(world->removeKeyboard(keyboard));
    ASSERT_EQ(scheduler.pendingCount(), 2u);

    switch (gone) {
      case Gone::observers:
        observers.reset();
        break;
      case Gone::observersThenWorld:
        observers.reset();
        world.reset();
        break;
      case Gone::worldThenObservers:
        world.reset();
        break;
    }
    scheduler.runUntilIdle();
    if (observers) {
      // Handles that outlived their world do nothing, and go quietly.
      EXPECT_FALSE(observers->manager->open());
      EXPECT_FALSE(observers->port->addMatchingNotification("IOServiceTerminate", "IOHIDEventService",
                                                            [](ServiceIterator&) {}));
      observers.reset();
    }
    EXPECT_EQ(heard, 0);
  }
}

// Every callback runs after the world's lock is released, so it may read and change the world.
TEST_F(SimLockingTest, CallbacksMayCallBackIntoTheWorld) {
  desktop.setPermissions({.inputMonitoring = true});
  desktop.setFrontApplication(kSimLockingEditor);
  const auto keyboard = desktop.addKeyboard(SimKeyboard{});
  const auto spare = desktop.addKeyboard(SimKeyboard{});
  std::vector<std::string> ran;
  auto rename = [this](std::int32_t pid, std::string name) {
    desktop.updateApplication(pid, [&](SimApplication& a) { a.name = std::move(name); });
  };

  auto manager = desktop.hid().createManager();
  manager->registerInputValueCallback([&](const HidInputValue&) {
    ran.push_back("value " + desktop.application(kSimLockingEditor)->name);
    rename(kSimLockingEditor, "typed");
  });
  manager->registerDeviceRemovalCallback([&](std::optional<RegistryEntryID>) {
    ran.push_back("removal " + std::to_string(desktop.keyboards().size()));
    desktop.removeKeyboard(spare);
  });
  ASSERT_TRUE(manager->open());
  manager->scheduleWithMainRunLoop();
  auto port = desktop.deviceRegistry().createNotificationPort();
  port->deliverOnMainQueue();
  auto terminations = port->addMatchingNotification(
      "IOServiceTerminate", "IOHIDEventService", [&](ServiceIterator& it) {
        while (auto service = it.next()) {
          ran.push_back("terminated, parent known " +
                        std::to_string(desktop.deviceRegistry().parent(*service->entryID, "IOService").has_value()));
        }
        rename(kViewer, "told");
      });
  while (terminations->next()) {
  }
  auto tap = desktop.eventTaps().create(
      TapLocation::session, TapPlacement::headInsert, TapOptions::filter, ~EventMask{0},
      [&](EventTapProxy&, std::uint32_t type, Event&) {
        ran.push_back("tap " + std::to_string(desktop.eventTaps().taps().size()) + " " +
                      std::to_string(type));
        desktop.setPointer({1, 2});
        return TapAnswer::pass();
      });
  auto source = tap->createRunLoopSource();
  source->addToMainRunLoop();

  ASSERT_TRUE(desktop.eventTaps().typeOnKeyboard(keyboard, 8, true));
  ASSERT_TRUE(desktop.removeKeyboard(keyboard));
  scheduler.runUntilIdle();
  ASSERT_TRUE(desktop.eventTaps().disableBySystem(desktop.eventTaps().taps().front().id, false));

  EXPECT_EQ(ran, (std::vector<std::string>{
                     "value editor", "tap 1 10", "terminated, parent known 0", "removal 1",
                     "terminated, parent known 0", "removal 0",
                     "tap 1 " + std::to_string(static_cast<std::uint32_t>(EventType::tapDisabledByTimeout))}));
  EXPECT_EQ(app(kSimLockingEditor).name, "typed");
  EXPECT_EQ(app(kViewer).name, "told");
  EXPECT_EQ(desktop.pointer(), (Point{1, 2}));
}

// A callback that is replaced goes after the lock is released: what it holds may use the world
// as it goes.
TEST_F(SimLockingTest, ReplacedCallbacksGoOutsideTheLock) {
  struct UsesTheWorldWhenItGoes {
    SimDesktop& world;
    ~UsesTheWorldWhenItGoes() { world.keyboards(); }
  };
  auto manager = desktop.hid().createManager();
  auto holder = std::make_shared<UsesTheWorldWhenItGoes>(UsesTheWorldWhenItGoes{desktop});
  manager->registerInputValueCallback([holder](const HidInputValue&) {});
  manager->registerDeviceRemovalCallback([holder](std::optional<RegistryEntryID>) {});
  holder.reset();
  manager->registerInputValueCallback([](const HidInputValue&) {});
  manager->registerDeviceRemovalCallback([](std::optional<RegistryEntryID>) {});
  SUCCEED();
}

}  // namespace
}  // namespace tarnwick

namespace tarnwick {
namespace {

// The world tells its observers of changes once the lock is let go, once per hold that changed
// something, and says nothing for reads.
TEST(SimChangeNotificationTest, ChangesAreToldAfterTheLockGoesAndReadsAreNot) {
  ManualScheduler scheduler;
  SimDesktop desktop(scheduler);
  int told = 0;
  bool worldFreeWhenTold = true;
  auto subscription = desktop.onChange([&] {
    ++told;
    // The handler may read the world: its lock is no longer held.
    worldFreeWhenTold = worldFreeWhenTold && desktop.applications().size() < 100;
  });

  desktop.addApplication(application(kSimLockingEditor, "Editor"));
  desktop.addApplication(application(kViewer, "Viewer"));
  EXPECT_EQ(told, 2);
  desktop.setFrontApplication(kViewer);
  desktop.updateApplication(kViewer, [](SimApplication& app) { app.windows[0].title = "Photo"; });
  desktop.setPermissions({.accessibility = false});
  SimKeyboard usb;
  usb.name = "USB Keyboard";
  const auto keyboard = desktop.addKeyboard(usb);
  desktop.input().typeShortcut(keyboard, 0);  // a key down and up delivered to the viewer
  EXPECT_EQ(told, 2 + 3 + 1 + 2);

  const int beforeReads = told;
  (void)desktop.applications();
  (void)desktop.frontApplication();
  (void)desktop.eventTaps().received(kViewer);
  desktop.setFrontApplication(kViewer);  // already in front: nothing changes
  EXPECT_EQ(told, beforeReads);
  EXPECT_TRUE(worldFreeWhenTold);

  subscription.reset();
  desktop.setFrontApplication(kSimLockingEditor);
  EXPECT_EQ(told, beforeReads) << "an observer that went hears nothing more";
}

}  // namespace
}  // namespace tarnwick
