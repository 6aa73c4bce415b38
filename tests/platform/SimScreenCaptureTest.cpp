/*
 * Checks window capture on a simulated desktop loaded from one JSON world, together with the
 * services around it: permissions, the window server, the workspace and the program's own windows.
 * A capture request names a window and its process, is checked against permission and ownership,
 * and is answered with a picture that is painted once per look and size, then fitted into the size
 * asked. Tests change the world through the desktop and read the effect through the client
 * interfaces or the simulation's own logs. The last test covers bitmap scaling by itself.
 */
#include "platform/sim/SimScreenCapture.h"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/runtime/ManualScheduler.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimProcessInfo.h"
#include "platform/sim/SimScenario.h"
#include "platform/sim/SimWindowServer.h"
#include "platform/sim/SimWorkspace.h"

namespace tarnwick {
namespace {

// A Retina main display showing desktop 11 of 11 and 12. The editor has a window on each desktop
// and a minimized one; the viewer is hidden; 310 is the program itself.
constexpr const char* kSimScreenCaptureWorld = R"({
  "displays": [{"id": 1, "frame": [0, 0, 1512, 982], "scale": 2,
                "spaces": [{"id": 11}, {"id": 12}], "currentSpace": 11}],
  "applications": [
    {"pid": 10, "bundle": "com.example.editor", "name": "Editor",
     "windows": [
       {"number": 100, "title": "Notes", "frame": [100, 100, 600, 400]},
       {"number": 101, "title": "Draft", "frame": [100, 100, 800, 400], "spaces": [12]},
       {"number": 104, "title": "Old", "frame": [100, 100, 600, 400], "minimized": true}
     ]},
    {"pid": 20, "bundle": "com.example.viewer", "name": "Viewer", "hidden": true,
     "windows": [{"number": 200, "title": "Photo", "frame": [50, 50, 400, 300]}]},
    {"pid": 310, "bundle": "com.example.tarnwick", "name": "Tarnwick",
     "windows": [{"number": 900, "title": "Settings", "frame": [200, 200, 700, 500], "minimized": true},
                 {"number": 901, "title": "Panel", "frame": [0, 0, 300, 200], "canBecomeMain": false}]}
  ],
  "front": 20,
  "self": 310,
  "permissions": {"screenRecording": true}
})";

// Counts its paintings and fills every picture with one colour.
class CountingPainter final : public SimWindowPainter {
 public:
  // paint is const, so what it records has to be mutable.
  Bitmap paint(const SimWindowLook& look, int width, int height) const override {
    ++paintings;
    last = look;
    lastSize = {width, height};
    // A bitmap holds width times height pixels. The cast comes before the multiplication so that
    // the product is not computed in int. The top byte 0xFF makes the colour opaque.
    return Bitmap{
        width, height,
        std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, 0xFF112233u)};
  }
  mutable std::atomic<int> paintings{0};
  mutable SimWindowLook last;
  mutable std::pair<int, int> lastSize;
};

class SimScreenCaptureTest : public ::testing::Test {
 protected:
  // Loading in the constructor gives every test the same numbers and a world that no other test
  // has changed.
  SimScreenCaptureTest() { SimScenario::load(desktop, kSimScreenCaptureWorld); }

  SimScreenCapture& capture() { return desktop.screenCapture(); }
  // Only the number and the process are filled in; captures succeed with the rest left empty.
  static CapturableWindow window(std::uint32_t number, std::int32_t pid) {
    return {number, pid, {}, false};
  }

  ManualScheduler scheduler;
  SimDesktop desktop{scheduler};
};

TEST_F(SimScreenCaptureTest, ListsEveryWindowOfEverySpaceUnlessOnlyThoseOnScreen) {
  const auto all = capture().shareableWindows(false);
  ASSERT_TRUE(all);
  std::vector<std::pair<std::uint32_t, bool>> seen;
  for (const auto& w : *all) seen.emplace_back(w.windowID, w.onScreen);
  // Of the six, 101 is on desktop 12, 104 and 900 are minimized, and 200 belongs to a hidden
  // application. The panel 901 counts as on screen even though it cannot become main.
  EXPECT_EQ(seen,
            (std::vector<std::pair<std::uint32_t, bool>>{
                {100, true}, {101, false}, {104, false}, {200, false}, {900, false}, {901, true}}));
  // Frames are in points: the display's scale of 2 does not double them.
  EXPECT_EQ(all->front().frame, (Rect{{100, 100}, {600, 400}}));

  const auto onScreen = capture().shareableWindows(true);
  ASSERT_TRUE(onScreen);
  EXPECT_EQ(onScreen->size(), 2u);
}

