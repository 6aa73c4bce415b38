// The window switcher on the real scheduler: captures, window actions and an activation in flight
// on other threads when the switcher goes, and when the program ends. ThreadSanitizer and
// AddressSanitizer prove nothing touches what is gone; nothing may hang or wait.

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <memory>

#include "platform/qt/QtScheduler.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimProcessInfo.h"
#include "platform/sim/SimScreenCapture.h"
#include "platform/sim/SimWorkspace.h"
#include "services/switcher/WindowSwitcher.h"
#include "support/EventLoopWaits.h"
#include "support/FakeSwitcherPanels.h"
#include "support/FourWindowApplication.h"

namespace tarnwick {
namespace {

using std::chrono::milliseconds;

constexpr std::int32_t kSwitcherThreadsEditor = 10;
constexpr std::int32_t kSwitcherThreadsViewer = 20;
constexpr std::int32_t kSelf = 40;

class SwitcherThreadsTest : public ::testing::Test {
 protected:
  // The world is set up before makeSwitcher() because the switcher is built on the desktop's
  // platform. Both the viewer and the screen captures are given a delay, so work is still in
  // flight when a test drops the switcher.
  SwitcherThreadsTest() {
    desktop->addDisplay({1, {{0, 0}, {1440, 900}}, {{0, 0}, {1440, 875}}, 2});
    desktop->addApplication(fourWindowApplication(kSwitcherThreadsEditor, "editor", 0));
    desktop->addApplication(fourWindowApplication(kSwitcherThreadsViewer, "viewer", 0.02));
    desktop->addApplication(fourWindowApplication(kSelf, "self", 0));
    // The third application gets this process's own identifier, so the list also holds a window
    // that belongs to the program itself.
    desktop->process().setProcessIdentifier(kSelf);
    desktop->setFrontApplication(kSwitcherThreadsEditor);
    desktop->setPointer({700, 400});
    desktop->setPermissions({.screenRecording = true});
    desktop->screenCapture().setAnswerDelay(0.01);
    makeSwitcher();
  }

  // The order matters: the switcher uses the desktop's platform, so it goes first. The scheduler
  // is shut down while the desktop still exists, and is destroyed after it because the desktop was
  // built on a reference to it. A test may already have done the first two steps, so both must
  // bear being repeated.
  ~SwitcherThreadsTest() override {
    switcher.reset();
    scheduler->shutdown();
    desktop.reset();
    scheduler.reset();
  }

  // Called again after a test has reset the switcher. Each switcher gets fresh panels, so shown()
  // cannot be answered by a panel left from the round before.
  void makeSwitcher() {
    panels = std::make_shared<test_support::FakeSwitcherPanels>();
    switcher = std::make_unique<WindowSwitcher>(desktop->platform());
    switcher->setPanels(panels);
    switcher->previews().setRemembersWindows(true);
  }
  bool shown() const { return panels->switcherPanel && panels->switcherPanel->isVisible(); }
  // Opens, lets the panel show, and steps to the viewer's slow window.
  void openOnViewer() {
    switcher->cycle(false, config, kSwitcherThreadsEditor, false);
    ASSERT_TRUE(spinUntil([&] { return shown() && !switcher->previews().images().empty(); }));
    // The first cycle() opened the list; each further call moves the selection on. The loop ends
    // only because the viewer has windows in the list.
    while (switcher->session()->selected()->app.pid != kSwitcherThreadsViewer)
      switcher->cycle(false, config, kSwitcherThreadsEditor, false);
  }

  // Declared before the desktop, whose initializer dereferences it.
  std::unique_ptr<QtScheduler> scheduler = std::make_unique<QtScheduler>();
  std::unique_ptr<SimDesktop> desktop = std::make_unique<SimDesktop>(*scheduler);
  std::shared_ptr<test_support::FakeSwitcherPanels> panels;
  std::unique_ptr<WindowSwitcher> switcher;
  const Configuration config;
};

TEST_F(SwitcherThreadsTest, SwitchesEndToEndOnRealThreads) {
  openOnViewer();
  switcher->finish();
  EXPECT_TRUE(spinUntil([&] { return desktop->frontApplication() == kSwitcherThreadsViewer; }));
  // The event loop keeps turning after the switch, so that a late beep is counted before the
  // check.
  spinFor(milliseconds(300));
  EXPECT_EQ(desktop->workspace().beeps(), 0);
}

TEST_F(SwitcherThreadsTest, TheSwitcherGoesWithCapturesActionsAndAnActivationInFlight) {
  // The desktop is shared by all three rounds, so the beep count at the end covers them all.
  for (int round = 0; round < 3; ++round) {
    openOnViewer();
    const SwitcherOverlay overlay = panels->switcherPanel->current();
    overlay.performAction(overlay.items.back().id, SwitchWindowAction::minimizeOrRestore);
    switcher->finish();  // the viewer answers slowly: the activation is under way
    spinFor(milliseconds(5));
    const auto start = std::chrono::steady_clock::now();
    switcher.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, milliseconds(100))
        << "nothing is waited for";
    // With no switcher alive, the loop turns so that late answers from the captures, the action
    // and the activation can arrive.
    spinFor(milliseconds(100));
    makeSwitcher();
  }
  EXPECT_EQ(desktop->workspace().beeps(), 0);
}

TEST_F(SwitcherThreadsTest, TheProgramEndsWhileAnActivationWaitsForTheMainThread) {
  // The program's own window is fronted on the main thread, which never turns again.
  switcher->cycle(false, config, kSwitcherThreadsEditor, false);
  ASSERT_TRUE(spinUntil([&] { return switcher->session() && switcher->session()->ready; }));
  while (switcher->session()->selected()->app.pid != kSelf)
    switcher->cycle(false, config, kSwitcherThreadsEditor, false);
  switcher->finish();
  // Yields instead of calling spinUntil(), which would turn the event loop and let the activation
  // reach the main thread.
  const auto limit = std::chrono::steady_clock::now() + milliseconds(50);
  while (std::chrono::steady_clock::now() < limit) std::this_thread::yield();
  const auto start = std::chrono::steady_clock::now();
  switcher.reset();
  scheduler->shutdown();
  // This bound catches a slow end; a true deadlock would never get here.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

}  // namespace
}  // namespace tarnwick
