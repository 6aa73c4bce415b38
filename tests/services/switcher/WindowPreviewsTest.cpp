/*
 * Checks how window thumbnails are captured, refreshed, remembered and dropped, on a simulated
 * desktop whose clock the tests move by hand. The fixture loads a scenario and reads its windows
 * into a list; a test hands some of them to show(), runs the scheduler, then compares the recorded
 * captures with the images held. New captures appear only once the scheduler has run, while
 * remembered snapshots are there at once. Three delays explain the times used: a second between
 * passes, 300 ms before a focus snapshot, and three seconds during which the list of shareable
 * windows is reused.
 */
#include "services/switcher/WindowPreviews.h"

#include <gtest/gtest.h>

#include "platform/runtime/ManualScheduler.h"
#include "platform/sim/SimAccessibility.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimScenario.h"
#include "platform/sim/SimScreenCapture.h"
#include "platform/sim/SimWorkspace.h"
#include "services/switcher/SwitchWindowLoader.h"
#include "support/SwitcherWorld.h"

namespace tarnwick {
namespace {

using std::chrono::milliseconds;

// A Retina display showing desktop 11 of 11 and 12. The editor, in front: Notes (focused), Away
// (desktop 12), Old (minimized), Tiny (no width). The viewer is hidden: Photo. Mail: Inbox.
// Tarnwick (310) has its Settings window.
constexpr const char* kWindowPreviewsWorld = R"({
  "displays": [{"id": 1, "frame": [0, 0, 1512, 982], "scale": 2, "spaces": [{"id": 11}, {"id": 12}]}],
  "applications": [
    {"pid": 10, "bundle": "com.example.editor", "name": "Editor",
     "windows": [
       {"number": 100, "title": "Notes", "frame": [100, 100, 1280, 800]},
       {"number": 101, "title": "Away", "frame": [120, 120, 600, 400], "spaces": [12]},
       {"number": 102, "title": "Old", "frame": [140, 140, 600, 400], "minimized": true}
     ]},
    {"pid": 20, "bundle": "com.example.viewer", "name": "Viewer", "hidden": true,
     "windows": [{"number": 200, "title": "Photo", "frame": [200, 200, 600, 400]}]},
    {"pid": 40, "bundle": "com.example.mail", "name": "Mail",
     "windows": [{"number": 400, "title": "Inbox", "frame": [400, 100, 700, 500]}]},
    {"pid": 310, "bundle": "com.example.tarnwick", "name": "Tarnwick",
     "windows": [{"number": 900, "title": "Settings", "frame": [300, 300, 700, 500]}]}
  ],
  "front": 10,
  "self": 310,
  "permissions": {"screenRecording": true}
})";

// Holds one simulated desktop, the previews under test and the windows loaded from it. The list is
// read once, in the constructor, so a test that later changes the desktop must load a new list or
// edit a copy of an entry to see the change.
class WindowPreviewsTest : public ::testing::Test {
 protected:
  WindowPreviewsTest() {
    SimScenario::load(desktop, kWindowPreviewsWorld);
    WindowCatalog catalog(desktop.platform());
    // The load runs through the background helper but has finished when the helper returns, so
    // capturing the local catalog by reference is enough. 10 is the pid of the editor, which the
    // scenario puts in front.
    list = test_support::inBackground(scheduler,
                                      [&] { return SwitchWindowLoader(catalog).load(10, {}); });
  }

