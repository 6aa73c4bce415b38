/*
 * Exercises snapping, maximizing and restoring of an application's focused window on a simulated
 * desktop. perform queues the work, which then sends accessibility messages as the scheduler
 * advances: halves are written as frames, while maximize first leaves full screen, then presses
 * the application's Fill command and polls until the frame holds, and writes the frame itself if
 * that fails. The frame from before the first snap is remembered per window, and restore goes back
 * to it or minimizes a window that has none. Many expected times and counts follow from the
 * polling intervals, so changing an interval changes them too.
 */
#include "services/windows/WindowSnapper.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/runtime/ManualScheduler.h"
#include "platform/sim/SimAccessibility.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimProcessInfo.h"
#include "platform/sim/SimScenario.h"
#include "platform/sim/SimScreens.h"

namespace tarnwick {
namespace {

using std::chrono::milliseconds;

// The process number of the editor that the fixture puts in front, and which snap acts on unless
// told otherwise.
constexpr std::int32_t kWindowSnapperEditor = 10;
constexpr std::uint32_t kNotes = 100;
const Rect kNotesFrame{{200, 150}, {600, 400}};

// The main display's usable area is 1,439 points wide (the Dock takes a point on the left) and
// starts below a 25-point menu bar.
const SimDisplay kMain{1, {{0, 0}, {1440, 900}}, {{1, 0}, {1439, 875}}, 2};
// In top-left coordinates: the usable area ends 875 points above the display's bottom, so it
// starts at y 900 - 875 = 25.
const Rect kMainUsable{{1, 25}, {1439, 875}};
// Above the main display, and to its left.
const SimDisplay kAbove{2, {{0, 900}, {1920, 1080}}, {{0, 900}, {1920, 1055}}, 1};
// Measured down from the main display's top at 900: this usable area has its top at 900 + 1055 =
// 1955, and 900 - 1955 = -1055.
const Rect kAboveUsable{{0, -1055}, {1920, 1055}};
const SimDisplay kLeftOfMain{3, {{-1280, 100}, {1280, 800}}, {{-1280, 100}, {1280, 775}}, 1};
// The usable top is at 100 + 775 = 875, which gives y 900 - 875 = 25.
const Rect kLeftOfMainUsable{{-1280, 25}, {1280, 775}};

// Fill has to stay the second item, because the case of a disabled Fill reaches it by its index.
SimMenu windowMenu() {
  return {.title = "Window",
          .items = {{.title = "Minimize", .identifier = "performMiniaturize:"},
                    {.title = "Fill", .identifier = "_zoomFill:"}},
          .listsWindows = true};
}

class WindowSnapperTest : public ::testing::Test {
 protected:
  // Notes comes first in the window list and so is the focused window that the actions work on.
  // Just the main display is added; tests that need another one add it themselves.
  WindowSnapperTest() {
    desktop.addDisplay(kMain);
    SimApplication editor{
        .pid = kWindowSnapperEditor, .bundleIdentifier = "com.example.editor", .name = "Editor"};
    editor.windows = {{.number = kNotes, .title = "Notes", .frame = kNotesFrame},
                      {.number = 101, .title = "Other", .frame = {{300, 200}, {500, 300}}}};
    editor.menus = {windowMenu()};
    desktop.addApplication(editor);
    desktop.setFrontApplication(kWindowSnapperEditor);
  }

  // Performs the action and lets it finish; gives how long its accessibility work took.
  Duration snap(SnapAction action, std::int32_t pid = kWindowSnapperEditor) {
    // Starting with an empty log means that the counts a test takes after snap belong to this
    // action alone.
    desktop.accessibility().clearCalls();
    const TimePoint start = scheduler.now();
    snapper.perform(action, pid);
    // Longer than any action takes in these tests, including the 2 s limit for leaving full
    // screen, so the next snap starts with an idle queue.
    scheduler.advance(std::chrono::seconds(10));
    const auto calls = desktop.accessibility().calls();
    // Measures up to the moment the last message was sent, without the time its answer took. No
    // message at all gives zero.
    return calls.empty() ? Duration{0} : calls.back().time - start;
  }

  // Does nothing when no window has the number, so a mistyped number shows later as a failed
  // expectation.
  void changeWindow(std::uint32_t number, const std::function<void(SimWindow&)>& change) {
    desktop.updateApplication(kWindowSnapperEditor, [&](SimApplication& app) {
      for (SimWindow& w : app.windows) {
        if (w.number == number) change(w);
      }
    });
  }
  void changeEditor(const std::function<void(SimApplication&)>& change) {
    desktop.updateApplication(kWindowSnapperEditor, change);
  }

  // Gives a copy of the window's present state, so call it again after each action. A missing
  // window fails the test but lets it go on with an empty one.
  SimWindow window(std::uint32_t number = kNotes) {
    const SimApplication app = desktop.application(kWindowSnapperEditor).value();
    for (const SimWindow& w : app.windows) {
      if (w.number == number) return w;
    }
    ADD_FAILURE() << "no window " << number;
    return {};
  }

