/*
 * Runs the window switcher against a simulated desktop and fake panels, with time moving as the
 * tests advance a manual scheduler. A cycle call opens a session or steps the one that is open;
 * the window list arrives once the scheduler runs, and outside browse mode the panel shows 85 ms
 * after opening. finish commits the selection, waiting for the list if it has not arrived, and
 * dismiss drops the session. The tests read the outcome from the session, from the overlays handed
 * to the fake panel and from the desktop's front application, focused window and beeps.
 */
#include "services/switcher/WindowSwitcher.h"

#include <gtest/gtest.h>

#include "platform/runtime/ManualScheduler.h"
#include "platform/sim/SimAccessibility.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimPermissionChecks.h"
#include "platform/sim/SimScenario.h"
#include "platform/sim/SimScreenCapture.h"
#include "platform/sim/SimWindowServer.h"
#include "platform/sim/SimWorkspace.h"
#include "support/FakeSwitcherPanels.h"
#include "support/SwitcherWorld.h"

namespace tarnwick {
namespace {

using std::chrono::milliseconds;
using test_support::FakeSwitcherPanel;
using test_support::FakeSwitcherPanels;

// The tests rely on this world's list order of Notes, Draft, Photo, Inbox, Old, and on its process
// numbers: Notes and Draft belong to 10, Photo to 20 and Inbox to 40.
constexpr const char* kWindowSwitcherWorld = test_support::kSwitcherWorld;

// The members are declared in the order they depend on each other: the desktop takes the scheduler
// and the switcher takes the desktop's platform. Destruction runs the other way, so the switcher
// goes while both still exist.
class WindowSwitcherTest : public ::testing::Test {
 protected:
  WindowSwitcherTest() {
    SimScenario::load(desktop, kWindowSwitcherWorld);
    switcher.setPanels(panels);
  }

  // Stands for one press of the shortcut: without a session it opens one, with a session it moves
  // the selection by one, backwards when reverse is set. The front application is read anew at
  // each call.
  void open(bool reverse = false, bool browse = false) {
    switcher.cycle(reverse, config, desktop.frontApplication(), browse);
  }
  // Opens and lets the first list arrive, without the presentation delay passing.
  void openWithList(bool browse = false) {
    open(false, browse);
    scheduler.runUntilIdle();
  }
  // Null until the first presentation makes the panel, so a test has to assert panelVisible()
  // before it looks inside.
  FakeSwitcherPanel* panel() const { return panels->switcherPanel; }
  bool panelVisible() const { return panel() && panel()->isVisible(); }
  // Gives "(none)" both without a session and without a selection, so a wrong state shows as a
  // failed comparison and not as a null dereference.
  std::string selectedTitle() const {
    const auto* selected = switcher.session() ? switcher.session()->selected() : nullptr;
    return selected ? selected->windowTitle : "(none)";
  }
  // Keeps the order of the windows, so comparing the result checks the sorting as well as the
  // contents.
  std::vector<std::string> titles(const std::vector<SwitchWindow>& windows) const {
    std::vector<std::string> list;
    for (const SwitchWindow& w : windows) list.push_back(w.windowTitle);
    return list;
  }
  // Gives 0 when the application has no focused window.
  std::uint32_t keyWindow(std::int32_t pid) {
    return desktop.accessibility().focusedWindow(pid).value_or(0);
  }
  // Needs an open session. The reference points into the session's matches, so take the id out of
  // it before anything can replace the list or end the session. A missing title throws, because
  // there is no window a reference could be bound to.
  const SwitchWindow& match(const std::string& title) const {
    for (const SwitchWindow& w : switcher.session()->matches) {
      if (w.windowTitle == title) return w;
    }
    throw std::logic_error("no match " + title);
  }

