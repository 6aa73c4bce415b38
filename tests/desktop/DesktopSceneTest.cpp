// What the desktop window shows, read from the world without widgets: the stacking order, the
// menu bar and dock, what each application received, and the keyboards it offers.

#include "desktop/DesktopScene.h"

#include <gtest/gtest.h>

#include "desktop/KeyboardRoster.h"
#include "platform/EventFlags.h"
#include "platform/runtime/ManualScheduler.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimEventTaps.h"
#include "platform/sim/SimScenario.h"

namespace tarnwick {
namespace {

// A display with a 25-point menu bar and a 60-point dock. The editor in front with two windows
// (the second minimized), a viewer behind it, a hidden mail application, a helper without a dock
// icon, and a browser window on another desktop.
constexpr const char* kDesktopSceneWorld = R"({
  "displays": [{"id": 1, "frame": [0, 0, 1440, 900], "visibleFrame": [0, 60, 1440, 815],
                "spaces": [{"id": 11}, {"id": 12}]}],
  "applications": [
    {"pid": 10, "bundle": "com.example.editor", "name": "Editor",
     "windows": [{"number": 100, "title": "Notes", "frame": [100, 100, 600, 400]},
                 {"number": 101, "title": "Old", "frame": [150, 150, 600, 400], "minimized": true},
                 {"number": 102, "title": "Draft", "frame": [200, 200, 600, 400]}],
     "menus": [{"title": "File"}, {"title": "Edit"}]},
    {"pid": 20, "bundle": "com.example.viewer", "name": "Viewer",
     "windows": [{"number": 200, "title": "Photo", "frame": [300, 300, 600, 400]}]},
    {"pid": 30, "bundle": "com.example.mail", "name": "Mail", "hidden": true,
     "windows": [{"number": 300, "title": "Inbox", "frame": [0, 30, 700, 500]}]},
    {"pid": 40, "bundle": "com.example.helper", "name": "Helper", "policy": "accessory",
     "windows": [{"number": 400, "title": "Helper", "frame": [1200, 40, 200, 100]}]},
    {"pid": 50, "bundle": "com.example.browser", "name": "Browser",
     "windows": [{"number": 500, "title": "Elsewhere", "frame": [0, 30, 700, 500], "spaces": [12]}]}
  ],
  "front": 10,
  "keyboards": [
    {"name": "Apple Internal Keyboard", "transport": "builtIn", "apple": true},
    {"name": "USB Keyboard", "transport": "usb"},
    {"name": "Magic Keyboard", "transport": "bluetooth", "apple": true},
    {"name": "Virtual Keyboard", "transport": "virtual"}
  ]
})";

// Each test gets its own world, loaded in the constructor, so one test can move windows or unplug
// keyboards without affecting the next. A scene is a reading taken at one moment: after changing
// the desktop, a test calls readScene() again to see the effect.
class DesktopSceneTest : public ::testing::Test {
 protected:
  DesktopSceneTest() { SimScenario::load(desktop, kDesktopSceneWorld); }

  // Keeps the order of scene.windows, which runs from back to front, so the last number is the
  // frontmost window.
  static std::vector<std::uint32_t> numbers(const DesktopScene& scene) {
    std::vector<std::uint32_t> found;
    for (const auto& window : scene.windows) found.push_back(window.number);
    return found;
  }

  // Declared before the desktop because the desktop's initializer takes it. Members are built in
  // this order and destroyed in reverse, so the scheduler outlives the desktop.
  ManualScheduler scheduler;
  SimDesktop desktop{scheduler};
};