TEST_F(SimScreenCaptureTest, NothingWithoutTheScreenRecordingPermission) {
  desktop.setPermissions({.screenRecording = false});
  // Without permission there is no list at all, rather than an empty one.
  EXPECT_FALSE(capture().shareableWindows(false));
  EXPECT_EQ(capture().captureWindow(window(100, 10), {.width = 100, .height = 100}), nullptr);
}

TEST_F(SimScreenCaptureTest, ScreenshotsFitThePictureIntoTheConfiguredSize) {
  // 600 x 400 points at scale 2: a 1200 x 800 picture, fitted into 300 x 200 exactly...
  const auto exact = capture().captureWindow(window(100, 10), {.width = 300, .height = 200});
  ASSERT_NE(exact, nullptr);
  EXPECT_EQ(exact->width, 300);
  EXPECT_EQ(exact->height, 200);
  // ... and into a square with transparent bands above and below.
  const auto square = capture().captureWindow(window(100, 10), {.width = 300, .height = 300});
  ASSERT_NE(square, nullptr);
  EXPECT_EQ(square->width, 300);
  EXPECT_EQ(square->height, 300);
  // 1200 x 800 fits into 300 x 300 as 300 x 200, which leaves bands of 50 rows. The first pixel
  // lies in the upper band and is fully transparent.
  EXPECT_EQ(square->pixels.front(), 0u);
  // Row 150, column 150 is the middle of the picture; the shift leaves only its alpha byte.
  EXPECT_EQ(square->pixels[150 * 300 + 150] >> 24, 0xFFu);
  // The plain painter's title bar is the application's colour.
  EXPECT_EQ(exact->pixels.front() & 0xFFFFFF, SimScreenCapture::colourFor("com.example.editor"));
}

TEST_F(SimScreenCaptureTest, WindowsOfOtherSpacesHiddenAppsAndMinimizedOnesCanBeCaptured) {
  // One window for each reason to be off screen: another desktop, minimized, hidden application.
  for (auto [number, pid] : {std::pair{101u, 10}, {104u, 10}, {200u, 20}}) {
    EXPECT_NE(capture().captureWindow(window(number, pid), {.width = 64, .height = 64}), nullptr)
        << number;
  }
  EXPECT_EQ(capture().captureWindow(window(100, 20), {.width = 64, .height = 64}), nullptr)
      << "a window is captured only for its own process";
  capture().setCaptureFails({100});
  EXPECT_EQ(capture().captureWindow(window(100, 10), {.width = 64, .height = 64}), nullptr);
  // Only successful captures are logged, so neither of the two refused requests for window 100
  // appears.
  EXPECT_EQ(capture().captures(), (std::vector<std::uint32_t>{101, 104, 200}));
}

TEST_F(SimScreenCaptureTest, PaintsAWindowOncePerLookAndSize) {
  // The test keeps its own share of the painter so that it can read the counters after handing it
  // over.
  auto painter = std::make_shared<CountingPainter>();
  capture().setPainter(painter);
  for (int i = 0; i < 3; ++i)
    (void)capture().captureWindow(window(100, 10), {.width = 64, .height = 64});
  // The second and third requests are answered from the kept picture.
  EXPECT_EQ(painter->paintings, 1);
  EXPECT_EQ(painter->last.title, "Notes");
  EXPECT_EQ(painter->last.application, "Editor");
  // The title is part of the look, so changing it makes the kept picture unusable and the next
  // capture paints again.
  desktop.updateApplication(10, [](SimApplication& app) { app.windows[0].title = "Notes 2"; });
  (void)capture().captureWindow(window(100, 10), {.width = 64, .height = 64});
  EXPECT_EQ(painter->paintings, 2);
}

