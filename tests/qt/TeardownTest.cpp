// Tearing the program down in the entry point's order, on the real scheduler, while work is in
// flight on a queue: nothing may touch the world after it is gone, and nothing may hang.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <memory>
#include <thread>

#include "platform/qt/QtScheduler.h"
#include "platform/sim/SimAccessibility.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimProcessInfo.h"
#include "services/windows/WindowSnapper.h"

namespace tarnwick {
namespace {

constexpr std::int32_t kTeardownEditor = 10;

class TeardownTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
  }

  TeardownTest() {
    desktop->addDisplay({1, {{0, 0}, {1440, 900}}, {{0, 0}, {1440, 875}}, 2});
    // Every message takes 150 ms to be answered: a maximize is busy for a good while.
    SimApplication editor{
        .pid = kTeardownEditor, .bundleIdentifier = "com.example.editor", .name = "Editor"};
    editor.windows = {{.number = 100, .title = "Notes", .frame = {{200, 150}, {600, 400}}}};
    editor.answerDelay = 0.15;
    desktop->addApplication(editor);
    desktop->setFrontApplication(kTeardownEditor);
  }

  // Waits (on this, the main thread) until the snap queue has made its first call.
  void waitForSnapInFlight() {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (desktop->accessibility().calls().empty() && std::chrono::steady_clock::now() < limit) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(desktop->accessibility().calls().empty()) << "the snap never started";
  }

  // The entry point's order: the queues as soon as the event loop has ended, then the program,
  // then the world, then the scheduler. Gives how long it took.
  std::chrono::steady_clock::duration tearDownLikeTheProgram() {
    const auto start = std::chrono::steady_clock::now();
    scheduler->shutdown();
    // Once the queues have ended, the program's going reaches nothing in the world.
    const std::size_t callsAtShutdown = desktop->accessibility().calls().size();
    snapper.reset();
    EXPECT_EQ(desktop->accessibility().calls().size(), callsAtShutdown)
        << "work reached the world after the queues ended";
    desktop.reset();
    scheduler.reset();
    return std::chrono::steady_clock::now() - start;
  }

  std::unique_ptr<QtScheduler> scheduler = std::make_unique<QtScheduler>();
  std::unique_ptr<SimDesktop> desktop = std::make_unique<SimDesktop>(*scheduler);
  std::unique_ptr<WindowSnapper> snapper = std::make_unique<WindowSnapper>(desktop->platform());
};

TEST_F(TeardownTest, SnapOfAnotherApplicationInFlight) {
  snapper->perform(SnapAction::maximize, kTeardownEditor);
  waitForSnapInFlight();
  EXPECT_LT(tearDownLikeTheProgram(), std::chrono::seconds(5));
}

// The program's own window is snapped through hops to the main thread, whose event loop has
// stopped: the hop must be cancelled rather than waited for.
TEST_F(TeardownTest, SnapOfTheProgramsOwnWindowInFlight) {
  desktop->process().setProcessIdentifier(kTeardownEditor);
  desktop->updateApplication(kTeardownEditor, [](SimApplication& app) { app.answerDelay = 0; });
  snapper->perform(SnapAction::maximize, kTeardownEditor);
  // The queue is now waiting for the main thread, which never runs its event loop again.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
  while (std::chrono::steady_clock::now() < limit) std::this_thread::yield();
  EXPECT_TRUE(desktop->accessibility().calls().empty());
  EXPECT_LT(tearDownLikeTheProgram(), std::chrono::seconds(5));
}

// Snaps queued behind a running one are dropped with the snapper: nothing reaches the world
// once the program has let go of it.
TEST_F(TeardownTest, QueuedSnapsGoWithTheSnapper) {
  for (int i = 0; i < 5; ++i) snapper->perform(SnapAction::left, kTeardownEditor);
  waitForSnapInFlight();
  snapper.reset();
  scheduler->shutdown();
  const std::size_t calls = desktop->accessibility().calls().size();
  EXPECT_LT(calls, 10u) << "snaps queued behind the running one still ran";
  EXPECT_LT(tearDownLikeTheProgram(), std::chrono::seconds(5));
}

}  // namespace
}  // namespace tarnwick