  ManualScheduler scheduler;
  SimDesktop desktop{scheduler};
  Configuration config;
  std::shared_ptr<FakeSwitcherPanels> panels = std::make_shared<FakeSwitcherPanels>();
  WindowSwitcher switcher{desktop.platform()};
};

TEST_F(WindowSwitcherTest, OpensOnTheScreenUnderThePointerAndShowsAfter85ms) {
  open();
  ASSERT_NE(switcher.session(), nullptr);
  // The session exists as soon as cycle returns, but its list comes from work that the scheduler
  // has not run yet.
  EXPECT_FALSE(switcher.session()->ready);
  EXPECT_TRUE(switcher.inventory().switcherOpen());
  scheduler.runUntilIdle();
  ASSERT_TRUE(switcher.session()->ready);
  EXPECT_EQ(titles(switcher.session()->windows),
            (std::vector<std::string>{"Notes", "Draft", "Photo", "Inbox", "Old"}));
  EXPECT_EQ(selectedTitle(), "Draft") << "the window behind the focused one";
  EXPECT_EQ(switcher.session()->display, (Rect{{0, 0}, {1440, 900}}));
  EXPECT_EQ(switcher.session()->availableSize, (Size{1440, 875}));

  // 84 ms and then 1 ms more pin the delay from both sides: a panel shown a millisecond early or
  // late fails one of the two checks.
  scheduler.advance(milliseconds(84));
  EXPECT_FALSE(panelVisible());
  scheduler.advance(milliseconds(1));
  ASSERT_TRUE(panelVisible());
  const SwitcherOverlay& shown = panel()->current();
  EXPECT_EQ(shown.items.size(), 5u);
  EXPECT_EQ(shown.totalCount, 5);
  EXPECT_EQ(shown.selection, 1);
  // Compares addresses: the overlay has to point at the switcher's own previews, so pictures that
  // arrive later can be seen through it.
  EXPECT_EQ(shown.previews, &switcher.previews());
  const Size size = switcher.session()->layout.panel;
  // 720 and 437.5 are half of the usable 1440 by 875. Centring on the whole display, 900 points
  // high, would give 450 instead of 437.5.
  EXPECT_EQ(panel()->frame(), (Rect{{720 - size.width / 2, 437.5 - size.height / 2}, size}))
      << "centred on the usable area";
}

// What can be made before the presentation is made while it waits: the panel is readied with
// the overlay and frame it will show as the delay starts, also on the first opening, before the
// panel is asked for.
TEST_F(WindowSwitcherTest, ThePanelIsReadiedForItsOverlayWhileThePresentationWaits) {
  openWithList();
  // No panel exists yet, so the readied overlay is recorded by the panels object and not by a
  // panel.
  ASSERT_EQ(panels->prepared.size(), 1u);
  EXPECT_EQ(panels->switcherPanelsMade, 0) << "made on its first presentation";
  scheduler.advance(milliseconds(85));
  ASSERT_TRUE(panelVisible());
  const FakeSwitcherPanel::Prepared& readied = panels->prepared.front();
  EXPECT_EQ(readied.frame, panel()->frame());
  EXPECT_EQ(titles(readied.overlay.items), titles(panel()->current().items));
  EXPECT_EQ(readied.overlay.selection, panel()->current().selection);
  open();  // Tab while it shows: nothing to ready
  scheduler.advance(milliseconds(85));
  EXPECT_TRUE(panel()->prepared.empty());
  switcher.dismiss();

  openWithList();
  // The panel outlived the dismissal, so this time the readying goes to the panel itself and the
  // count kept by the panels object stays at 1.
  ASSERT_EQ(panel()->prepared.size(), 1u);
  EXPECT_EQ(panel()->prepared.front().frame, panel()->frame());
  EXPECT_EQ(panels->prepared.size(), 1u);
  EXPECT_FALSE(panelVisible());
  // A readied overlay acts for the session like a presented one.
  panel()->prepared.front().overlay.choose(switcher.session()->matches.front().id);
  EXPECT_EQ(switcher.session(), nullptr) << "chosen";
}

TEST_F(WindowSwitcherTest, ThePanelIsLaidOutInTheRoomItHasWhereTheDisplayShowsScaled) {
  // The display shows at 0.6 of its size in points; the panel draws at its own size in points.
  panels->scale = 0.6;
  config.switcherSettings = SwitcherOptions{.style = SwitcherStyle::list};
  open();
  scheduler.advance(milliseconds(85));
  ASSERT_TRUE(panelVisible());
  // The room shrinks with the scale: 1440 by 875 at 0.6 gives 864 by 525 points for the layout to
  // fill.
  EXPECT_EQ(switcher.session()->availableSize, (Size{1440 * 0.6, 875 * 0.6}));
  const Size points = switcher.session()->layout.panel;
  // The bound is taken from the scaled width: 0.94 of 864 is 812.16 points. A layout made for the
  // unscaled display could pass 0.94 of 1440 and still be too wide here.
  EXPECT_LE(points.width, 0.94 * 1440 * 0.6);
  // Its place on the display is as much of it as the panel covers, centred on the usable area.
  const Size covered{points.width / 0.6, points.height / 0.6};
  const Rect frame = panel()->frame();
  // Dividing by 0.6 is not exact in binary, so the sizes are compared with the few units of
  // rounding that EXPECT_DOUBLE_EQ allows.
  EXPECT_DOUBLE_EQ(frame.size.width, covered.width);
  EXPECT_DOUBLE_EQ(frame.size.height, covered.height);
  EXPECT_DOUBLE_EQ(frame.midX(), 720);
  EXPECT_DOUBLE_EQ(frame.midY(), 437.5);
}

TEST_F(WindowSwitcherTest, StepsAndCommitsTheSelectedWindow) {
  openWithList();
  open();      // Tab again
  open(true);  // Shift+Tab
  open();
  // Opening selects Draft at index 1; the three presses then go to Photo, back to Draft and to
  // Photo again at index 2.
  EXPECT_EQ(selectedTitle(), "Photo");
  scheduler.advance(milliseconds(85));
  EXPECT_EQ(panel()->current().selection, 2);
  switcher.finish();
  EXPECT_EQ(switcher.session(), nullptr);
  EXPECT_FALSE(panelVisible());
  // The session and the panel are gone as soon as finish returns, while the activation still needs
  // scheduler time to bring the application to the front.
  scheduler.advance(milliseconds(100));
  EXPECT_EQ(desktop.frontApplication(), 20);
  EXPECT_EQ(desktop.workspace().beeps(), 0);
}

TEST_F(WindowSwitcherTest, AQuickSwitchActivatesWithoutEverShowingThePanel) {
  // Pressed and released before the first list arrived: the commit waits for it.
  open();
  switcher.finish();
  // Without a list there is nothing to activate yet, so the session stays, marked as committed,
  // until the list arrives.
  ASSERT_NE(switcher.session(), nullptr);
  EXPECT_TRUE(switcher.session()->committed);
  scheduler.advance(milliseconds(200));
  EXPECT_EQ(switcher.session(), nullptr);
  EXPECT_EQ(keyWindow(10), 101u) << "Draft, the window behind the focused one";
  // The 200 ms that passed are more than the presentation delay, so a commit also has to stop the
  // pending presentation.
  EXPECT_EQ(panels->switcherPanelsMade, 0);
}

TEST_F(WindowSwitcherTest, StepsBeforeTheFirstListAreReplayedThenTheCommitIsCarriedOut) {
  open();
  open();
  open();
  // The first press opens and the other two are steps to be replayed: from Draft they lead over
  // Photo to Inbox.
  switcher.finish();
  scheduler.advance(milliseconds(300));
  EXPECT_EQ(desktop.frontApplication(), 40) << "Notes, then Draft, Photo, Inbox";
  // Inbox is on another Space, so activating it also has to switch the display to that Space.
  EXPECT_EQ(desktop.displays().front().currentSpace, 12u);
}

TEST_F(WindowSwitcherTest, AKeyAfterACommitThatWaitsForItsListDropsIt) {
  open();
  switcher.finish();
  switcher.cancelActivation();  // any key-down or mouse-down
  EXPECT_EQ(switcher.session(), nullptr);
  // Long enough for the list to arrive and for an activation to run, so a commit that was only
  // postponed would show up in the checks below.
  scheduler.advance(milliseconds(2000));
  EXPECT_EQ(keyWindow(10), 100u);
  EXPECT_EQ(desktop.frontApplication(), 10);
}

TEST_F(WindowSwitcherTest, CancellingActivationLeavesAnOpenSwitcherOpen) {
  open();
  // Nothing has been committed, so there is no activation to drop. This is checked before the list
  // arrives and again after it, because the session is in a different state each time.
  switcher.cancelActivation();
  EXPECT_NE(switcher.session(), nullptr);
  scheduler.runUntilIdle();
  switcher.cancelActivation();
  EXPECT_NE(switcher.session(), nullptr);
}

TEST_F(WindowSwitcherTest, BrowseModeShowsAsSoonAsTheListIsThereAtTheFirstWindow) {
  openWithList(true);
  // openWithList lets no delay pass, so a visible panel here shows that browsing skips the 85 ms.
  EXPECT_TRUE(panelVisible());
  EXPECT_EQ(selectedTitle(), "Notes");
  EXPECT_TRUE(switcher.session()->browse);
}

TEST_F(WindowSwitcherTest, AWarmListOpensAtOnceAndTheRescanUpdatesItInPlace) {
  // Tracking fills the inventory's list before the switcher opens. Without it the session would
  // start unready, as in the first test.
  switcher.inventory().track(true, 10);
  scheduler.runUntilIdle();
  open();
  ASSERT_TRUE(switcher.session()->ready) << "the cached list, handed over at once";
  EXPECT_EQ(selectedTitle(), "Draft");
  // Added after the cached list was handed over, so the window can reach the session only through
  // a later scan.
  desktop.updateApplication(20, [](SimApplication& app) {
    app.windows.push_back({.number = 201, .title = "Second photo", .frame = {{0, 0}, {300, 200}}});
  });
  switcher.spaceChanged();
  scheduler.runUntilIdle();
  EXPECT_EQ(titles(switcher.session()->windows).back(), "Second photo") << "new windows come last";
  // The selection stays on the same window when the list is replaced; it does not go back to a
  // default.
  EXPECT_EQ(selectedTitle(), "Draft");
}

TEST_F(WindowSwitcherTest, ClicksInsideThePanelOrItsMenusKeepItOpenOthersCloseIt) {
  openWithList();
  // The panel is made visible only after 85 ms, so until then no point can count as inside it.
  switcher.clickOutside({5, 5});
  EXPECT_EQ(switcher.session(), nullptr) << "the panel was not visible yet";

  openWithList();
  scheduler.advance(milliseconds(85));
  const Rect frame = panel()->frame();
  switcher.clickOutside({frame.midX(), frame.midY()});
  EXPECT_NE(switcher.session(), nullptr);
  // A card's context menu reaching beyond the panel is the panel's own.
  panel()->ownedWindows.push_back({{frame.maxX() - 10, frame.minY() - 100}, {200, 150}});
  // The menu reaches from 10 points left of the panel's right edge to 190 points right of it, and
  // from 100 points before its minY to 50 past it. The click, 50 to the right and 50 before minY,
  // is outside the panel but inside the menu.
  switcher.clickOutside({frame.maxX() + 50, frame.minY() - 50});
  EXPECT_NE(switcher.session(), nullptr);
  switcher.clickOutside({5, 5});
  EXPECT_EQ(switcher.session(), nullptr);
  EXPECT_FALSE(panelVisible());

  // A committed switcher waiting for its list ignores clicks.
  switcher.inventory().invalidate();  // no warm list
  // With the cached list dropped the session is not ready, so finish has to leave it waiting
  // instead of closing it.
  open();
  switcher.finish();
  switcher.clickOutside({5, 5});
  EXPECT_NE(switcher.session(), nullptr);
}

TEST_F(WindowSwitcherTest, DismissingClosesThePanelAndClearsBothPreviews) {
  openWithList();
  scheduler.advance(milliseconds(85));
  // Guards the check further down: that the images are empty after dismissing means something only
  // if there were some before.
  ASSERT_FALSE(switcher.previews().images().empty());
  switcher.dismiss();
  EXPECT_EQ(switcher.session(), nullptr);
  EXPECT_FALSE(panelVisible());
  EXPECT_EQ(panel()->closes, 1);
  EXPECT_TRUE(switcher.previews().images().empty());
  EXPECT_FALSE(switcher.selectedPreview().selectedID());
  EXPECT_FALSE(switcher.inventory().switcherOpen());

  switcher.dismiss();  // nothing open: nothing changes
  EXPECT_FALSE(panelVisible());
  // Passes the presentation delay several times over, so a presentation left behind by the closed
  // session would raise the count above 1.
  scheduler.advance(milliseconds(500));
  EXPECT_EQ(panel()->presented.size(), 1u);

  openWithList();
  scheduler.advance(milliseconds(85));
  EXPECT_EQ(panels->switcherPanelsMade, 1) << "one panel, reused";
}

TEST_F(WindowSwitcherTest, ANewSwitcherCancelsTheRunningActivationWithoutABeep) {
  // Inbox is on another Space and cannot be reached without the window server's fronting.
  desktop.windowServer().setFunctionAvailable("_SLPSSetFrontProcessWithOptions", false);
  // The beep count runs on across both rounds. The first round lets the activation fail and beeps
  // once; the second reopens in the middle of the activation, so the count has to stay at 1.
  for (bool reopen : {false, true}) {
    openWithList();
    while (selectedTitle() != "Inbox") open();
    switcher.finish();
    // The activation has started but not yet failed, which takes longer than a second; reopening
    // now meets it while it runs.
    scheduler.advance(milliseconds(100));
    if (reopen) open();
    scheduler.advance(milliseconds(2000));
    EXPECT_EQ(desktop.workspace().beeps(), 1) << (reopen ? "no second beep" : "the failure beeps");
    switcher.dismiss();
  }
}

TEST_F(WindowSwitcherTest, ClickingACardActivatesItsWindowAndClosesThePanelWithoutDestroyingIt) {
  openWithList();
  scheduler.advance(milliseconds(85));
  // Kept to compare the pointer afterwards: the click handler runs inside the panel's own overlay,
  // so releasing the panel there would destroy the callback while it is executing.
  FakeSwitcherPanel* shown = panel();
  shown->current().choose(match("Photo").id);
  EXPECT_EQ(switcher.session(), nullptr);
  EXPECT_EQ(panel(), shown) << "closed, not released, from inside its own click handler";
  EXPECT_FALSE(shown->isVisible());
  scheduler.advance(milliseconds(100));
  EXPECT_EQ(desktop.frontApplication(), 20);
}

TEST_F(WindowSwitcherTest, HoveringMovesTheSelectionOnlyOnceThePointerMoves) {
  openWithList();
  scheduler.advance(milliseconds(85));
  const Uuid photo = match("Photo").id;
  panel()->current().highlight(photo);
  EXPECT_EQ(selectedTitle(), "Draft") << "a card appearing under a resting pointer";
  // Any position other than the one at opening counts as movement, after which the same highlight
  // call is accepted.
  desktop.setPointer({730, 450});
  panel()->current().highlight(photo);
  EXPECT_EQ(selectedTitle(), "Photo");
  scheduler.runUntilIdle();
  EXPECT_EQ(panel()->current().selection, 2) << "presented again on the next turn";
}

TEST_F(WindowSwitcherTest, CallbacksOfAnOverlayLeftBehindDoNothing) {
  openWithList();
  scheduler.advance(milliseconds(85));
  // A copy, so its callbacks outlive the session they were made for and can be called while a
  // newer one is open.
  const SwitcherOverlay old = panel()->current();
  switcher.dismiss();
  openWithList();
  old.choose(old.items.front().id);
  old.clearQuery();
  old.allowPreviews();
  EXPECT_NE(switcher.session(), nullptr);
  EXPECT_FALSE(switcher.session()->committed);
  // allowPreviews would open the privacy pane, so an empty list shows that the old callback did
  // not get that far.
  EXPECT_TRUE(desktop.workspace().openedURLs().empty());
}

TEST_F(WindowSwitcherTest, WindowActionsRunOneAtATimeAndTheListIsRescanned) {
  openWithList();
  scheduler.advance(milliseconds(85));
  const Uuid photo = match("Photo").id;
  panel()->current().performAction(photo, SwitchWindowAction::minimizeOrRestore);
  EXPECT_TRUE(switcher.actionInFlight());
  panel()->current().performAction(match("Draft").id, SwitchWindowAction::close);
  // A commit while it runs chooses nothing.
  switcher.finish();
  scheduler.runUntilIdle();
  EXPECT_TRUE(desktop.application(20)->windows.front().minimized);
  // Draft belongs to application 10, so all three of its windows still being there shows that the
  // close request was dropped and not queued behind the first action.
  EXPECT_EQ(desktop.application(10)->windows.size(), 3u) << "the second action was ignored";
  EXPECT_EQ(desktop.frontApplication(), 10);
  EXPECT_EQ(desktop.workspace().beeps(), 0);

  // Open again: an action that fails beeps, and the switcher stays open on the same window.
  openWithList();
  open();
  scheduler.advance(milliseconds(85));
  // Noted before the action, so the check at the end compares with what was selected then,
  // whatever order the rescans gave.
  const std::string selected = selectedTitle();
  panel()->current().performAction(match("Inbox").id, SwitchWindowAction::fullScreen);
  scheduler.runUntilIdle();
  EXPECT_FALSE(switcher.actionInFlight());
  EXPECT_EQ(desktop.workspace().beeps(), 1) << "Inbox is known only to the window server";
  EXPECT_EQ(selectedTitle(), selected);
}

TEST_F(WindowSwitcherTest, TheBannerButtonClosesTheSwitcherBeforeAskingForScreenRecording) {
  desktop.setPermissions({.screenRecording = false});
  openWithList();
  scheduler.advance(milliseconds(85));
  // The layout sets height aside for the banner, and its button is the way to allowPreviews.
  EXPECT_GT(panel()->current().layout.accessHeight, 0) << "the banner";
  panel()->current().allowPreviews();
  EXPECT_EQ(switcher.session(), nullptr);
  EXPECT_EQ(desktop.permissionChecks().screenCapturePrompts(), 1);
  EXPECT_EQ(desktop.workspace().openedURLs(),
            (std::vector<std::string>{WindowPreviews::kPrivacyPaneURL}));
}

TEST_F(WindowSwitcherTest, WithoutScreenRecordingEverythingButThePicturesWorks) {
  desktop.setPermissions({.screenRecording = false});
  openWithList();
  // Leaves plenty of time for a capture to be attempted, so the empty capture list further down is
  // not merely an early look.
  scheduler.advance(milliseconds(2000));
  EXPECT_TRUE(switcher.session()->needsPreviewAccess);
  EXPECT_TRUE(switcher.previews().images().empty());
  EXPECT_FALSE(switcher.selectedPreview().selectedID());
  EXPECT_TRUE(desktop.screenCapture().captures().empty());
  // This goes to the session directly and not through the switcher, so the new matches reach the
  // panel only after the explicit schedulePresentation.
  switcher.session()->navigate(SwitcherCommand::type("pho"));
  switcher.schedulePresentation();
  scheduler.runUntilIdle();
  EXPECT_EQ(titles(panel()->current().items), (std::vector<std::string>{"Photo"}));
  switcher.finish();
  scheduler.advance(milliseconds(100));
  EXPECT_EQ(desktop.frontApplication(), 20);
}

TEST_F(WindowSwitcherTest, ThePreviewsFollowTheStyleAndTheFullSizeSetting) {
  // thumbnails and fullSize tell which of the two preview sources should hold something once the
  // panel is up.
  struct Case {
    const char* name;
    SwitcherOptions options;
    bool thumbnails;
    bool fullSize;
  };
  // The last two rows each change one option from the defaults, which shows that the style governs
  // the thumbnails alone and the setting the full-size preview alone.
  const Case cases[] = {
      {"defaults", {}, true, true},
      {"full size off", {.fullSizePreviewEnabled = false}, true, false},
      {"list style", {.style = SwitcherStyle::list}, false, true},
  };
  for (const Case& c : cases) {
    config.switcherSettings = c.options;
    openWithList();
    scheduler.advance(milliseconds(200));
    EXPECT_EQ(!switcher.previews().images().empty(), c.thumbnails) << c.name;
    EXPECT_EQ(switcher.selectedPreview().selectedID().has_value(), c.fullSize) << c.name;
    // Clears both previews, so the next row cannot pass on pictures left over from this one.
    switcher.dismiss();
  }
}

TEST_F(WindowSwitcherTest, ClearingTheSearchRestoresTheListAndTheStartingSelection) {
  openWithList();
  // Typed before the panel is up, so its first presentation already shows the one match.
  switcher.session()->navigate(SwitcherCommand::type("ph"));
  scheduler.advance(milliseconds(85));
  EXPECT_EQ(panel()->current().items.size(), 1u);
  panel()->current().clearQuery();
  scheduler.runUntilIdle();
  EXPECT_EQ(panel()->current().items.size(), 5u);
  EXPECT_EQ(panel()->current().query, "");
  // While searching, Photo was the one match. Clearing goes back to the window selected at the
  // start and does not stay on Photo.
  EXPECT_EQ(selectedTitle(), "Draft");
}

TEST_F(WindowSwitcherTest, NoScreenNoSwitcher) {
  // Hides the fixture's scheduler, so this desktop has its own clock and no displays. The switcher
  // is given no panels either, since cycle has to give up before it would need them.
  ManualScheduler scheduler;
  SimDesktop empty{scheduler};
  WindowSwitcher bare{empty.platform()};
  bare.cycle(false, config, std::nullopt, false);
  EXPECT_EQ(bare.session(), nullptr);
}

// Uses no fixture, because the switcher has to be destroyed while the scheduler and the desktop
// live on and time keeps passing.
TEST(WindowSwitcherLifetime, GoingWithAnActivationAndAnActionInFlightLeavesThemNothingToTouch) {
  ManualScheduler scheduler;
  SimDesktop desktop{scheduler};
  SimScenario::load(desktop, kWindowSwitcherWorld);
  desktop.windowServer().setFunctionAvailable("_SLPSSetFrontProcessWithOptions", false);
  {
    WindowSwitcher switcher{desktop.platform()};
    auto panels = std::make_shared<FakeSwitcherPanels>();
    switcher.setPanels(panels);
    const Configuration config;
    switcher.cycle(false, config, 10, false);
    // Past the 85 ms, so the panel and its current overlay exist for the action below.
    scheduler.advance(milliseconds(100));
    panels->switcherPanel->current().performAction(panels->switcherPanel->current().items[2].id,
                                                   SwitchWindowAction::close);
    // These two presses step from Draft over Photo to Inbox.
    switcher.cycle(false, config, 10, false);
    switcher.cycle(false, config, 10, false);
    switcher.finish();  // Inbox: its activation fails after 1.3 s
  }
  // Well past the 1.3 s after which an activation of Inbox fails, so a leftover timer would have
  // run by now and either touched the destroyed switcher or beeped.
  scheduler.advance(milliseconds(3000));
  EXPECT_EQ(desktop.workspace().beeps(), 0);
}

}  // namespace
}  // namespace tarnwick