// A thumbnail is the window drawn at the thumbnail's size, not its whole picture made small: that
// picture is megabytes of fresh memory. Both are kept.
TEST_F(SimScreenCaptureTest, AThumbnailIsPaintedAtItsOwnSizeAndTheWholePictureOnlyWhenNeeded) {
  auto painter = std::make_shared<CountingPainter>();
  capture().setPainter(painter);
  using Pixels = std::pair<int, int>;
  // Notes: 600 x 400 points at scale 2, a 1200 x 800 picture.
  const auto thumbnail = capture().captureWindow(window(100, 10), {.width = 300, .height = 300});
  ASSERT_NE(thumbnail, nullptr);
  // The window's 3:2 shape is kept: a quarter of 1200 x 800 is 300 x 200. The bands that fill up
  // the square are added afterwards, without the painter.
  EXPECT_EQ(painter->lastSize, (Pixels{300, 200}));
  EXPECT_EQ((Pixels{thumbnail->width, thumbnail->height}), (Pixels{300, 300}))
      << "fitted into the size asked, as before";
  EXPECT_EQ(thumbnail->pixels[150 * 300 + 150], 0xFF112233u);
  // 900 of 1200 is three quarters of the full width, so the whole picture is painted and then
  // scaled down.
  const auto large = capture().captureWindow(window(100, 10), {.width = 900, .height = 600});
  ASSERT_NE(large, nullptr);
  EXPECT_EQ(painter->lastSize, (Pixels{1200, 800})) << "more than half of it: the whole picture";
  (void)capture().captureWindow(window(100, 10), {.width = 300, .height = 300});
  (void)capture().captureWindow(window(100, 10), {.width = 1200, .height = 800});
  // The repeated thumbnail and the full size request are both served from what was kept, so the
  // count stays at two.
  EXPECT_EQ(painter->paintings, 2);
  // A picture of exactly the size asked is shared, never copied.
  const auto exact = capture().captureWindow(window(100, 10), {.width = 150, .height = 100});
  // This compares pointers, not pixels: it holds only if both calls return the same picture. 150 x
  // 100 has the window's shape and so needs no bands.
  EXPECT_EQ(capture().captureWindow(window(100, 10), {.width = 150, .height = 100}), exact);
}

TEST_F(SimScreenCaptureTest, SlowAnswersWaitOnTheClockOffTheMainThread) {
  // The delay is in seconds, so 0.5 is the 500 milliseconds expected below.
  capture().setAnswerDelay(0.5);
  const TimePoint start = scheduler.now();
  TimePoint answered;
  // The task captures locals by reference, which works because runUntilIdle finishes it before
  // this test returns.
  scheduler.background().post([&] {
    (void)capture().shareableWindows(false);
    answered = scheduler.now();
  });
  scheduler.runUntilIdle();
  EXPECT_EQ(answered - start, milliseconds(500));
  EXPECT_NE(capture().captureWindow(window(100, 10), {.width = 8, .height = 8}), nullptr)
      << "the main thread is answered at once";
  // The clock has not moved, so the capture on the main thread did not wait for the delay.
  EXPECT_EQ(scheduler.now(), answered);
}

TEST_F(SimScreenCaptureTest, RequestingAccessShowsThePromptAndGrantsOnlyWhenApproved) {
  Permissions& permissions = desktop.platform().permissions;
  desktop.setPermissions({.screenRecording = false});
  EXPECT_FALSE(permissions.preflightScreenCaptureAccess());
  EXPECT_FALSE(permissions.requestScreenCaptureAccess());
  // One prompt after a preflight and a request: the preflight only looks, the request asks.
  EXPECT_EQ(desktop.permissionChecks().screenCapturePrompts(), 1);
  // This stands for a user who approves the next prompt; until a request is made the permission is
  // still missing.
  desktop.setPermissions({.screenRecording = false, .grantedWhenAsked = true});
  EXPECT_TRUE(permissions.requestScreenCaptureAccess());
  EXPECT_TRUE(permissions.preflightScreenCaptureAccess());
  EXPECT_TRUE(permissions.requestScreenCaptureAccess());
  EXPECT_EQ(desktop.permissionChecks().screenCapturePrompts(), 2) << "no prompt once granted";
}

TEST_F(SimScreenCaptureTest, FrontingAProcessWithAWindowShowsItsSpaceAndTheApplication) {
  WindowServer& server = desktop.platform().windowServer;
  const auto lookup = server.lookupGetProcessForPID();
  const auto front = server.lookupSetFrontProcessWithOptions();
  // Both functions are looked up at run time and may be absent, so they are checked before being
  // called.
  ASSERT_TRUE(lookup && front);
  std::uint64_t psn = 0;
  ASSERT_EQ(lookup(10, &psn), 0);
  // The same psn is used again below for process 10, so a failed lookup must leave it unchanged.
  // -600 is the system's "process not found" code.
  EXPECT_EQ(lookup(999, &psn), -600);
  // Window 200 belongs to process 20 while psn stands for 10; -50 is the system's parameter error.
  EXPECT_EQ(front(&psn, 200, 0x200), -50) << "not a window of that process";

  // Window 101 is on desktop 12 while 11 is showing. Fronting it must bring process 10 forward,
  // switch the display to 12 and move the window ahead of 100.
  ASSERT_EQ(front(&psn, 101, 0x200), 0);
  EXPECT_EQ(desktop.frontApplication(), 10);
  EXPECT_EQ(desktop.displays().front().currentSpace, 12u);
  EXPECT_EQ(desktop.application(10)->windows.front().number, 101u);
  // The refused attempt with window 200 is not in the log.
  EXPECT_EQ(desktop.windowServer().frontings(),
            (std::vector<SimWindowServer::Fronting>{{10, 101, 0x200}}));

  // Functions are withdrawn one by one, by name: the other lookup still succeeds.
  desktop.windowServer().setFunctionAvailable("_SLPSSetFrontProcessWithOptions", false);
  EXPECT_FALSE(server.lookupSetFrontProcessWithOptions());
  EXPECT_TRUE(server.lookupGetProcessForPID());
}