TEST_F(DesktopSceneTest, WindowsOnScreenBackToFrontWithTheFrontApplicationsFirstInFront) {
  const DesktopScene scene = readScene(desktop);
  EXPECT_EQ(scene.display, (Rect{{0, 0}, {1440, 900}}));
  // The y of visibleFrame counts up from the bottom of the display, unlike the window frames,
  // which count down from the top. The 60 points below it are the dock, and 900 - 60 - 815 leaves
  // 25 for the menu bar.
  EXPECT_EQ(scene.menuBarHeight, 25);
  EXPECT_EQ(scene.dockHeight, 60);
  EXPECT_EQ(scene.frontApplication, "Editor");
  EXPECT_EQ(scene.menuTitles, (std::vector<std::string>{"File", "Edit"}));
  // Minimized, hidden and other-desktop windows are not on screen.
  EXPECT_EQ(numbers(scene), (std::vector<std::uint32_t>{400, 200, 102, 100}));
  // The scenario lists applications and their windows from front to back and the scene reverses
  // that, so Notes, the first window of the front application, comes last, and the helper's 400
  // comes first.
  const SceneWindow& notes = scene.windows.back();
  EXPECT_TRUE(notes.key);
  EXPECT_TRUE(notes.showsInput);
  EXPECT_FALSE(scene.windows[2].showsInput) << "only each application's frontmost window shows it";
  EXPECT_TRUE(scene.windows[1].showsInput);
  EXPECT_FALSE(scene.windows[1].key) << "the viewer is not in front";
  std::vector<std::string> dock;
  for (const auto& item : scene.dock) dock.push_back(item.name);
  // The dock goes by the application's policy, not by what is on screen: Mail is hidden and
  // Browser's window is on another desktop, yet both are listed, and only the accessory Helper is
  // left out.
  EXPECT_EQ(dock, (std::vector<std::string>{"Editor", "Viewer", "Mail", "Browser"}))
      << "regular applications";

  // All of the viewer's windows move to the front, while the editor's two keep their order
  // relative to each other.
  desktop.setFrontApplication(20);
  EXPECT_EQ(numbers(readScene(desktop)), (std::vector<std::uint32_t>{400, 102, 100, 200}));
}

TEST_F(DesktopSceneTest, TheWindowAtAPointIsTheFrontmostThere) {
  const DesktopScene scene = readScene(desktop);
  // Draft starts at 200, 200 and Photo at 300, 300, so only Notes covers this point. The next
  // point lies in both Draft, which ends at 800, 600, and Photo, and Draft is nearer the front.
  // The third is past Draft's edge and falls to Photo.
  EXPECT_EQ(windowAt(scene, {150, 150})->number, 100u);
  EXPECT_EQ(windowAt(scene, {750, 550})->number, 102u) << "Notes ends at 700 and 500";
  EXPECT_EQ(windowAt(scene, {850, 650})->number, 200u);
  EXPECT_FALSE(windowAt(scene, {50, 800}));
}

TEST_F(DesktopSceneTest, TheMenuBarAndTheDockTakeTheClicksOnWhatTheyCover) {
  // Notes stretched under both bars.
  desktop.updateApplication(10, [](SimApplication& app) {
    // Only the frame grows to the size of the display; the window's fullScreen flag stays unset.
    // That is why the scene below still has both bars.
    app.windows[0].frame = Rect{{0, 0}, {1440, 900}};
  });
  const DesktopScene scene = readScene(desktop);
  EXPECT_FALSE(scene.fullScreenInFront);
  EXPECT_EQ(scene.bars, (SystemBars{.menuBar = true, .dock = true}));
  const auto dock = dockLayout(scene);
  ASSERT_TRUE(dock);
  ASSERT_EQ(dock->icons.size(), 4u);
  // Icons stand in the order of scene.dock, so index 1 is the viewer, pid 20. The other two points
  // share its height: one is 4 points past its right edge, in the gap before the next icon, and
  // one is 10 points left of the plate, where the dock draws nothing.
  const Point onViewer{dock->icons[1].midX(), dock->icons[1].midY()};
  const Point betweenIcons{dock->icons[1].maxX() + 4, dock->icons[1].midY()};
  const Point besidePlate{dock->plate.minX() - 10, dock->icons[1].midY()};

  EXPECT_EQ(hitAt(scene, {700, 10}).kind, SceneHit::Kind::menuBar);
  EXPECT_EQ(hitAt(scene, onViewer).kind, SceneHit::Kind::dockIcon);
  EXPECT_EQ(hitAt(scene, onViewer).dockItem->pid, 20);
  EXPECT_EQ(hitAt(scene, betweenIcons).kind, SceneHit::Kind::dock);
  for (Point covered : {Point{700, 10}, onViewer, betweenIcons})
    EXPECT_FALSE(windowAt(scene, covered)) << "a bar is drawn over Notes there";
  EXPECT_EQ(windowAt(scene, besidePlate)->number, 100u) << "beside the dock's plate, Notes shows";
  EXPECT_EQ(windowAt(scene, {700, 30})->number, 100u) << "below the menu bar";
}

