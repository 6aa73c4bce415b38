// The focus history and the window inventory on the real scheduler: notifications and scans in
// flight on other threads when their owner goes, and when the program ends. ThreadSanitizer and
// AddressSanitizer prove nothing touches what is gone; nothing may hang.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <memory>

#include "platform/qt/QtScheduler.h"
#include "platform/sim/SimAccessibility.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimProcessInfo.h"
#include "services/switcher/WindowFocusHistory.h"
#include "services/switcher/WindowInventory.h"
#include "support/EventLoopWaits.h"
#include "support/FourWindowApplication.h"

namespace tarnwick {
namespace {

constexpr std::int32_t kWindowListThreadsEditor = 10;
constexpr std::int32_t kWindowListThreadsSelf = 40;

class WindowListThreadsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
  }

  WindowListThreadsTest() {
    desktop->addDisplay({1, {{0, 0}, {1440, 900}}, {{0, 0}, {1440, 875}}, 2});
    desktop->addApplication(fourWindowApplication(kWindowListThreadsEditor, "editor", 0.002));
    desktop->addApplication(fourWindowApplication(kWindowListThreadsSelf, "self", 0));
    desktop->process().setProcessIdentifier(kWindowListThreadsSelf);
    desktop->setFrontApplication(kWindowListThreadsEditor);
  }

  ~WindowListThreadsTest() override {
    inventory.reset();
    history.reset();
    scheduler->shutdown();
    desktop.reset();
    scheduler.reset();
  }

  void makeHistory() {
    history = std::make_unique<WindowFocusHistory>(desktop->platform(),
                                                   [this](std::int32_t) { ++focused; });
  }

  std::unique_ptr<QtScheduler> scheduler = std::make_unique<QtScheduler>();
  std::unique_ptr<SimDesktop> desktop = std::make_unique<SimDesktop>(*scheduler);
  std::unique_ptr<WindowFocusHistory> history;
  std::unique_ptr<WindowInventory> inventory;
  std::atomic<int> focused{0};
};

TEST_F(WindowListThreadsTest, TheHistoryGoesWhileFocusNotificationsAreInFlight) {
  for (std::int32_t watched : {kWindowListThreadsEditor, kWindowListThreadsSelf}) {
    makeHistory();
    history->watch(watched);
    ASSERT_TRUE(spinUntil([&] { return !history->snapshot().empty(); }));

    // A queue keeps raising windows, so notifications keep arriving on the main thread and the
    // history's queue keeps reading, while the history goes.
    std::atomic<bool> stop{false};
    std::atomic<bool> stopped{false};
    scheduler->queue("tarnwick.test.focus").post([&, watched] {
      Accessibility& ax = desktop->accessibility();
      for (std::uint32_t n = 0; !stop; n = (n + 1) % 4) {
        ax.performAction(desktop->accessibility().windowElement(
                             watched, static_cast<std::uint32_t>(watched) * 10 + n),
                         "AXRaise");
      }
      stopped = true;
    });
    ASSERT_TRUE(spinUntil([&] { return focused > 3; }));
    history.reset();
    spinFor(std::chrono::milliseconds(50));
    stop = true;
    ASSERT_TRUE(spinUntil([&] { return stopped.load(); }));
    spinFor(std::chrono::milliseconds(20));  // the last notifications find nobody
  }
  EXPECT_EQ(desktop->accessibility().observerCount(), 0u);
}

TEST_F(WindowListThreadsTest, TheInventoryGoesWhileScanningWithoutWaiting) {
  makeHistory();
  std::atomic<int> published{0};
  inventory = std::make_unique<WindowInventory>(
      desktop->platform(), *history, [&](const std::vector<SwitchWindow>&) { ++published; });
  inventory->track(true, kWindowListThreadsEditor);
  ASSERT_TRUE(spinUntil([&] { return published > 0; }));

  // Mid-scan: the editor answers slowly, and the program's own windows wait for the main thread.
  inventory->invalidate();
  ASSERT_TRUE(spinUntil([&] { return !desktop->accessibility().calls().empty(); }));
  const auto start = std::chrono::steady_clock::now();
  inventory.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
  spinFor(std::chrono::milliseconds(200));
}

TEST_F(WindowListThreadsTest, TheProgramEndsWhileAScanWaitsForTheMainThread) {
  makeHistory();
  inventory = std::make_unique<WindowInventory>(desktop->platform(), *history, [](const auto&) {});
  desktop->updateApplication(kWindowListThreadsEditor,
                             [](SimApplication& app) { app.answerDelay = 0; });
  inventory->track(true, kWindowListThreadsEditor);
  // The scan reaches the program's own windows and waits for a main thread that never runs
  // its event loop again.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  while (std::chrono::steady_clock::now() < limit) std::this_thread::yield();
  const auto start = std::chrono::steady_clock::now();
  inventory.reset();
  history.reset();
  scheduler->shutdown();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

}  // namespace
}  // namespace tarnwick