  // Returns a reference into list, valid as long as list is not changed. An unknown title throws,
  // so a misspelt one stops the test instead of quietly testing with fewer windows.
  const SwitchWindow& titled(const std::string& title) const {
    for (const SwitchWindow& w : list) {
      if (w.windowTitle == title) return w;
    }
    throw std::logic_error("no window " + title);
  }
  // Copies the windows in the order the titles are given, which matters because the first pass
  // captures in that order after the selected window.
  std::vector<SwitchWindow> windows(std::initializer_list<const char*> titles) const {
    std::vector<SwitchWindow> chosen;
    for (const char* title : titles) chosen.push_back(titled(title));
    return chosen;
  }
  // The record grows over the whole test and keeps the order of captures, so later expectations
  // repeat the earlier numbers or compare sizes.
  std::vector<std::uint32_t> captured() { return desktop.screenCapture().captures(); }
  // Gives only the window numbers that have an image, as a set, so the order in which captures
  // finished does not affect a comparison.
  std::set<std::uint32_t> imageNumbers() const {
    std::set<std::uint32_t> numbers;
    for (const auto& [number, image] : previews.images()) numbers.insert(number);
    return numbers;
  }

  // The order of these members matters: the desktop is built on the scheduler and the previews on
  // the desktop's platform, and destruction runs the other way, so the previews go first.
  ManualScheduler scheduler;
  SimDesktop desktop{scheduler};
  WindowPreviews previews{desktop.platform()};
  std::vector<SwitchWindow> list;
};

TEST_F(WindowPreviewsTest, CaptureSizeIsTwiceTheTileCappedAt640By420) {
  struct Case {
    Size tile;
    Size expected;
  };
  // Doubling 200 x 150 gives 400 x 300. 400 x 300 would give 800 x 600, and each side is capped by
  // itself, hence 640 x 420 and not 640 x 480. 99.2 x 40.1 doubles to 198.4 x 80.2 and is rounded
  // up to 199 x 81.
  for (const Case& c : {Case{{200, 150}, {400, 300}}, Case{{400, 300}, {640, 420}},
                        Case{{99.2, 40.1}, {199, 81}}}) {
    previews.show(windows({"Notes"}), c.tile, std::nullopt);
    EXPECT_EQ(previews.captureSize(), c.expected);
  }
}

TEST_F(WindowPreviewsTest, TheFirstPassCapturesEveryWindowLaterPassesOnlyVisibleOnes) {
  // Inbox (400) is last in the list but selected, so it must come first in the captures; the other
  // four keep their list order.
  previews.show(windows({"Notes", "Away", "Old", "Photo", "Inbox"}), {200, 150}, 400);
  scheduler.runUntilIdle();
  // The selected window first; minimized, hidden and other Spaces' windows too.
  EXPECT_EQ(captured(), (std::vector<std::uint32_t>{400, 100, 101, 102, 200}));
  EXPECT_EQ(imageNumbers(), (std::set<std::uint32_t>{100, 101, 102, 200, 400}));
  // The width limits the scale: 400 / 1280 is 0.3125 and 300 / 800 is 0.375, so the smaller factor
  // applies and 800 becomes 250.
  const auto& notes = *previews.images().at(100);
  EXPECT_EQ(notes.width, 400);
  EXPECT_EQ(notes.height, 250) << "fitted into 400 x 300, keeping 1280 x 800's proportions";

  desktop.screenCapture().setCaptureFails({});
  // One second brings exactly one more pass. Away is on desktop 12, Old is minimized and Photo's
  // application is hidden, so only 400 and 100 are added to the record.
  scheduler.advance(milliseconds(1000));
  EXPECT_EQ(captured(), (std::vector<std::uint32_t>{400, 100, 101, 102, 200, 400, 100}))
      << "the selected window and the other window on screen";
}

TEST_F(WindowPreviewsTest, ShowingTheSameListOnlyMovesTheSelection) {
  const auto shown = windows({"Notes", "Inbox"});
  previews.show(shown, {200, 150}, 100);
  scheduler.runUntilIdle();
  scheduler.advance(milliseconds(1000));
  // Taken after the second pass, so that any capture caused by the repeated show() would stand out
  // as growth.
  const auto before = captured().size();
  previews.show(shown, {200, 150}, 400);
  scheduler.runUntilIdle();
  EXPECT_EQ(captured().size(), before) << "nothing restarts";
  // The running loop picks up the new selection at its next pass: with 400 selected, the last two
  // captures are 400 and then 100, the reverse of the passes before.
  scheduler.advance(milliseconds(1000));
  EXPECT_EQ(captured().back(), 100u);
  EXPECT_EQ(captured()[captured().size() - 2], 400u) << "the new selection goes first";
}