// The main display shows the full-screen Space 13, where the player's window fills it; the
// editor's window is on desktop 11 and, as a panel that joins full-screen Spaces is, on 13 too.
constexpr const char* kFullScreenWorld = R"({
  "displays": [{"id": 1, "frame": [0, 0, 1440, 900], "visibleFrame": [0, 60, 1440, 815],
                "spaces": [{"id": 11}, {"id": 13, "fullScreen": true}], "currentSpace": 13}],
  "applications": [
    {"pid": 10, "bundle": "com.example.editor", "name": "Editor",
     "windows": [{"number": 100, "title": "Notes", "frame": [100, 100, 600, 400],
                  "spaces": [11, 13]}],
     "menus": [{"title": "File"}]},
    {"pid": 60, "bundle": "com.example.player", "name": "Player",
     "windows": [{"number": 600, "title": "Player", "frame": [0, 0, 1440, 900],
                  "fullScreen": true, "spaces": [13]}]}
  ],
  "front": 60
})";

// Goes through the cases that decide fullScreenInFront: a full-screen Space hides the bars
// whichever window is in front, while on an ordinary desktop the front window's own fullScreen
// flag decides.
TEST(DesktopFullScreenTest, AFullScreenWindowHidesTheBarsAndTakesTheirClicks) {
  ManualScheduler scheduler;
  SimDesktop desktop(scheduler);
  SimScenario::load(desktop, kFullScreenWorld);
  DesktopScene scene = readScene(desktop);
  EXPECT_TRUE(scene.fullScreenInFront);
  EXPECT_EQ(scene.bars, (SystemBars{.menuBar = false, .dock = false}));
  // What is drawn there is the player's window, and so is what a click there reaches.
  for (Point point : {Point{700, 10}, Point{720, 870}})
    EXPECT_EQ(windowAt(scene, point)->number, 600u) << point.x << ", " << point.y;

  // Even with another window in front, a full-screen Space has no bars.
  desktop.clickWindow(10, 100);
  EXPECT_TRUE(readScene(desktop).fullScreenInFront);

  // On a desktop, a window in full screen in front hides them too; any other in front shows them.
  desktop.showSpace(1, 11);
  EXPECT_FALSE(readScene(desktop).fullScreenInFront);
  desktop.updateApplication(10, [](SimApplication& app) {
    app.windows[0].fullScreen = true;
    app.windows[0].frame = Rect{{0, 0}, {1440, 900}};
  });
  EXPECT_TRUE(readScene(desktop).fullScreenInFront);
}

// Each row gives revealBars() a pointer position and the bars shown before it, because the answer
// depends on both: at y 20 the menu bar stays if it was already down, but does not appear if it
// was hidden. Only touching the edge reveals a bar.
TEST(DesktopFullScreenTest, ThePointerRevealsABarAtItsEdgeAndItStaysWhileThePointerIsOverIt) {
  ManualScheduler scheduler;
  SimDesktop desktop(scheduler);
  SimScenario::load(desktop, kFullScreenWorld);
  const DesktopScene scene = readScene(desktop);
  // The layout is needed even while the dock is hidden, since it tells how far up the pointer may
  // go before a revealed dock leaves again.
  const double dockTop = dockLayout(scene)->plate.minY();
  struct Move {
    const char* name;
    std::optional<Point> pointer;
    SystemBars before;
    SystemBars after;
  };
  const SystemBars none{.menuBar = false, .dock = false};
  const SystemBars menuBar{.menuBar = true, .dock = false};
  const SystemBars dock{.menuBar = false, .dock = true};
  const std::vector<Move> moves = {
      {"the middle of the display", Point{700, 400}, none, none},
      {"the top edge", Point{700, 0.5}, none, menuBar},
      {"down within the menu bar", Point{700, 20}, menuBar, menuBar},
      {"within the menu bar without touching the edge", Point{700, 20}, none, none},
      {"down over the window's title bar, which came with it", Point{700, 30}, menuBar, menuBar},
      {"below that title bar", Point{700, 60}, menuBar, none},
      {"the bottom edge", Point{700, 899.5}, none, dock},
      {"up over the dock", Point{200, dockTop + 1}, dock, dock},
      {"above the dock", Point{700, dockTop - 1}, dock, none},
      {"off the display", std::nullopt, menuBar, none},
  };
  for (const Move& move : moves) {
    EXPECT_EQ(revealBars(scene, move.pointer, move.before), move.after) << move.name;
  }
  // hitAt() takes the shown bars from the scene it is given, so a copy with the menu bar revealed
  // is enough; the world itself has not changed.
  DesktopScene revealed = scene;
  revealed.bars = menuBar;
  EXPECT_EQ(hitAt(revealed, {700, 10}).kind, SceneHit::Kind::menuBar) << "a revealed bar is hit";

  // Without a full-screen window in front, both show wherever the pointer is.
  desktop.showSpace(1, 11);
  // The bars shown before do not matter here: none goes in, and both come out.
  EXPECT_EQ(revealBars(readScene(desktop), Point{700, 400}, none), (SystemBars{}));
}