  int count(SimAXCall::Kind kind, const std::string& name) {
    int n = 0;
    for (const SimAXCall& call : desktop.accessibility().calls())
      n += call.kind == kind && call.name == name;
    return n;
  }
  // Counts what the snapper wrote itself. The Fill command moves the window without such a write,
  // so zero together with a changed frame means that Fill did the work.
  int frameWrites() {
    return count(SimAXCall::Kind::write, "AXSize") + count(SimAXCall::Kind::write, "AXPosition");
  }
  // Looks the window up by its accessibility element, which is what the snapper's entries hold in
  // place of a number.
  bool remembers(std::uint32_t number) {
    const AXElement element = desktop.accessibility().windowElement(kWindowSnapperEditor, number);
    for (const auto& entry : snapper.remembered()) {
      if (entry.window == element) return true;
    }
    return false;
  }

  ManualScheduler scheduler;
  SimDesktop desktop{scheduler};
  WindowSnapper snapper{desktop.platform()};
};

TEST_F(WindowSnapperTest, LeftAndRightHalvesGiveTheOddPointToTheRight) {
  snap(SnapAction::left);
  // 1439 does not halve evenly: the left half gets 719 points, from x 1 to 720, and the right half
  // the other 720, from 720 to 1440. The halves meet without a gap or an overlap.
  EXPECT_EQ(window().frame, (Rect{{1, 25}, {719, 875}}));
  snap(SnapAction::right);
  EXPECT_EQ(window().frame, (Rect{{720, 25}, {720, 875}}));
  EXPECT_TRUE(scheduler.hasQueue(WindowSnapper::kQueueLabel));
}

TEST_F(WindowSnapperTest, RestoreReturnsToTheFrameFromBeforeTheFirstSnapThenMinimizes) {
  snap(SnapAction::left);
  // The second snap must not replace the remembered frame, or restore would return to the left
  // half.
  snap(SnapAction::right);
  snap(SnapAction::restore);
  EXPECT_EQ(window().frame, kNotesFrame);
  EXPECT_FALSE(window().minimized);
  EXPECT_FALSE(remembers(kNotes));

  // The first restore used up the entry, so this one finds nothing to go back to and minimizes.
  snap(SnapAction::restore);
  EXPECT_TRUE(window().minimized);
  EXPECT_EQ(window().frame, kNotesFrame);
}

TEST_F(WindowSnapperTest, RestoreMinimizesAWindowNeverSnappedButLeavesFullScreenAlone) {
  snap(SnapAction::restore);
  EXPECT_TRUE(window(kNotes).minimized);

  // The other window is now focused; in full screen, no action touches it.
  changeWindow(101, [](SimWindow& w) { w.fullScreen = true; });
  // Restore is among them: without an entry it would normally minimize, but full screen is checked
  // before that.
  for (SnapAction action : {SnapAction::restore, SnapAction::left, SnapAction::right}) {
    snap(action);
    EXPECT_FALSE(window(101).minimized);
    EXPECT_EQ(window(101).frame, (Rect{{300, 200}, {500, 300}}));
    EXPECT_EQ(frameWrites(), 0);
  }
}

TEST_F(WindowSnapperTest, RestoreThatCannotBeWrittenKeepsItsEntryForLater) {
  snap(SnapAction::left);
  changeWindow(kNotes, [](SimWindow& w) { w.refusesFrameWrites = true; });
  snap(SnapAction::restore);
  // An entry whose frame cannot be written back must not be treated like a missing entry, which
  // would minimize the window.
  EXPECT_FALSE(window().minimized);
  EXPECT_TRUE(remembers(kNotes));

  changeWindow(kNotes, [](SimWindow& w) { w.refusesFrameWrites = false; });
  snap(SnapAction::restore);
  EXPECT_EQ(window().frame, kNotesFrame);
  EXPECT_FALSE(remembers(kNotes));
}

TEST_F(WindowSnapperTest, RefusedHalfRecordsNothingSoRestoreMinimizes) {
  changeWindow(kNotes, [](SimWindow& w) { w.refusesFrameWrites = true; });
  for (SnapAction action : {SnapAction::left, SnapAction::right}) {
    snap(action);
    EXPECT_EQ(window().frame, kNotesFrame);
    // Nothing moved, so there is nothing to undo; an entry here would make the restore below write
    // the old frame instead of minimizing.
    EXPECT_FALSE(remembers(kNotes));
  }
  snap(SnapAction::restore);
  EXPECT_TRUE(window().minimized);
}

TEST_F(WindowSnapperTest, SnapsWithinTheDisplayTheWindowIsMostlyOn) {
  struct Case {
    const char* name;
    SimDisplay display;
    Rect frame;
    Rect left;
  };
  // The left halves are 1920 / 2 = 960 and 1280 / 2 = 640 points wide and begin at the usable
  // area's own corner, also where its coordinates are negative.
  const std::vector<Case> cases = {
      {"above the main display", kAbove, {{500, -700}, {800, 500}}, {{0, -1055}, {960, 1055}}},
      {"left of the main display",
       kLeftOfMain,
       {{-900, 300}, {700, 400}},
       {{-1280, 25}, {640, 775}}},
  };
  desktop.addDisplay(kAbove);
  desktop.addDisplay(kLeftOfMain);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    changeWindow(kNotes, [&](SimWindow& w) { w.frame = c.frame; });
    snap(SnapAction::left);
    EXPECT_EQ(window().frame, c.left);
    // Brings the window back to its starting frame and uses up the entry, so the maximize that
    // follows remembers c.frame and not the left half.
    snap(SnapAction::restore);
    EXPECT_EQ(window().frame, c.frame);
    snap(SnapAction::maximize);
    EXPECT_EQ(window().frame, c.display.id == kAbove.id ? kAboveUsable : kLeftOfMainUsable);
    // The Fill command filled the right display by itself, so there was no frame left to write.
    EXPECT_EQ(frameWrites(), 0);
    snap(SnapAction::restore);
    EXPECT_EQ(window().frame, c.frame);
  }
}

// Without a display there is no area to work in, and every action stops there. Restore stops too,
// although it could minimize without knowing a display.
TEST_F(WindowSnapperTest, WithoutDisplaysNothingIsSnappedRestoredOrMinimized) {
  ManualScheduler bareScheduler;
  SimDesktop bare(bareScheduler);
  SimApplication app{.pid = 4, .bundleIdentifier = "b", .name = "n"};
  app.windows = {{.number = 1, .frame = kNotesFrame}};
  bare.addApplication(app);
  WindowSnapper lonely(bare.platform());
  for (SnapAction action : {SnapAction::left, SnapAction::maximize, SnapAction::restore}) {
    lonely.perform(action, 4);
    bareScheduler.advance(std::chrono::seconds(5));
  }
  const SimWindow w = bare.application(4)->windows.at(0);
  EXPECT_EQ(w.frame, kNotesFrame);
  EXPECT_FALSE(w.minimized);
  EXPECT_TRUE(lonely.remembered().empty());
}

TEST_F(WindowSnapperTest, MaximizeOfAWindowAlreadyFillingTheAreaWritesNothingButRemembersIt) {
  // Each edge is within a point of the usable area: left off by 0.5, top by 0.8, right at 1440.2
  // by 0.2 and bottom at 899.8 by 0.2.
  const Rect almost{{1.5, 24.2}, {1438.7, 875.6}};
  changeWindow(kNotes, [&](SimWindow& w) { w.frame = almost; });
  snap(SnapAction::maximize);
  EXPECT_EQ(frameWrites(), 0);
  EXPECT_EQ(count(SimAXCall::Kind::action, "AXPress"), 0);
  // Remembered although nothing was written, so a restore goes back to this frame and does not
  // minimize the window.
  EXPECT_TRUE(remembers(kNotes));

  // The window is moved to the exact area first, so that the restore has a visible distance to
  // cover.
  changeWindow(kNotes, [&](SimWindow& w) { w.frame = kMainUsable; });
  snap(SnapAction::restore);
  EXPECT_EQ(window().frame, almost);
  EXPECT_FALSE(remembers(kNotes));
}

TEST_F(WindowSnapperTest, MaximizePressesTheFillCommandAndWaitsForTheFrameToHold) {
  const Duration took = snap(SnapAction::maximize);
  EXPECT_EQ(window().frame, kMainUsable);
  EXPECT_EQ(count(SimAXCall::Kind::action, "AXPress"), 1);
  EXPECT_EQ(frameWrites(), 0);
  EXPECT_TRUE(remembers(kNotes));
  // The frame matched at once and had to hold for 0.35 s, polled every 25 ms: 15 polls, plus the
  // read of the frame before the fill.
  EXPECT_EQ(count(SimAXCall::Kind::read, "AXPosition"), 16);
  // 15 polls from 0 to 350 ms have 14 gaps of 25 ms between them, and 14 times 25 is 350.
  EXPECT_EQ(took, milliseconds(350));

  snap(SnapAction::restore);
  EXPECT_EQ(window().frame, kNotesFrame);
}

TEST_F(WindowSnapperTest, FillThatSettlesLateIsStillWaitedFor) {
  changeWindow(kNotes, [](SimWindow& w) { w.settleDelay = 0.2; });
  const Duration took = snap(SnapAction::maximize);
  EXPECT_EQ(window().frame, kMainUsable);
  EXPECT_EQ(frameWrites(), 0);
  // The frame arrives at 0.2 s and has to hold 0.35 s from then on, which ends at 0.55 s, still
  // within the 0.8 s limit.
  EXPECT_EQ(took, milliseconds(550));
}

TEST_F(WindowSnapperTest, FillMustHoldWithoutABreakForItsSettleTime) {
  // finished is the time of the last message when Fill succeeds, and the time of the first write
  // when the snapper has to set the frame itself.
  struct Case {
    const char* name;
    Duration away;  // the application moves the window off the target then
    Duration back;  // and back onto it then
    Duration finished;
    bool written;
  };
  const std::vector<Case> cases = {
      // Back at 0.3 s: held from then on until 0.65 s, within the 0.8 s limit.
      {"bounces early", milliseconds(200), milliseconds(300), milliseconds(650), false},
      // Back at 0.5 s: it would need until 0.85 s, so the frame is written at 0.8 s.
      {"comes back late", milliseconds(200), milliseconds(500), milliseconds(800), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    changeWindow(kNotes, [](SimWindow& w) { w.frame = kNotesFrame; });
    desktop.accessibility().clearCalls();
    const TimePoint start = scheduler.now();
    // A new snapper for each row, so that no entry is carried over from the row before.
    WindowSnapper fresh(desktop.platform());
    fresh.perform(SnapAction::maximize, kWindowSnapperEditor);
    // Fill puts the window on the target at once, so it has held for 0.2 s when this moves it
    // away. That time must not count towards the 0.35 s after it comes back.
    scheduler.background().postAfter(c.away, [this] {
      changeWindow(kNotes, [](SimWindow& w) { w.frame = {{50, 50}, {600, 400}}; });
    });
    scheduler.background().postAfter(
        c.back, [this] { changeWindow(kNotes, [](SimWindow& w) { w.frame = kMainUsable; }); });
    scheduler.advance(std::chrono::seconds(10));
    EXPECT_EQ(window().frame, kMainUsable);
    EXPECT_EQ(count(SimAXCall::Kind::action, "AXPress"), 1);
    EXPECT_EQ(frameWrites() > 0, c.written);
    const auto calls = desktop.accessibility().calls();
    // After a written frame more reads follow, so the last call would not tell when Fill was given
    // up; the first write does.
    const auto last = c.written ? std::find_if(calls.begin(), calls.end(),
                                               [](const SimAXCall& call) {
                                                 return call.kind == SimAXCall::Kind::write;
                                               })
                                : calls.end() - 1;
    // Has to stop the test here, because the next line dereferences last.
    ASSERT_NE(last, calls.end());
    EXPECT_EQ(last->time - start, c.finished);
  }
}

TEST_F(WindowSnapperTest, WithoutAUsableFillTheFrameIsWrittenDirectly) {
  // presses counts the uses of the Fill command, and took is the time from the start to the write
  // of the position.
  struct Case {
    const char* name;
    std::function<void(SimApplication&)> knobs;
    int presses;
    Duration took;
  };
  const std::vector<Case> cases = {
      // Pressed, but the window lands elsewhere: 0.8 s of polls, then the frame write.
      {"fill lands elsewhere",
       [](SimApplication& a) {
         a.fillFrame = Rect{{100, 100}, {900, 700}};
       },
       1, milliseconds(800)},
      // Settles too late to hold 0.35 s within 0.8 s.
      {"fill settles too late", [](SimApplication& a) { a.windows[0].settleDelay = 0.5; }, 1,
       milliseconds(800)},
      {"fill disabled", [](SimApplication& a) { a.menus[0].items[1].enabled = false; }, 0,
       Duration{0}},
      {"no Window menu", [](SimApplication& a) { a.menus.clear(); }, 0, Duration{0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts back the window, the menus and the place where Fill lands before the row's knob is
    // applied, so the rows do not depend on each other.
    changeEditor([&](SimApplication& app) {
      app.windows[0] = {.number = kNotes, .title = "Notes", .frame = kNotesFrame};
      app.menus = {windowMenu()};
      app.fillFrame.reset();
      c.knobs(app);
    });
    scheduler.advance(std::chrono::seconds(1));
    snapper.perform(SnapAction::maximize, kWindowSnapperEditor);
    // perform has only queued the work, and the messages counted below go out when the scheduler
    // advances, so clearing the log after it loses none of them.
    desktop.accessibility().clearCalls();
    const TimePoint start = scheduler.now();
    scheduler.advance(std::chrono::seconds(10));
    EXPECT_EQ(window().frame, kMainUsable);
    EXPECT_TRUE(remembers(kNotes));
    // A command that is disabled or absent is not pressed at all, and so the frame is written at
    // once in those rows instead of after 0.8 s.
    EXPECT_EQ(count(SimAXCall::Kind::action, "AXPress"), c.presses);
    EXPECT_EQ(count(SimAXCall::Kind::write, "AXPosition"), 1);
    // The frame write is made once the fill gave up.
    for (const SimAXCall& call : desktop.accessibility().calls()) {
      if (call.kind == SimAXCall::Kind::write && call.name == "AXPosition") {
        EXPECT_EQ(call.time - start, c.took);
      }
    }
    // The entry holds the frame from before the attempt with Fill, not the place where Fill left
    // the window.
    snap(SnapAction::restore);
    EXPECT_EQ(window().frame, kNotesFrame);
  }
}

TEST_F(WindowSnapperTest, WindowThatRefusesTheSizeIsRememberedWhenItMoved) {
  changeEditor([](SimApplication& a) {
    a.menus.clear();
    a.windows[0].resizable = false;
  });
  const Duration took = snap(SnapAction::maximize);
  // The window took the corner of the usable area but kept its own 600 by 400.
  EXPECT_EQ(window().frame, (Rect{{1, 25}, {600, 400}}));
  // 18 polls of 25 ms found no match, then one more read of the frame.
  EXPECT_EQ(took, milliseconds(450));
  // The target was missed, but the window did move from (200, 150), so there is something for
  // restore to undo.
  EXPECT_TRUE(remembers(kNotes));
  snap(SnapAction::restore);
  EXPECT_EQ(window().frame, kNotesFrame);
}

// What decides about remembering is whether the frame changed, not whether a write was tried.
TEST_F(WindowSnapperTest, WindowThatChangesNotAtAllIsNotRemembered) {
  changeEditor([](SimApplication& a) {
    a.menus.clear();
    a.windows[0].refusesFrameWrites = true;
  });
  snap(SnapAction::maximize);
  EXPECT_EQ(window().frame, kNotesFrame);
  EXPECT_FALSE(remembers(kNotes));
  snap(SnapAction::restore);
  EXPECT_TRUE(window().minimized);
}

TEST_F(WindowSnapperTest, MaximizeRemembersNothingWhenTheLastReadFailsOrFindsItWithinAPoint) {
  struct Case {
    const char* name;
    Rect frame;
    std::set<std::string> unsupportedLater;  // from 0.1 s after the write on
  };
  // The first row loses its position 0.1 s after the write, so the read at the end has nothing to
  // compare. In the second the corner goes from (1.5, 25.5) to (1, 25), half a point each way,
  // which counts as not having moved.
  const std::vector<Case> cases = {
      {"frame unreadable at the end", kNotesFrame, {"AXPosition"}},
      // Moved by half a point onto the target's corner, keeping its size.
      {"moved less than a point", {{1.5, 25.5}, {600, 400}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    changeEditor([&](SimApplication& a) {
      a.menus.clear();
      a.windows[0] = {.number = kNotes, .title = "Notes", .frame = c.frame, .resizable = false};
    });
    WindowSnapper fresh(desktop.platform());
    desktop.accessibility().clearCalls();
    fresh.perform(SnapAction::maximize, kWindowSnapperEditor);
    // c is captured by reference, which holds because the advance below runs this task within the
    // same round of the loop.
    scheduler.background().postAfter(milliseconds(100), [this, &c] {
      changeWindow(kNotes, [&](SimWindow& w) { w.unsupportedAttributes = c.unsupportedLater; });
    });
    scheduler.advance(std::chrono::seconds(10));
    // Shows that the frame write was tried in both rows, so the missing entry comes from the last
    // read and not from an action that stopped earlier.
    EXPECT_EQ(count(SimAXCall::Kind::write, "AXPosition"), 1);
    EXPECT_TRUE(fresh.remembered().empty());
  }
}

TEST_F(WindowSnapperTest, LeavingFullScreenNeedsTheSameNonEmptyFrameAtTwoPollsInARow) {
  // A change made to the window at the given time after the action was asked for.
  struct Change {
    Duration at;
    std::function<void(SimWindow&)> change;
  };
  // windowed is the frame the window takes on leaving full screen, polls the number of reads of
  // the full-screen flag after the first one, and filled whether the maximize went through.
  struct Case {
    const char* name;
    Rect windowed;
    std::vector<Change> changes;
    int polls;
    bool filled;
  };
  // The returned function keeps its own copy of the names, because it runs later, when the
  // argument is gone.
  auto unsupported = [](std::set<std::string> names) {
    return [names](SimWindow& w) { w.unsupportedAttributes = names; };
  };
  // Out of full screen at 0.5 s; polls every 80 ms from 0.08 s, so at 0.56 s and 0.64 s it is
  // found out with the same frame, unless something below intervenes at 0.6 s.
  const std::vector<Case> cases = {
      {"plain", kNotesFrame, {}, 8, true},
      {"frame unreadable at one poll",
       kNotesFrame,
       {{milliseconds(600), unsupported({"AXPosition"})}, {milliseconds(700), unsupported({})}},
       10,
       true},
      {"full-screen flag unreadable at one poll",
       kNotesFrame,
       {{milliseconds(600), unsupported({"AXFullScreen"})}, {milliseconds(700), unsupported({})}},
       10,
       true},
      {"still moving by half a point",
       kNotesFrame,
       {{milliseconds(600), [](SimWindow& w) { w.frame.origin.x += 0.5; }}},
       9,
       true},
      {"empty frame after leaving", {{200, 150}, {0, 0}}, {}, 25, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Replaces the whole window, so attributes made unreadable and frames shifted in one row are
    // gone in the next.
    changeWindow(kNotes, [&](SimWindow& w) {
      w = {.number = kNotes,
           .title = "Notes",
           .frame = {{0, 0}, {1440, 900}},
           .fullScreen = true,
           .windowedFrame = c.windowed};
    });
    WindowSnapper fresh(desktop.platform());
    desktop.accessibility().clearCalls();
    fresh.perform(SnapAction::maximize, kWindowSnapperEditor);
    for (const Change& change : c.changes) {
      scheduler.background().postAfter(change.at,
                                       [this, &change] { changeWindow(kNotes, change.change); });
    }
    scheduler.advance(std::chrono::seconds(10));
    EXPECT_FALSE(window().fullScreen);
    // Poll n comes at n times 80 ms. An unreadable answer at 0.64 s starts the count again, and
    // polls 9 and 10 at 0.72 s and 0.80 s agree. After the shift at 0.6 s, the frame at 0.64 s is
    // a new one and poll 9 confirms it: even half a point counts as movement here. An empty frame
    // is never accepted, so all 25 polls up to 2 s are used.
    EXPECT_EQ(count(SimAXCall::Kind::read, "AXFullScreen"), 1 + c.polls);
    EXPECT_EQ(window().frame == kMainUsable, c.filled);
    EXPECT_EQ(count(SimAXCall::Kind::action, "AXPress"), c.filled ? 1 : 0);
    EXPECT_EQ(fresh.remembered().size(), c.filled ? 1u : 0u);
    // The window has left full screen, but without a frame that held still nothing may be pressed,
    // written or remembered.
    if (!c.filled) {
      EXPECT_EQ(frameWrites(), 0);
    }
  }
}

TEST_F(WindowSnapperTest, MaximizeLeavesFullScreenAndFillsTheDisplayTheWindowEndsUpOn) {
  changeWindow(kNotes, [](SimWindow& w) {
    w.fullScreen = true;
    w.frame = {{0, 0}, {1440, 900}};
    w.windowedFrame = Rect{{300, -800}, {900, 600}};  // on the display above
  });
  desktop.accessibility().clearCalls();
  snapper.perform(SnapAction::maximize, kWindowSnapperEditor);
  // The display above appears after the action was asked for: only a fresh display list knows it.
  desktop.addDisplay(kAbove);
  scheduler.advance(std::chrono::seconds(10));

  EXPECT_FALSE(window().fullScreen);
  // The window left full screen onto the upper display, so the area to fill is chosen after the
  // exit. Choosing it from the full-screen frame would have given the main display.
  EXPECT_EQ(window().frame, kAboveUsable);
  // The fresh display list is needed in the middle of work on the snap queue, yet the screens may
  // be read on the main thread alone, so the read has to be handed over to it.
  EXPECT_EQ(static_cast<SimScreens&>(desktop.screens()).readsOffMainThread(), 0);
  // One read to find it in full screen, then polls every 80 ms: out after 0.5 s, and the same
  // frame at two polls in a row (0.56 s and 0.64 s).
  EXPECT_EQ(count(SimAXCall::Kind::read, "AXFullScreen"), 1 + 8);
  // What was remembered is the frame after leaving full screen; going back to the full-screen
  // frame would leave an ordinary window covering the main display.
  snap(SnapAction::restore);
  EXPECT_EQ(window().frame, (Rect{{300, -800}, {900, 600}}));
}

TEST_F(WindowSnapperTest, FullScreenThatDoesNotEndWithinTwoSecondsStopsTheMaximize) {
  changeWindow(kNotes, [](SimWindow& w) {
    w.fullScreen = true;
    w.keepsFullScreen = true;
    w.frame = {{0, 0}, {1440, 900}};
  });
  // 25 polls of 80 ms make up the 2 s, after which the action ends without falling back to writing
  // the frame.
  const Duration took = snap(SnapAction::maximize);
  EXPECT_TRUE(window().fullScreen);
  EXPECT_EQ(window().frame, (Rect{{0, 0}, {1440, 900}}));
  EXPECT_EQ(count(SimAXCall::Kind::read, "AXFullScreen"), 1 + 25);
  EXPECT_EQ(took, std::chrono::seconds(2));
  EXPECT_EQ(frameWrites(), 0);
  EXPECT_EQ(count(SimAXCall::Kind::action, "AXPress"), 0);
  EXPECT_FALSE(remembers(kNotes));
}

TEST_F(WindowSnapperTest, FullScreenExitAnsweredOnlyAfterTheLimitStopsTheMaximize) {
  changeWindow(kNotes, [](SimWindow& w) {
    w.fullScreen = true;
    w.frame = {{0, 0}, {1440, 900}};
  });
  // Quick answers until the window is asked out of full screen at 0.2 s; that request takes
  // 2.5 s to be answered, everything after it is quick again.
  changeEditor([](SimApplication& a) { a.answerDelay = 0.1; });
  // Messages go out at 0, 0.1 and 0.2 s, so a change at 0.15 s affects just the third one, the
  // request to leave full screen. Its answer comes 2.5 s later, at 2.7 s.
  scheduler.background().postAfter(
      milliseconds(150), [this] { changeEditor([](SimApplication& a) { a.answerDelay = 2.5; }); });
  scheduler.background().postAfter(
      milliseconds(2500), [this] { changeEditor([](SimApplication& a) { a.answerDelay = 0; }); });

  const Duration took = snap(SnapAction::maximize);
  // The 2 s for leaving full screen were spent on the request: no polls, no fill.
  EXPECT_EQ(took, milliseconds(200));
  // This is the read that found the window in full screen. The limit had passed when the request
  // was answered, so no poll followed.
  EXPECT_EQ(count(SimAXCall::Kind::read, "AXFullScreen"), 1);
  EXPECT_EQ(count(SimAXCall::Kind::action, "AXPress"), 0);
  EXPECT_EQ(frameWrites(), 0);
  EXPECT_NE(window().frame, kMainUsable);
  EXPECT_FALSE(remembers(kNotes));
}

TEST_F(WindowSnapperTest, ProgramsOwnWindowsAreHandledOnTheMainThread) {
  // Giving this program the editor's process number makes the editor's windows the program's own.
  desktop.process().setProcessIdentifier(kWindowSnapperEditor);
  for (SnapAction action : {SnapAction::left, SnapAction::maximize, SnapAction::restore}) {
    snap(action);
    const auto calls = desktop.accessibility().calls();
    // Without any calls the loop below would check nothing and pass.
    ASSERT_FALSE(calls.empty());
    for (const SimAXCall& call : calls) EXPECT_TRUE(call.onMainThread) << call.name;
  }
  EXPECT_EQ(window().frame, kNotesFrame);

  // Another application's windows are handled on the snap queue.
  desktop.process().setProcessIdentifier(1);
  // The same window as before, now seen as belonging to another process, so its messages must stay
  // off the main thread.
  snap(SnapAction::left);
  for (const SimAXCall& call : desktop.accessibility().calls())
    EXPECT_FALSE(call.onMainThread) << call.name;
}

TEST_F(WindowSnapperTest, TheHundredAndFirstRememberedWindowPushesOutTheOldest) {
  // Both ends are included, so these are 101 windows, one more than the history is meant to hold.
  changeEditor([](SimApplication& a) {
    a.windows.clear();
    for (std::uint32_t n = 1000; n <= 1100; ++n)
      a.windows.push_back({.number = n, .frame = kNotesFrame});
  });
  for (std::uint32_t n = 1000; n <= 1100; ++n) {
    // A snap works on the focused window, so each window is raised first to become that one.
    ASSERT_EQ(desktop.accessibility().performAction(
                  desktop.accessibility().windowElement(kWindowSnapperEditor, n), "AXRaise"),
              AXError::success);
    snap(SnapAction::left);
  }
  const auto remembered = snapper.remembered();
  ASSERT_EQ(remembered.size(), WindowSnapper::kHistoryLimit);
  // The entries are in the order they were made, oldest first: 1000 was dropped, and 1001 moved up
  // to the front.
  EXPECT_EQ(remembered.front().window,
            desktop.accessibility().windowElement(kWindowSnapperEditor, 1001));
  EXPECT_EQ(remembered.back().window,
            desktop.accessibility().windowElement(kWindowSnapperEditor, 1100));

  desktop.accessibility().performAction(
      desktop.accessibility().windowElement(kWindowSnapperEditor, 1000), "AXRaise");
  snap(SnapAction::restore);
  // The window is still at its left half, but its entry was pushed out, so restore treats it as
  // one that was never snapped.
  EXPECT_TRUE(window(1000).minimized);
}

TEST_F(WindowSnapperTest, ApplicationThatDoesNotAnswerHoldsTheQueueOnlyForTheTimeOut) {
  SimApplication hung{
      .pid = 30, .bundleIdentifier = "com.example.hung", .name = "Hung", .answers = false};
  hung.windows = {{.number = 300, .frame = kNotesFrame}};
  desktop.addApplication(hung);

  desktop.accessibility().clearCalls();
  const TimePoint start = scheduler.now();
  // Two actions for the application that does not answer are put ahead of one for the editor, so
  // the wait of both shows in when the editor's turn comes.
  snapper.perform(SnapAction::maximize, 30);
  snapper.perform(SnapAction::left, 30);
  snapper.perform(SnapAction::left, kWindowSnapperEditor);
  scheduler.advance(std::chrono::seconds(5));
  EXPECT_EQ(desktop.application(30)->windows.at(0).frame, kNotesFrame);
  EXPECT_EQ(window().frame, (Rect{{1, 25}, {719, 875}}));
  // Each action for the hung application gave up on its first read after 0.2 s.
  const auto calls = desktop.accessibility().calls();
  ASSERT_EQ(calls.at(0).result, AXError::cannotComplete);
  // One message per action: the second call in the log is already the first message of the second
  // action, and the third, at 400 ms, is the editor's. An action that went on after the time-out
  // would push these apart.
  EXPECT_EQ(calls.at(1).time - start, milliseconds(200));
  EXPECT_EQ(calls.at(2).time - start, milliseconds(400));
  EXPECT_EQ(calls.at(2).element.pid(), kWindowSnapperEditor);
}

TEST_F(WindowSnapperTest, SlowApplicationIsSnappedAtItsOwnPace) {
  // Each message takes 0.15 s, within the 0.2 s that its application element waits.
  changeEditor([](SimApplication& a) { a.answerDelay = 0.15; });
  // Focused window, full-screen flag, frame, size and position writes, the frame read back:
  // eight messages, the last sent after seven answers.
  EXPECT_EQ(snap(SnapAction::left), 7 * milliseconds(150));
  EXPECT_EQ(window().frame, (Rect{{1, 25}, {719, 875}}));
  snap(SnapAction::maximize);
  EXPECT_EQ(window().frame, kMainUsable);
  // Fill was still used: slow answers make for fewer polls, but they do not count as a failed
  // command.
  EXPECT_EQ(frameWrites(), 0);
  snap(SnapAction::restore);
  EXPECT_EQ(window().frame, kNotesFrame);
}

TEST_F(WindowSnapperTest, ActionsRunOneAtATimeInTheOrderAsked) {
  desktop.accessibility().clearCalls();
  const TimePoint start = scheduler.now();
  snapper.perform(SnapAction::maximize, kWindowSnapperEditor);
  // Asked for while the maximize is still waiting. Had the two been mixed, the maximize would see
  // its frame disturbed and write it again over the left half.
  snapper.perform(SnapAction::left, kWindowSnapperEditor);
  scheduler.advance(std::chrono::seconds(5));
  EXPECT_EQ(window().frame, (Rect{{1, 25}, {719, 875}}));
  // The left snap starts only once the maximize has seen its frame hold for 0.35 s.
  const auto calls = desktop.accessibility().calls();
  const auto firstWrite = std::find_if(calls.begin(), calls.end(), [](const SimAXCall& c) {
    return c.kind == SimAXCall::Kind::write;
  });
  ASSERT_NE(firstWrite, calls.end());
  // Fill needs no frame write, so the first write in the log belongs to the left snap and marks
  // when that one began to move the window.
  EXPECT_EQ(firstWrite->time - start, milliseconds(350));
  // The left snap found an entry already there and kept it, so restore goes back to the frame from
  // before the maximize and not to the filled one.
  snap(SnapAction::restore);
  EXPECT_EQ(window().frame, kNotesFrame);
}

TEST_F(WindowSnapperTest, NoFocusedWindowMeansNothingHappens) {
  // With all its windows minimized the application has none in focus, so the actions have nothing
  // to work on, and restore must not pick a window by itself.
  changeEditor([](SimApplication& a) {
    for (SimWindow& w : a.windows) w.minimized = true;
  });
  // Each snap clears the call log, so each action's writes are counted after it.
  for (SnapAction action :
       {SnapAction::left, SnapAction::right, SnapAction::maximize, SnapAction::restore}) {
    SCOPED_TRACE(rawValue(action));
    snap(action);
    EXPECT_EQ(frameWrites(), 0);
  }
  EXPECT_TRUE(snapper.remembered().empty());
}

// Runs the same actions on the scenario file that ships with the program, so a change to that
// file's displays or front window can make this test fail.
TEST(WindowSnapperDefaultDesktopTest, FrontWindowOfTheShippedDesktopSnapsAndFills) {
  ManualScheduler scheduler;
  SimDesktop desktop(scheduler);
  SimScenario::loadFile(desktop, TARNWICK_RESOURCE_DIR "/scenarios/default.json");
  WindowSnapper snapper(desktop.platform());
  const std::int32_t front = desktop.frontApplication().value();
  // Returns a copy taken from a fresh snapshot at each call; a reference would point into a
  // temporary that is gone when the call ends.
  auto frontWindow = [&] { return desktop.application(front).value().windows.front(); };
  const Rect before = frontWindow().frame;

  snapper.perform(SnapAction::maximize, front);
  scheduler.advance(std::chrono::seconds(5));
  EXPECT_EQ(frontWindow().frame, (Rect{{0, 33}, {1512, 879}}));
  snapper.perform(SnapAction::left, front);
  scheduler.advance(std::chrono::seconds(5));
  // Half of 1512 is 756, with no odd point to give away. The height and the y of 33 are those of
  // the usable area.
  EXPECT_EQ(frontWindow().frame, (Rect{{0, 33}, {756, 879}}));
  snapper.perform(SnapAction::restore, front);
  scheduler.advance(std::chrono::seconds(5));
  EXPECT_EQ(frontWindow().frame, before);
}

TEST(WindowSnapperMatchTest, MatchesWhenEveryEdgeIsWithinLessThanAPoint) {
  const Rect base{{10, 20}, {100, 50}};
  // All four edges move by 0.9 here, the right and bottom ones because the origin moved while the
  // size stayed.
  EXPECT_TRUE(WindowSnapper::matches(base, {{10.9, 19.1}, {100, 50}}));
  EXPECT_TRUE(WindowSnapper::matches(base, {{10, 20}, {100.99, 50.99}}));
  // A difference of exactly one point is already too much, for a shifted origin as well as for a
  // larger size.
  EXPECT_FALSE(WindowSnapper::matches(base, {{11, 20}, {100, 50}}));
  EXPECT_FALSE(WindowSnapper::matches(base, {{10, 20}, {100, 51}}));
  // Same origin and size but each edge counts: a shift of 0.6 and a growth of 0.6 moves maxX 1.2.
  EXPECT_FALSE(WindowSnapper::matches(base, {{10.6, 20}, {100.6, 50}}));
}

}  // namespace
}  // namespace tarnwick