TEST_F(WindowPreviewsTest, LaterPassesTakeTheSelectedWindowAndUpToThreeOthersInTurn) {
  // Refresh batches are computed without touching the desktop, so plain targets of id, pid and
  // title are enough here.
  const std::vector<PreviewTarget> six = {{1, 9, "a"}, {2, 9, "b"}, {3, 9, "c"},
                                          {4, 9, "d"}, {5, 9, "e"}, {6, 9, "f"}};
  auto ids = [](const std::vector<PreviewTarget>& batch) {
    std::vector<std::uint32_t> list;
    for (const auto& t : batch) list.push_back(t.id);
    return list;
  };
  // The cursor is an index into the targets without the selected one, here 1, 2, 4, 5, 6. The
  // caller keeps it between calls, so that windows left out of one batch get their turn in the
  // next.
  std::size_t cursor = 0;
  EXPECT_EQ(ids(WindowPreviews::refreshBatch(six, 3, cursor)),
            (std::vector<std::uint32_t>{3, 1, 2, 4}));
  EXPECT_EQ(cursor, 3u);
  // Starting at index 3 takes 5 and 6, then wraps round to 1. The cursor becomes (3 + 3) mod 5 =
  // 1.
  EXPECT_EQ(ids(WindowPreviews::refreshBatch(six, 3, cursor)),
            (std::vector<std::uint32_t>{3, 5, 6, 1}));
  EXPECT_EQ(cursor, 1u);
  // 99 is not among the targets, so nothing goes first and all six take turns. The batch still has
  // four places, filled from index 1 on.
  EXPECT_EQ(ids(WindowPreviews::refreshBatch(six, 99, cursor)),
            (std::vector<std::uint32_t>{2, 3, 4, 5}));
  // With the selected window as the only target there are no others to rotate through, so the
  // cursor must come back as it was.
  cursor = 2;
  EXPECT_EQ(ids(WindowPreviews::refreshBatch({{3, 9, "c"}}, 3, cursor)),
            (std::vector<std::uint32_t>{3}));
  EXPECT_EQ(cursor, 2u);
}

TEST_F(WindowPreviewsTest, WindowsWithoutAThumbnailOfTheirOwnAreNeverCaptured) {
  // One window shares its surface with others, and the other has neither an accessibility number
  // nor a surface to name it by. Neither becomes a target.
  SwitchWindow shared = titled("Notes");
  shared.sharesWindowSurface = true;
  SwitchWindow numberless = titled("Inbox");
  numberless.accessibilityID.reset();
  numberless.surface.reset();
  previews.show({shared, numberless}, {200, 150}, std::nullopt);
  // Three seconds would cover several passes, so this also shows that no loop was started for an
  // empty set of targets.
  scheduler.advance(milliseconds(3000));
  EXPECT_TRUE(captured().empty());
  EXPECT_TRUE(previews.targets().empty());
  EXPECT_FALSE(previews.isRefreshing());
  previews.show({}, {200, 150}, std::nullopt);
  EXPECT_TRUE(previews.images().empty());
}

TEST_F(WindowPreviewsTest, AWindowOfNoWidthGivesNoImage) {
  // The fixture's list still has the old frame, so the windows are loaded again after the width is
  // set to 0. The capture record must stay empty too: no capture is even tried.
  desktop.updateApplication(40, [](SimApplication& app) { app.windows[0].frame.size.width = 0; });
  WindowCatalog catalog(desktop.platform());
  const auto fresh = test_support::inBackground(
      scheduler, [&] { return SwitchWindowLoader(catalog).load(10, {}); });
  for (const SwitchWindow& w : fresh) {
    if (w.windowTitle == "Inbox") previews.show({w}, {200, 150}, std::nullopt);
  }
  scheduler.runUntilIdle();
  EXPECT_TRUE(captured().empty());
  EXPECT_TRUE(previews.images().empty());
}