TEST(DesktopSceneStackTest, ClickingAWindowLeavesTheOtherApplicationsWindowsInTheirOrder) {
  ManualScheduler scheduler;
  SimDesktop desktop(scheduler);
  SimScenario::loadFile(desktop, TARNWICK_RESOURCE_DIR "/scenarios/default.json");
  // Reads the scene anew at each call, so the same lambda gives the order before and after the
  // click.
  auto order = [&desktop] {
    std::vector<std::string> titles;
    for (const SceneWindow& window : readScene(desktop).windows) titles.push_back(window.title);
    return titles;
  };
  const auto before = order();
  const auto startPage = std::find(before.begin(), before.end(), "Start Page");
  const auto downloads = std::find(before.begin(), before.end(), "Downloads");
  // Titles run from back to front, so a later position means nearer the front.
  ASSERT_GT(startPage, downloads) << "the browser in front";

  desktop.clickWindow(970, 95);  // Clipper, a helper without a Dock icon
  // The expected order is the old one with Clipper taken out and put last, the frontmost place.
  // Comparing the whole list catches any other window that moved along with it.
  auto after = before;
  after.erase(std::find(after.begin(), after.end(), "Clipper"));
  after.push_back("Clipper");
  EXPECT_EQ(order(), after) << "only Clipper moved: Start Page is still above Downloads";
}

TEST_F(DesktopSceneTest, WhatAnApplicationReceivedShowsInItsFrontmostWindow) {
  // The event is posted straight to the event taps, with no keyboard involved, and is received by
  // the front application, pid 10.
  desktop.eventTaps().post([] {
    Event key(EventType::keyDown);
    key.setIntegerField(EventField::keyboardKeycode, 4);  // h
    return key;
  }());
  const DesktopScene scene = readScene(desktop);
  // Stops the test here if the entry is missing, because at(10) below would throw.
  ASSERT_TRUE(scene.received.contains(10));
  EXPECT_EQ(scene.received.at(10).front(), (ReceivedLine{"Typed", "h"}));
  EXPECT_FALSE(scene.received.contains(20)) << "nothing for an application that received nothing";
}

