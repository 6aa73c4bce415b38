// Queue threads read and change the simulated world through its interfaces while the main thread
// changes it, on the real scheduler: ThreadSanitizer proves every access goes through the world's
// lock, and each read sees the world whole.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/QtScheduler.h"
#include "platform/sim/SimAccessibility.h"
#include "platform/sim/SimDesktop.h"

namespace tarnwick {
namespace {

constexpr std::int32_t kEditor = 10;
constexpr std::int32_t kViewer = 20;
constexpr std::uint32_t kWindow = 100;
constexpr std::uint64_t kKeyboard = 0x100002000;
constexpr std::uint64_t kMouse = 0x200000;
constexpr std::uint64_t kSteadyMouse = 0x200100;
constexpr int kRounds = 1500;

SimApplication application(std::int32_t pid, const std::string& name) {
  SimApplication made;
  made.pid = pid;
  made.bundleIdentifier = "com.example." + name;
  made.name = name;
  SimWindow window;
  window.number = kWindow;
  window.frame = {{100, 100}, {300, 300}};
  made.windows = {window};
  return made;
}

SimKeyboard keyboardWithID(std::uint64_t id) {
  SimKeyboard made;
  made.name = "PC Keyboard";
  made.registryID = id;
  return made;
}

SimMouse mouseWithID(std::uint64_t id) {
  SimMouse made;
  made.name = "Mouse";
  made.registryID = id;
  return made;
}

SimDisplay display(std::uint32_t id) {
  const Rect frame{{1440.0 * (id - 1), 0}, {1440, 900}};
  return {id, frame, frame, 1};
}

class SimWorldThreadsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
  }

  SimWorldThreadsTest() {
    desktop->addDisplay(display(1));
    desktop->addApplication(application(kEditor, "editor"));
    desktop->addApplication(application(kViewer, "viewer"));
    desktop->setFrontApplication(kEditor);
    desktop->addMouse(mouseWithID(kSteadyMouse));
  }

  ~SimWorldThreadsTest() override {
    scheduler->shutdown();
    desktop.reset();
    scheduler.reset();
  }

  // Runs `round` `rounds` times on a queue of its own.
  void onQueue(const std::string& label, std::function<void(int)> round, int rounds = kRounds) {
    ++started;
    scheduler->queue("tarnwick.test." + label).post([this, round = std::move(round), rounds] {
      for (int i = 0; i < rounds; ++i) round(i);
      ++finished;
    });
  }

  std::unique_ptr<QtScheduler> scheduler = std::make_unique<QtScheduler>();
  std::unique_ptr<SimDesktop> desktop = std::make_unique<SimDesktop>(*scheduler);
  int started = 0;
  std::atomic<int> finished{0};
};

TEST_F(SimWorldThreadsTest, QueuesSeeOneWorldWhileTheMainThreadChangesIt) {
  std::atomic<int> torn{0};
  auto expect = [&torn](bool whole) {
    if (!whole) ++torn;
  };

  Accessibility& ax = desktop->platform().accessibility;
  const AXElement window = desktop->accessibility().windowElement(kEditor, kWindow);
  onQueue("accessibility", [&](int i) {
    // The main thread only ever makes the window square.
    const auto size = ax.copyAttributeValue(window, "AXSize");
    expect(size.error == AXError::success && size.value && size.value->size() &&
           size.value->size()->width == size.value->size()->height);
    const auto front = ax.copyAttributeValue(ax.application(kEditor), "AXFrontmost");
    expect(front.error == AXError::success && front.value && front.value->boolean() == true);
    expect(ax.setAttributeValue(window, "AXPosition", AXValue(Point{double(i), 50})) ==
           AXError::success);
  });

  // The program reads the screen list on the main thread only; the world must still hold up
  // when a read comes from elsewhere (and counts it).
  Screens& screens = desktop->platform().screens;
  onQueue("screens", [&](int) {
    const auto list = screens.screens();
    bool whole = !list.empty();
    for (std::size_t n = 0; n < list.size(); ++n) whole = whole && list[n].displayID == n + 1;
    expect(whole);
  });

  DeviceRegistry& registry = desktop->platform().deviceRegistry;
  PointerServices& pointers = desktop->platform().pointerServices;
  onQueue("registry", [&](int) {
    // The keyboard comes and goes whole: its service has its parent whenever it is there.
    const auto product = registry.property(kKeyboard + 2, "Product");
    const auto parent = registry.parent(kKeyboard + 2, RegistryName::servicePlane);
    expect(!product || (product->text() && *product->text() == "PC Keyboard"));
    expect(!parent || *parent == kKeyboard + 1);
    const auto speed = pointers.copyProperty(HIDService{kSteadyMouse}, "HIDMouseAcceleration");
    expect(speed && std::holds_alternative<std::int64_t>(*speed));
  });

  // Changes from a queue race the main thread's: none may be lost.
  onQueue("changes", [&](int) {
    desktop->updateApplication(kViewer, [](SimApplication& viewer) { ++viewer.windows[0].layer; });
  });

  // Only this queue unplugs the mouse the main thread plugs in: each removal that succeeds must
  // terminate exactly one registry entry.
  auto port = registry.createNotificationPort();
  auto terminations = port->addMatchingNotification("IOServiceTerminate", "IOHIDEventService",
                                                    [](ServiceIterator&) {});
  std::atomic<int> removed{0};
  desktop->addMouse(mouseWithID(kMouse));
  onQueue(
      "unplug",
      [&](int) {
        if (desktop->removeMouse(kMouse)) ++removed;
      },
      20 * kRounds);

  int mainChanges = 0;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (finished < started && std::chrono::steady_clock::now() < limit) {
    const double side = 100 + mainChanges % 400;
    desktop->updateApplication(kEditor, [side](SimApplication& editor) {
      editor.windows[0].frame.size = {side, side};
    });
    desktop->updateApplication(kViewer, [](SimApplication& viewer) { ++viewer.windows[0].layer; });
    desktop->setFrontApplication(kEditor);
    if (mainChanges % 2 == 0) {
      desktop->addKeyboard(keyboardWithID(kKeyboard));
    } else {
      desktop->removeKeyboard(kKeyboard);
    }
    if (!desktop->mouse(kMouse)) desktop->addMouse(mouseWithID(kMouse));
    desktop->updateMouse(kSteadyMouse, [side](SimMouse& mouse) {
      mouse.properties.insert_or_assign("HIDMouseAcceleration", static_cast<std::int64_t>(side));
    });
    if (mainChanges % 100 == 0 && desktop->displays().size() < 8) {
      desktop->addDisplay(display(static_cast<std::uint32_t>(desktop->displays().size() + 1)));
    }
    ++mainChanges;
  }
  ASSERT_EQ(finished.load(), started) << "the queues did not finish in time";

  EXPECT_EQ(torn.load(), 0);
  EXPECT_EQ(desktop->application(kViewer)->windows[0].layer, kRounds + mainChanges);
  int terminated = 0;
  while (auto service = terminations->next()) {
    if (service->entryID == kMouse) ++terminated;
  }
  EXPECT_EQ(terminated, removed.load());
  EXPECT_GT(removed.load(), 0);
}

}  // namespace
}  // namespace tarnwick