TEST_F(WindowPreviewsTest, ARenamedWindowLosesItsThumbnailUntilRecapturedOrRemembered) {
  previews.show(windows({"Notes", "Inbox"}), {200, 150}, std::nullopt);
  scheduler.runUntilIdle();
  ASSERT_EQ(imageNumbers(), (std::set<std::uint32_t>{100, 400}));

  // A target is the window number, pid and title together. Changing only the title therefore makes
  // a different target, although the number is still 400.
  SwitchWindow renamed = titled("Inbox");
  renamed.windowTitle = "Inbox (3)";
  previews.show({titled("Notes"), renamed}, {200, 150}, std::nullopt);
  EXPECT_EQ(imageNumbers(), (std::set<std::uint32_t>{100})) << "only exact targets keep theirs";
  scheduler.runUntilIdle();
  EXPECT_EQ(imageNumbers(), (std::set<std::uint32_t>{100, 400}))
      << "the first pass of the new list";

  // Renamed again and focused: its snapshot under the new title is there at once.
  previews.setRemembersWindows(true);
  // The simulated window is renamed as well, because the focus snapshot takes its title from the
  // desktop and not from the list in this test.
  desktop.updateApplication(40, [](SimApplication& app) { app.windows[0].title = "Inbox (4)"; });
  desktop.setFrontApplication(40);
  previews.focusChanged(40);
  // 400 ms is past the 300 ms snapshot delay but short of the next pass, so the image for the new
  // title can only come from the snapshot.
  scheduler.advance(milliseconds(400));
  renamed.windowTitle = "Inbox (4)";
  previews.show({titled("Notes"), renamed}, {200, 150}, std::nullopt);
  EXPECT_EQ(imageNumbers(), (std::set<std::uint32_t>{100, 400}));
  // The shown image must be the same shared bitmap as the remembered one, not a second capture
  // that looks alike.
  EXPECT_EQ(previews.images().at(400), previews.recent()[(PreviewTarget{400, 40, "Inbox (4)"})]);
}

TEST_F(WindowPreviewsTest, RememberedSnapshotsAreBoundedAndOnePerWindow) {
  RecentWindowPreviews recent;
  auto image = std::make_shared<const Bitmap>(Bitmap{1, 1, {0}});
  // 49 different windows against a limit of 48: storing the last one pushes out window 1, which
  // leaves window 2 in front.
  for (std::uint32_t n = 1; n <= 49; ++n) recent.store(image, {n, 9, "w"});
  ASSERT_EQ(recent.entries.size(), 48u);
  EXPECT_EQ(recent.entries.front().first.id, 2u) << "the oldest went";
  // Storing window 5 again under another title replaces its entry and moves it to the back, so the
  // count stays at 48.
  recent.store(image, {5, 9, "new title"});
  EXPECT_EQ(recent.entries.size(), 48u);
  EXPECT_EQ(recent.entries.back().first, (PreviewTarget{5, 9, "new title"}));
  EXPECT_EQ(recent[(PreviewTarget{5, 9, "w"})], nullptr) << "found by all three fields";
  // An empty title still removes the entry the window had, but adds none: 48 becomes 47.
  recent.store(image, {5, 9, ""});
  EXPECT_EQ(recent.entries.size(), 47u) << "an untitled window keeps no snapshot";
}