// receivedLines() gives a line only for the kinds of input that occurred, in a fixed order, and
// keeps each line short by showing the latest input rather than the whole history.
TEST(ReceivedLinesTest, EachKindOfInputHasItsLine) {
  using Lines = std::vector<ReceivedLine>;
  SimReceivedInput nothing;
  EXPECT_EQ(receivedLines(nothing, {}), Lines{});

  SimReceivedInput typing;
  // 104 characters in all, so keeping the last 80 leaves 76 of the x's before the 4 of the tail.
  typing.typed = std::string(100, 'x') + "tail";
  const auto typed = receivedLines(typing, {});
  ASSERT_EQ(typed.size(), 1u);
  EXPECT_EQ(typed[0].value, "…" + std::string(76, 'x') + "tail") << "the last 80 characters";

  SimReceivedInput keys;
  // Plain characters belong to the typed text and a repeat adds nothing new, so of these eight key
  // downs five remain. Return has no character to show and is listed even without a modifier.
  keys.keyDowns = {
      {.key = 4},                                     // h: typed, not a key line
      {.key = 8, .modifiers = EventFlag::command},    // Command+C
      {.key = 123, .modifiers = EventFlag::command},  // Command+Left
      {.key = 123, .modifiers = EventFlag::command, .repeat = true},
      {.key = 36},  // Return
      {.key = 49},  // a space: typed
      {.key = 0, .modifiers = EventFlag::control | EventFlag::option | EventFlag::shift},
      {.key = 118, .modifiers = EventFlag::option}};  // Option+F4
  EXPECT_EQ(receivedLines(keys, {}), (Lines{{"Keys", "⌘C  ⌘←  ↩  ⌃⌥⇧A  ⌥F4"}}));

  SimReceivedInput many;
  // Eight strokes against a limit of six: keys 0 and 1, the oldest, drop out, and the line starts
  // with key 2, which is D.
  for (std::uint16_t key : {0, 1, 2, 3, 4, 5, 6, 7})
    many.keyDowns.push_back({.key = key, .modifiers = EventFlag::command});
  EXPECT_EQ(receivedLines(many, {}), (Lines{{"Keys", "⌘D  ⌘F  ⌘H  ⌘G  ⌘Z  ⌘X"}})) << "the last six";

  SimReceivedInput rest;
  // The amounts are those of the last scroll, not a sum: 1 and -3 give 3 lines down, not 2, and
  // only the count in brackets covers both. Negative lines go down, and positive horizontal lines
  // go left.
  rest.scrolls = {{.lines = 1}, {.lines = -3, .horizontalLines = 1}};
  rest.clicks = {{.button = 1, .location = {412.4, 300}}};
  rest.faults = {"key up 4 without its key down", "button 0 up without its press"};
  const std::vector<SimPaste> pastes = {{.pid = 10, .text = "old"},
                                        {.pid = 10, .text = "two\nlines"}};
  EXPECT_EQ(receivedLines(rest, pastes),
            (Lines{{"Pasted", "two ⏎ lines"},
                   {"Scrolled", "3 lines down, 1 line left (2 scrolls)"},
                   {"Clicked", "Right button at 412, 300"},
                   {"Faults", "button 0 up without its press (2 in all)"}}));

  // A continuous scroll is measured in points instead of lines, and a single scroll has no count
  // after it. The empty paste still gets a line, so it can be told from no paste at all.
  SimReceivedInput trackpad;
  trackpad.scrolls = {{.points = -12, .continuous = true}};
  EXPECT_EQ(
      receivedLines(trackpad, {{.pid = 1, .text = ""}}),
      (Lines{{"Pasted", "nothing (the clipboard had no text)"}, {"Scrolled", "12 points down"}}));
}