TEST_F(SimScreenCaptureTest, TheWindowListOfOneWindowFindsItOnAnySpace) {
  const auto list = desktop.platform().windowServer.copyWindowInfo(
      WindowListOption::includingWindow, 101);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->array()->size(), 1u);
  EXPECT_EQ(list->array()->front().member(WindowKey::number)->integer<std::uint32_t>(), 101u);
  // A window that is off screen lacks this key altogether, so readers must treat a missing member
  // as "not on screen".
  EXPECT_FALSE(list->array()->front().member(WindowKey::isOnscreen));
}

TEST_F(SimScreenCaptureTest, WorkspaceActivatesUnhidesOpensURLsAndBeeps) {
  Workspace& workspace = desktop.platform().workspace;
  // Process 20 is already in front but hidden; activating it also unhides it.
  EXPECT_TRUE(workspace.activateApplication(20));
  EXPECT_EQ(desktop.frontApplication(), 20);
  EXPECT_FALSE(desktop.application(20)->hidden);
  desktop.terminateApplication(10);
  // A process that has ended can be neither activated nor unhidden, and both calls say so by
  // returning false.
  EXPECT_FALSE(workspace.activateApplication(10));
  EXPECT_FALSE(workspace.unhideApplication(10));
  EXPECT_TRUE(workspace.openURL(
      "x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture"));
  EXPECT_FALSE(workspace.openURL("not a url"));
  workspace.beep();
  // Only the accepted URL is recorded.
  EXPECT_EQ(desktop.workspace().openedURLs().size(), 1u);
  EXPECT_EQ(desktop.workspace().beeps(), 1);
}

TEST_F(SimScreenCaptureTest, TheProgramOrdersItsOwnWindowFront) {
  ProcessInfo& process = desktop.platform().process;
  // The two flags tell whether a window can become main and whether it is minimized; both are true
  // for 900 and false for 901.
  EXPECT_EQ(process.windows(), (std::vector<ProcessInfo::OwnWindow>{{900, "Settings", true, true},
                                                                    {901, "Panel", false, false}}));
  // No window of the program has number 5, so nothing is ordered front.
  EXPECT_FALSE(process.orderFrontWindow(5));
  // Besides moving the window first, this takes it out of the Dock and brings the program in front
  // of process 20.
  ASSERT_TRUE(process.orderFrontWindow(900));
  EXPECT_EQ(desktop.frontApplication(), 310);
  const auto own = desktop.application(310);
  EXPECT_EQ(own->windows.front().number, 900u);
  EXPECT_FALSE(own->windows.front().minimized);
  EXPECT_EQ(desktop.process().readsOffMainThread(), 0);
}

TEST(BitmapTest, ShrinkingAveragesAndGrowingKeepsPixelsSharp) {
  const Bitmap source{2, 2, {0xFF000000u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF000000u}};
  // Two black and two white pixels average to 510 / 4 = 127.5 in each colour channel, rounded up
  // to 0x80; alpha stays 0xFF.
  const Bitmap one = scaledBitmap(source, 1, 1);
  EXPECT_EQ(one.pixels, (std::vector<std::uint32_t>{0xFF808080u}));
  // At twice the size each source pixel becomes a 2 x 2 block, so the first row is black, black,
  // white, white with no grey between.
  const Bitmap big = scaledBitmap(source, 4, 4);
  EXPECT_EQ(big.pixels[0], 0xFF000000u);
  EXPECT_EQ(big.pixels[3], 0xFFFFFFFFu);
  // Thirds: the middle target pixel of three takes half of each of the two middle source ones.
  const Bitmap row{4, 1, {0xFF000000u, 0xFF000000u, 0xFFFFFFFFu, 0xFFFFFFFFu}};
  // Each target pixel covers 4/3 source pixels. The first takes pixel 0 and a third of pixel 1,
  // both black; the middle one spans 1.33 to 2.67, equal parts black and white.
  const Bitmap third = scaledBitmap(row, 3, 1);
  EXPECT_EQ(third.pixels, (std::vector<std::uint32_t>{0xFF000000u, 0xFF808080u, 0xFFFFFFFFu}));
  // There are no source pixels to read, yet the result has the full 3 x 2 = 6 pixels.
  EXPECT_EQ(scaledBitmap(Bitmap{}, 3, 2).pixels.size(), 6u)
      << "a null picture scales to an empty one";
}

}  // namespace
}  // namespace tarnwick