TEST_F(WindowPreviewsTest, RememberingSnapshotsTheFocusedWindowAndForgetsWhenTurnedOff) {
  previews.setRemembersWindows(true);
  // Turning the setting on schedules a snapshot of the focused window by itself, with no
  // focusChanged() call. 299 and then 1 ms pin the delay at exactly 300 ms.
  scheduler.advance(milliseconds(299));
  EXPECT_TRUE(previews.recent().entries.empty());
  scheduler.advance(milliseconds(1));
  ASSERT_EQ(previews.recent().entries.size(), 1u);
  EXPECT_EQ(previews.recent().entries.front().first, (PreviewTarget{100, 10, "Notes"}));
  // No tile size has been given yet, and the snapshot is fitted into 640 x 420: 1280 x 800 scaled
  // by 0.5 is 640 x 400.
  EXPECT_EQ(previews.recent().entries.front().second->width, 640);

  // Focus changes within 300 ms make one snapshot, of the last.
  desktop.setFrontApplication(40);
  previews.focusChanged(40);
  scheduler.advance(milliseconds(100));
  desktop.setFrontApplication(10);
  previews.focusChanged(10);
  // The second change restarts the wait. Had Inbox been snapshotted as well there would be two
  // entries; Notes again only replaces its own.
  scheduler.advance(milliseconds(400));
  EXPECT_EQ(previews.recent().entries.size(), 1u);

  previews.setRemembersWindows(false);
  EXPECT_TRUE(previews.recent().entries.empty());
  previews.focusChanged(10);
  scheduler.advance(milliseconds(400));
  EXPECT_TRUE(previews.recent().entries.empty());
}

TEST_F(WindowPreviewsTest, TheProgramsOwnFocusedWindowIsReadOnTheMainThread) {
  desktop.setFrontApplication(310);
  previews.setRemembersWindows(true);
  // Cleared before the delay has run out, so the calls recorded from here on include the
  // snapshot's own reads.
  desktop.accessibility().clearCalls();
  scheduler.advance(milliseconds(400));
  ASSERT_EQ(previews.recent().entries.size(), 1u);
  EXPECT_EQ(previews.recent().entries.front().first, (PreviewTarget{900, 310, "Settings"}));
  int reads = 0;
  for (const SimAXCall& call : desktop.accessibility().calls()) {
    if (call.element.pid() != 310) continue;
    ++reads;
    EXPECT_TRUE(call.onMainThread) << call.name;
  }
  // Without this the loop above would pass even if no call for pid 310 had been recorded.
  EXPECT_GT(reads, 0);
}

TEST_F(WindowPreviewsTest, ClearingKeepsTheRememberedSnapshotsForTheNextOpening) {
  previews.setRemembersWindows(true);
  previews.show(windows({"Notes", "Away"}), {200, 150}, std::nullopt);
  scheduler.runUntilIdle();
  previews.clear();
  EXPECT_TRUE(previews.images().empty());
  EXPECT_FALSE(previews.isRefreshing());
  // Captures of Away now fail and the scheduler is not run again, so its image below can only be
  // the one remembered from the first opening.
  desktop.screenCapture().setCaptureFails({101});
  previews.show(windows({"Notes", "Away"}), {200, 150}, std::nullopt);
  EXPECT_EQ(imageNumbers(), (std::set<std::uint32_t>{100, 101})) << "remembered at once";
}

TEST_F(WindowPreviewsTest, OneContentRequestServesThreeSeconds) {
  previews.show(windows({"Notes", "Inbox"}), {200, 150}, 100);
  scheduler.runUntilIdle();
  EXPECT_EQ(desktop.screenCapture().contentRequests(), 1);
  // The passes at one and two seconds reuse the first answer. The further second takes the clock
  // past three seconds, where the next pass has to ask again.
  scheduler.advance(milliseconds(2500));
  EXPECT_EQ(desktop.screenCapture().contentRequests(), 1);
  scheduler.advance(milliseconds(1000));
  EXPECT_EQ(desktop.screenCapture().contentRequests(), 2);
}

// The world's screen capture, counting the captures under way at once.
class CountingCapture final : public ScreenCapture {
 public:
  explicit CountingCapture(ScreenCapture& world) : world_(world) {}
  std::optional<std::vector<CapturableWindow>> shareableWindows(bool onScreenOnly) override {
    return world_.shareableWindows(onScreenOnly);
  }
  SharedBitmap captureWindow(const CapturableWindow& window,
                             const CaptureConfiguration& configuration) override {
    // Counted up before the call and down after it, because other captures start while the world's
    // call is waiting. Those nested calls are what make running exceed 1.
    most = std::max(most, ++running);
    SharedBitmap image = world_.captureWindow(window, configuration);
    --running;
    return image;
  }
  int running = 0;
  int most = 0;