TEST(ReceivedLinesTest, AHugePasteIsCutToALineWithoutSplittingACharacter) {
  // Three bytes of a, then a million repeats of a two-byte letter and a line break: about 3 MB in
  // which a cut at an arbitrary byte can fall inside a letter.
  const std::string huge = std::string(3, 'a') + [] {
    std::string text;
    for (int i = 0; i < 1'000'000; ++i) text += "é\n";
    return text;
  }();
  const auto lines = receivedLines({}, {{.pid = 10, .text = huge}});
  ASSERT_EQ(lines.size(), 1u);
  const std::string& shown = lines[0].value;
  EXPECT_LT(shown.size(), 8'000u) << "a line's worth, not megabytes";
  // rfind() with position 0 can match only at the start, so this checks the prefix without
  // searching the rest.
  EXPECT_EQ(shown.rfind("aaaé ⏎ é", 0), 0u) << "its start, one line";
  // The ellipsis takes three bytes in UTF-8, hence the 3.
  EXPECT_EQ(shown.substr(shown.size() - 3), "…");
}

TEST(DesktopSceneHugeTextTest, TitlesAndNamesAreCutToALine) {
  ManualScheduler scheduler;
  SimDesktop desktop(scheduler);
  const std::string huge(3'000'000, 'x');
  SimScenario::load(desktop, R"({
    "displays": [{"id": 1, "frame": [0, 0, 1440, 900], "visibleFrame": [0, 60, 1440, 815]}],
    "applications": [{"pid": 10, "bundle": "com.example.editor", "name": "Editor",
      "windows": [{"number": 100, "title": "Notes", "frame": [100, 100, 600, 400]}],
      "menus": [{"title": "File"}]}],
    "front": 10
  })");
  // The long texts are put in after loading, which keeps the scenario small. The limits below are
  // loose on purpose of size, not exact lengths: far under 3,000,000 bytes is what matters.
  desktop.updateApplication(10, [&huge](SimApplication& app) {
    app.name = huge;
    app.windows.front().title = huge;
  });
  const DesktopScene scene = readScene(desktop);
  ASSERT_EQ(scene.windows.size(), 1u);
  EXPECT_LT(scene.windows[0].title.size(), 4'000u);
  EXPECT_LT(scene.windows[0].application.size(), 4'000u);
  EXPECT_LT(scene.frontApplication.size(), 4'000u);
  ASSERT_EQ(scene.dock.size(), 1u);
  EXPECT_LT(scene.dock[0].name.size(), 4'000u);
}

TEST(StrokeTextTest, ModifiersInTheMacsOrderThenTheKey) {
  // The flags are combined in another order than the one expected. A bit mask keeps no order, so
  // the order in the text is strokeText()'s own.
  EXPECT_EQ(
      strokeText(8, EventFlag::command | EventFlag::shift | EventFlag::control | EventFlag::option),
      "⌃⌥⇧⌘C");
  EXPECT_EQ(strokeText(24, EventFlag::command), "⌘=");
  EXPECT_EQ(strokeText(53, 0), "⎋");
  // A key code without a known name falls back to its number.
  EXPECT_EQ(strokeText(250, 0), "Key 250");
}

TEST_F(DesktopSceneTest, TheRosterOffersThePhysicalKeyboardsWithTheirKinds) {
  KeyboardRoster roster(desktop);
  // The world has four keyboards and the virtual one is listed last, so leaving it out keeps
  // roster indexes 0 to 2 equal to the desktop's at the start.
  ASSERT_EQ(roster.entries().size(), 3u) << "no virtual keyboard";
  EXPECT_EQ(roster.label(0), "Apple Internal Keyboard — Built-in Mac keyboard");
  EXPECT_EQ(roster.label(1), "USB Keyboard — External PC keyboard");
  EXPECT_EQ(roster.label(2), "Magic Keyboard — External Mac keyboard");
  EXPECT_EQ(roster.chosen(), 1u) << "the PC keyboard first";
  EXPECT_EQ(roster.typingKeyboard(), desktop.keyboards()[1].registryID);
}

TEST_F(DesktopSceneTest, UnpluggingAndPluggingInAgainChangeTheWorld) {
  KeyboardRoster roster(desktop);
  // Kept as a value, because plugging in again gives the keyboard another registry ID.
  const std::uint64_t before = *roster.typingKeyboard();
  desktop.input().pressKey(before, 56);  // Shift held while it goes
  // The first call removes the device and the second finds nothing to remove. The entry stays in
  // the roster, so index 1 can be plugged in again, but until then there is no keyboard to type
  // on.
  ASSERT_TRUE(roster.unplug(1));
  EXPECT_FALSE(roster.unplug(1));
  EXPECT_FALSE(roster.typingKeyboard());
  EXPECT_EQ(desktop.keyboards().size(), 3u);
  EXPECT_EQ(desktop.eventTaps().received(10).modifierFlags, 0u) << "its keys were let go";

  ASSERT_TRUE(roster.plug(1));
  EXPECT_FALSE(roster.plug(1));
  const auto again = roster.typingKeyboard();
  ASSERT_TRUE(again);
  EXPECT_NE(*again, before) << "a new registry entry, as for a device plugged in again";
  // The keyboard returns at the end of the desktop's list, so from here on roster index 1 no
  // longer matches the desktop's index 1.
  EXPECT_EQ(desktop.keyboards().back().name, "USB Keyboard");

  // Unplugged elsewhere: the roster notices.
  desktop.removeKeyboard(*again);
  roster.refresh();
  EXPECT_FALSE(roster.isPlugged(1));
}

TEST_F(DesktopSceneTest, ChoosingAnotherKeyboardLetsGoOfTheKeysHeldOnTheFirst) {
  KeyboardRoster roster(desktop);
  // Read before choose(), after which typingKeyboard() names the other keyboard and the keys of
  // this one could not be looked up.
  const std::uint64_t pc = *roster.typingKeyboard();
  desktop.input().pressKey(pc, 59);  // Control
  desktop.input().pressKey(pc, 0);
  roster.choose(0);
  // Checked on both sides: the device holds no key any more, and the application has received the
  // matching key ups, so nothing stays pressed there.
  EXPECT_TRUE(desktop.input().keysHeld(pc).empty());
  EXPECT_TRUE(desktop.eventTaps().received(10).keysDown.empty());
  EXPECT_EQ(roster.typingKeyboard(), desktop.keyboards()[0].registryID);
}

}  // namespace
}  // namespace tarnwick