 private:
  // Borrowed, so the world's screen capture must outlive this object.
  ScreenCapture& world_;
};

TEST_F(WindowPreviewsTest, AtMostThreeCapturesRunAtOnce) {
  // Each capture takes 0.1 s, in which the scheduler starts whatever else is due.
  desktop.screenCapture().setAnswerDelay(0.1);
  CountingCapture counting(desktop.screenCapture());
  const Platform world = desktop.platform();
  // The world's services, but screenshots through the counter.
  const Platform platform{.scheduler = world.scheduler,
                          .events = world.events,
                          .defaults = world.defaults,
                          .lifecycle = world.lifecycle,
                          .loginItems = world.loginItems,
                          .applicationBundles = world.applicationBundles,
                          .applicationChooser = world.applicationChooser,
                          .accessibility = world.accessibility,
                          .screens = world.screens,
                          .process = world.process,
                          .frameworkStrings = world.frameworkStrings,
                          .pointerServices = world.pointerServices,
                          .kernel = world.kernel,
                          .deviceRegistry = world.deviceRegistry,
                          .hid = world.hid,
                          .eventTaps = world.eventTaps,
                          .permissions = world.permissions,
                          .windowServer = world.windowServer,
                          .workspace = world.workspace,
                          .pasteboard = world.pasteboard,
                          .images = world.images,
                          .files = world.files,
                          .screenCapture = counting};
  WindowPreviews counted(platform);
  counted.show(windows({"Notes", "Away", "Old", "Photo", "Inbox"}), {200, 150}, std::nullopt);
  // Stops short of the second pass at one second, so the five images come from the first pass
  // alone.
  scheduler.advance(milliseconds(900));
  EXPECT_EQ(counted.images().size(), 5u);
  // Exactly 3, not merely at most 3: the captures must overlap and still keep to the limit.
  EXPECT_EQ(counting.most, 3);
}

TEST_F(WindowPreviewsTest, WithoutScreenRecordingNothingIsCapturedOrKept) {
  previews.setRemembersWindows(true);
  previews.show(windows({"Notes", "Inbox"}), {200, 150}, std::nullopt);
  scheduler.runUntilIdle();
  ASSERT_FALSE(previews.images().empty());
  // Revoked while the loop runs: the next pass forgets everything and ends.
  desktop.setPermissions({.screenRecording = false});
  scheduler.advance(milliseconds(1000));
  EXPECT_TRUE(previews.images().empty());
  EXPECT_TRUE(previews.recent().entries.empty());
  EXPECT_FALSE(previews.isRefreshing());

  previews.show(windows({"Notes", "Inbox", "Away"}), {200, 150}, std::nullopt);
  scheduler.advance(milliseconds(3000));
  EXPECT_TRUE(previews.images().empty());
  bool answered = false;
  // The scheduler is not run before answered is checked, so without permission the callback must
  // be called with null before selectedImage() returns.
  previews.selectedImage(titled("Notes"), {100, 100}, [&](SharedBitmap image) {
    answered = true;
    EXPECT_EQ(image, nullptr);
  });
  EXPECT_TRUE(answered);
}

TEST_F(WindowPreviewsTest, RequestingAccessOpensThePaneWhenRefused) {
  Platform platform = desktop.platform();
  desktop.setPermissions({.screenRecording = false});
  EXPECT_FALSE(WindowPreviews::requestAccess(platform.permissions, platform.workspace));
  EXPECT_EQ(desktop.workspace().openedURLs(),
            (std::vector<std::string>{WindowPreviews::kPrivacyPaneURL}));
  desktop.setPermissions({.screenRecording = false, .grantedWhenAsked = true});
  // Access granted on asking returns true and opens nothing, so the count of opened addresses
  // stays at the one from the refusal.
  EXPECT_TRUE(WindowPreviews::requestAccess(platform.permissions, platform.workspace));
  EXPECT_EQ(desktop.workspace().openedURLs().size(), 1u);
}

TEST_F(WindowPreviewsTest, TheSelectedImageIsAFreshCaptureOrTheOneHeldWhenThatIsSharpEnough) {
  previews.setRemembersWindows(true);
  previews.show(windows({"Notes", "Away"}), {200, 150}, std::nullopt);
  scheduler.runUntilIdle();
  const SharedBitmap held = previews.images().at(101);
  ASSERT_EQ(held->width, 400);  // Away's thumbnail: 600 by 400 points in a 400 by 300 tile
  SharedBitmap notes, away, awaySharp;
  // 2560 x 1600 is the size of Notes in pixels on a display of scale 2, far more than its
  // thumbnail has.
  previews.selectedImage(titled("Notes"), {2560, 1600}, [&](SharedBitmap image) { notes = image; });
  // 600 x 400 fitted into a width of 400 is 266.7 high, rounded up to 267, so this asks for just
  // what the held thumbnail offers and must get that same bitmap.
  previews.selectedImage(titled("Away"), {400, 267}, [&](SharedBitmap image) { away = image; });
  previews.selectedImage(titled("Away"), {1200, 800},
                         [&](SharedBitmap image) { awaySharp = image; });
  scheduler.runUntilIdle();
  ASSERT_NE(notes, nullptr);
  EXPECT_EQ(notes->width, 2560) << "a window on screen is captured afresh";
  EXPECT_EQ(away, held)
      << "one off screen gives the image held for it when it is as large as asked";
  ASSERT_NE(awaySharp, nullptr);
  EXPECT_EQ(awaySharp->width, 1200) << "and is captured rather than have a thumbnail scaled up";

  // A capture that fails leaves the image held.
  desktop.screenCapture().setCaptureFails({101});
  awaySharp = nullptr;
  previews.selectedImage(titled("Away"), {1200, 800},
                         [&](SharedBitmap image) { awaySharp = image; });
  scheduler.runUntilIdle();
  // The fallback is the 400 wide thumbnail, although 1200 was asked for. It also shows that the
  // sharper capture made before did not take the thumbnail's place.
  EXPECT_EQ(awaySharp, held);
}

// Previews that go while captures and snapshots are under way leave them to find nothing.
TEST(WindowPreviewsLifetime, WorkInFlightFindsThePreviewsGone) {
  ManualScheduler scheduler;
  SimDesktop desktop{scheduler};
  SimScenario::load(desktop, kWindowPreviewsWorld);
  desktop.screenCapture().setAnswerDelay(0.1);
  WindowCatalog catalog(desktop.platform());
  const auto list = test_support::inBackground(
      scheduler, [&] { return SwitchWindowLoader(catalog).load(10, {}); });
  // Declared outside the block below, so a callback that did run late would still write to a
  // living variable.
  bool answered = false;
  {
    WindowPreviews previews(desktop.platform());
    previews.setRemembersWindows(true);
    previews.show(list, {200, 150}, std::nullopt);
    // 350 ms is past the 300 ms delay, so the focus snapshot has been started too before the
    // previews are destroyed at the end of the block.
    scheduler.advance(milliseconds(350));
    // The shareable windows are known by now: the capture is queued at once.
    previews.selectedImage(list.front(), {100, 100},
                           [&answered](SharedBitmap) { answered = true; });
  }
  scheduler.advance(milliseconds(5000));
  EXPECT_FALSE(answered);
  // Nothing may stay scheduled either: a repeating pass that outlived its owner would still be
  // pending here.
  EXPECT_EQ(scheduler.pendingCount(), 0u);
}

}  // namespace
}  // namespace tarnwick
