// The live event stream end to end on the simulated desktop: hands on the world's keyboards and
// mouse, the engine's taps, and what the front application received.

#include <gtest/gtest.h>

#include "platform/EventFlags.h"
#include "platform/runtime/ManualScheduler.h"
#include "platform/sim/SimAccessibility.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimScenario.h"
#include "platform/sim/SimWorkspace.h"
#include "services/input/InputEngine.h"
#include "services/input/OwnEventMarker.h"
#include "support/KeyCodes.h"

namespace tarnwick {
namespace {

constexpr std::int32_t kInputEngineEndToEndEditor = 42, kBrowser = 43;
using namespace test_support::keys;

// One display, an editor with a window and a browser, a PC keyboard on USB and the built-in one.
constexpr const char* kWorld = R"({
  "displays": [{"id": 1, "frame": [0, 0, 1440, 900], "visibleFrame": [0, 0, 1440, 875]}],
  "applications": [
    {"pid": 42, "bundle": "com.example.Editor", "name": "Editor",
     "windows": [{"number": 7, "title": "Notes", "frame": [200, 150, 600, 400]}]},
    {"pid": 43, "bundle": "com.example.Browser", "name": "Browser"}
  ],
  "front": 42,
  "keyboards": [
    {"name": "PC Keyboard", "transport": "usb", "vendor": 1133},
    {"name": "Apple Internal Keyboard", "transport": "builtIn", "vendor": 1452, "apple": true}
  ],
  "mice": [{"name": "Mouse", "transport": "usb"}],
  "pointer": [400, 300]
})";

// Loads the world, starts the engine on it and lets it settle, so each test begins with the taps
// in place and the editor in front. Tests act through the simulated hands and judge by what the
// applications received.
class InputEngineEndToEndTest : public ::testing::Test {
 protected:
  InputEngineEndToEndTest() {
    // The world comes first: the keyboards looked up below and the front application the engine
    // starts with are both read from it.
    SimScenario::load(desktop, kWorld);
    // The conditional chooses which field is assigned, so any keyboard that is not built in ends
    // up in pc. A second external one in the world would replace the first.
    for (const auto& keyboard : desktop.keyboards()) {
      (keyboard.transport == SimTransport::builtIn ? builtIn : pc) = keyboard.registryID;
    }
    engine.start();
    scheduler.runUntilIdle();
  }

  // Runs the scheduler until idle, so that work the change puts off is done before the test's next
  // input.
  void setConfig(const Configuration& config) {
    engine.setConfig(config);
    scheduler.runUntilIdle();
  }
  void bringToFront(std::int32_t pid) {
    desktop.setFrontApplication(pid);
    scheduler.runUntilIdle();
  }
  SimReceivedInput received(std::int32_t pid = kInputEngineEndToEndEditor) {
    return desktop.eventTaps().received(pid);
  }
  // The shortcuts an application got, as (key, modifier flags).
  std::vector<std::pair<std::uint16_t, std::uint64_t>> shortcuts(
      std::int32_t pid = kInputEngineEndToEndEditor) {
    std::vector<std::pair<std::uint16_t, std::uint64_t>> found;
    for (const auto& stroke : received(pid).shortcuts())
      found.emplace_back(stroke.key, stroke.modifiers);
    return found;
  }
  // Switches the mouse options on whatever the caller set, so a test states only the options it is
  // about.
  static Configuration withMouse(MouseOptions mouse) {
    mouse.enabled = true;
    Configuration config;
    config.setMouse(mouse);
    return config;
  }

  // The order matters: the engine is declared last and so destroyed first, while the desktop, its
  // input and the scheduler it works with still exist.
  ManualScheduler scheduler;
  SimDesktop desktop{scheduler};
  SimInput& input = desktop.input();
  std::uint64_t pc = 0;
  std::uint64_t builtIn = 0;
  InputEngine engine{desktop.platform()};
};

// Plain and shifted letters arrive as text, Control shortcuts arrive with Command instead, and
// Home arrives as Command+Left.
TEST_F(InputEngineEndToEndTest, TypingThroughThePcPresetOnAPcKeyboard) {
  for (std::uint16_t key : {17, 4, 14}) input.typeShortcut(pc, key);  // t h e
  input.typeShortcut(pc, 49);                                         // space
  input.typeShortcut(pc, kA, {kLeftShift});                           // A
  input.typeShortcut(pc, kC, {kLeftControl});                         // copy
  input.typeShortcut(pc, kV, {kLeftControl});                         // paste
  input.typeShortcut(pc, kS, {kLeftControl});                         // save
  input.typeShortcut(pc, 115);                                        // Home

  const auto got = received();
  EXPECT_EQ(got.typed, "the A");
  EXPECT_EQ(shortcuts(),
            (std::vector<std::pair<std::uint16_t, std::uint64_t>>{{kC, EventFlag::command},
                                                                  {kV, EventFlag::command},
                                                                  {kS, EventFlag::command},
                                                                  {kLeft, EventFlag::command}}));
  // A key or modifier still down here would mean that a press was rewritten but its release was
  // not.
  EXPECT_TRUE(got.keysDown.empty());
  EXPECT_EQ(got.modifierFlags, 0u);
  EXPECT_TRUE(got.faults.empty());
}

TEST_F(InputEngineEndToEndTest, ARulePerApplicationAndPerKeyboardKind) {
  Configuration config;
  AppKeyboardProfile browser;  // Control+Option+A selects the address bar in the browser only
  browser.rules.push_back({"browser.a",
                           "Address bar",
                           {kA, {Modifiers::control, Modifiers::option}},
                           Shortcut{37, Modifiers::command},
                           true});
  config.setAppProfile("com.example.Browser", browser);
  AppKeyboardProfile builtInKeyboards;  // the built-in keyboard swaps Control and Command
  ModifierLayout swapped;
  swapped.assign(ModifierKey::control, ModifierKey::command);
  builtInKeyboards.modifierLayout = swapped;
  config.setProfile({std::nullopt, KeyboardKind::builtIn}, builtInKeyboards);
  setConfig(config);

  // The order of input matters: these three shortcuts go to the editor, and the front application
  // changes only afterwards. The same keys are typed again in the browser, so the application
  // alone decides whether the rule applies.
  input.typeShortcut(pc, kA, {kLeftControl, kLeftOption});  // no rule in the editor
  input.typeShortcut(builtIn, kC, {kLeftControl});          // Control acts as Command
  input.typeShortcut(pc, kC, {kLeftControl});               // the preset: Command+C
  bringToFront(kBrowser);
  input.typeShortcut(pc, kA, {kLeftControl, kLeftOption});  // the browser's rule

  using Strokes = std::vector<std::pair<std::uint16_t, std::uint64_t>>;
  // The two Command+C strokes look alike but come by different ways: the built-in keyboard's from
  // its modifier layout, the PC keyboard's from the preset.
  EXPECT_EQ(shortcuts(kInputEngineEndToEndEditor),
            (Strokes{{kA, EventFlag::control | EventFlag::option},
                     {kC, EventFlag::command},
                     {kC, EventFlag::command}}));
  EXPECT_EQ(shortcuts(kBrowser), (Strokes{{37, EventFlag::command}}));
  // The first shortcut takes six events: Control and Option down, A down and up, and both
  // modifiers up again, at 0 to 5. So 6 is the built-in keyboard's Control press, which must carry
  // Command's key code and not just its flag.
  const auto editorEvents = desktop.eventTaps().delivered(kInputEngineEndToEndEditor);
  EXPECT_EQ(editorEvents.at(6).integerField(EventField::keyboardKeycode),
            kLeftCommand);  // built-in Control
  EXPECT_TRUE(received(kInputEngineEndToEndEditor).faults.empty());
}

TEST_F(InputEngineEndToEndTest, ASnapShortcutMovesTheFocusedWindow) {
  input.typeShortcut(pc, kLeft, {kLeftCommand});  // Win+Left on the PC keyboard
  // Moves virtual time on by two seconds, so that timed steps of the window's move are over before
  // its frame is read.
  scheduler.advance(std::chrono::seconds(2));
  const auto editor = desktop.application(kInputEngineEndToEndEditor).value();
  // The left half of the visible frame is 1440 / 2 = 720 wide and 875 high. The scenario measures
  // from the bottom of the 900 high display and window frames from the top, so y is 900 - 875 =
  // 25.
  EXPECT_EQ(editor.windows.at(0).frame, (Rect{{0, 25}, {720, 875}}));
  EXPECT_TRUE(received().keyDowns.empty());
}

// The same physical modifier is used on both keyboards, so only the kind of keyboard decides: the
// PC one calls the callback, and the built-in one's stroke reaches the editor as Command+V.
TEST_F(InputEngineEndToEndTest, TheClipboardShortcutCallsItsCallback) {
  int requests = 0;
  engine.clipboardRequested = [&requests] { ++requests; };
  input.typeShortcut(pc, kV, {kLeftCommand});       // Win+V on a PC keyboard
  input.typeShortcut(builtIn, kV, {kLeftCommand});  // Command+V on a Mac keyboard pastes
  scheduler.runUntilIdle();
  EXPECT_EQ(requests, 1);
  EXPECT_EQ(shortcuts(),
            (std::vector<std::pair<std::uint16_t, std::uint64_t>>{{kV, EventFlag::command}}));
}

TEST_F(InputEngineEndToEndTest, ShowDesktopOpensMissionControlOnceAndSwallowsItsKeys) {
  input.pressKey(pc, kLeftCommand);
  input.pressKey(pc, kD);  // Win+D
  // A held key repeats; the repeat must neither open Mission Control a second time nor reach the
  // editor.
  input.repeatKey(pc, kD);
  input.releaseKey(pc, kD);
  input.releaseKey(pc, kLeftCommand);
  scheduler.runUntilIdle();

  const auto opened = desktop.workspace().openedApplications();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].path, "/System/Applications/Mission Control.app");
  EXPECT_EQ(opened[0].configuration,
            (Workspace::OpenConfiguration{
                .arguments = {"1"}, .activates = false, .createsNewApplicationInstance = true}));
  EXPECT_EQ(desktop.workspace().beeps(), 0);
  EXPECT_TRUE(received().keyDowns.empty());
  // The editor saw none of the D events, so a release let through without its press would be
  // listed here as a fault.
  EXPECT_TRUE(received().faults.empty());
}

TEST_F(InputEngineEndToEndTest, ShowDesktopBeepsWhenMissionControlCannotOpen) {
  desktop.workspace().setOpenApplicationError("The application cannot be opened.");
  input.typeShortcut(pc, kD, {kLeftCommand});
  EXPECT_EQ(desktop.workspace().beeps(), 0);  // the answer comes later
  scheduler.runUntilIdle();
  EXPECT_EQ(desktop.workspace().beeps(), 1);

  // The engine went before the answer: no beep.
  input.typeShortcut(pc, kD, {kLeftCommand});
  // Stops the fixture's engine once its request is under way, so that the next shortcut is taken
  // by the second engine alone.
  engine.stop();
  {
    // Lives only for this block: it is destroyed with its request still unanswered, and the answer
    // arriving later must not reach it.
    InputEngine gone(desktop.platform());
    gone.start();
    input.typeShortcut(pc, kD, {kLeftCommand});
  }
  scheduler.runUntilIdle();
  // One beep was counted before. The stopped engine still exists and its failed request adds the
  // second; the destroyed engine's request adds none.
  EXPECT_EQ(desktop.workspace().beeps(), 2);
}

TEST_F(InputEngineEndToEndTest, WheelDirectionPerAxisWithNaturalScrollingOnAndOff) {
  MouseOptions mouse;
  mouse.vertical = WheelDirection::classic;
  mouse.horizontal = WheelDirection::natural;
  // Without fixed steps a notch keeps its own size, so only the signs are put to the test.
  mouse.fixedSteps = false;
  setConfig(withMouse(mouse));
  // The wheel turned up one notch and left one notch, with the system's setting on and off.
  for (bool natural : {true, false}) {
    // Both directions are set explicitly, so turning the system's setting over must not change the
    // result: the two scrolls are expected to be equal.
    desktop.setNaturalScrolling(natural);
    input.scrollWheel(1, 1);
  }
  const auto scrolls = received().scrolls;
  ASSERT_EQ(scrolls.size(), 2u);
  // Classic vertical scrolling reports the wheel turned up as up; natural horizontal inverted.
  EXPECT_EQ(scrolls[0], (SimScroll{1, -1, 10, -10, false}));
  EXPECT_EQ(scrolls[1], (SimScroll{1, -1, 10, -10, false}));
}

// Each notch is multiplied by the configured 4 lines, at 10 points a line: 1 gives 4 lines and 40
// points, -2 gives -8 and -80. The trackpad's 13 points come through as they were, since the steps
// apply to wheels only.
TEST_F(InputEngineEndToEndTest, FixedLineStepsAndTrackpadsLeftAlone) {
  MouseOptions mouse;
  mouse.vertical = WheelDirection::system;
  mouse.lines = 4;
  setConfig(withMouse(mouse));
  desktop.setNaturalScrolling(false);
  input.scrollWheel(1);
  input.scrollWheel(-2, 0, 2);  // a faster spin
  input.scrollTrackpad(13);
  const auto scrolls = received().scrolls;
  ASSERT_EQ(scrolls.size(), 3u);
  EXPECT_EQ(scrolls[0], (SimScroll{4, 0, 40, 0, false}));
  EXPECT_EQ(scrolls[1], (SimScroll{-8, 0, -80, 0, false}));
  EXPECT_EQ(scrolls[2], (SimScroll{1, 0, 13, 0, true}));
}

TEST_F(InputEngineEndToEndTest, ControlWheelZoomsInAndOut) {
  MouseOptions mouse;
  mouse.controlZoom = true;
  setConfig(withMouse(mouse));
  for (bool natural : {true, false}) {
    desktop.setNaturalScrolling(natural);
    // Control stays down over both notches, yet the zoom strokes must carry Command alone.
    input.pressKey(pc, kLeftControl);
    input.scrollWheel(1);   // up: zoom in
    input.scrollWheel(-1);  // down: zoom out
    input.releaseKey(pc, kLeftControl);
  }
  using Strokes = std::vector<std::pair<std::uint16_t, std::uint64_t>>;
  // The same pair comes twice, once for each scrolling setting: 24 for the wheel turned up and 27
  // for down. Zooming follows the way the wheel was turned, not the system's direction.
  EXPECT_EQ(shortcuts(), (Strokes{{24, EventFlag::command},
                                  {27, EventFlag::command},
                                  {24, EventFlag::command},
                                  {27, EventFlag::command}}));
  EXPECT_TRUE(received().scrolls.empty());
  EXPECT_TRUE(received().faults.empty());
}

TEST_F(InputEngineEndToEndTest, ExtraButtonsSendTheirShortcutsPastTheApplicationsTap) {
  MouseOptions mouse;
  // Only the middle button is configured; the back and forward buttons below act by their
  // defaults.
  mouse.middle = {MouseButtonAction::closeTab};
  setConfig(withMouse(mouse));
  // The per-application tap watches the editor, and lets the program's own shortcuts pass.
  const auto taps = desktop.eventTaps().taps();
  // Makes sure the test means something: with no tap on the editor, the shortcuts would pass even
  // if their marker went unrecognised.
  ASSERT_TRUE(std::any_of(taps.begin(), taps.end(), [](const SimTapInfo& tap) {
    return tap.pid == kInputEngineEndToEndEditor;
  }));
  input.click(3);  // back
  input.pressButton(2);
  // The pointer moves while the middle button is down, and still one press and release must give
  // exactly one shortcut.
  input.moveTo({420, 310});
  input.releaseButton(2);  // close tab
  input.click(4);          // forward
  input.click(0);

  const auto got = received();
  using Strokes = std::vector<std::pair<std::uint16_t, std::uint64_t>>;
  EXPECT_EQ(
      shortcuts(),
      (Strokes{{33, EventFlag::command}, {13, EventFlag::command}, {30, EventFlag::command}}));
  // The marker is what lets the application tap tell these strokes from foreign ones and leave
  // them as they are.
  for (const auto& stroke : got.keyDowns) EXPECT_EQ(stroke.userData, kOwnEventMarker);
  EXPECT_EQ(got.clicks.size(), 1u);  // only the left click
  EXPECT_TRUE(got.keysDown.empty());
  EXPECT_TRUE(got.faults.empty());
}

TEST_F(InputEngineEndToEndTest, KeysPostedStraightToTheApplicationAreRemappedThere) {
  // A program posts Control+C to the editor, past the session tap: the application tap remaps it.
  for (bool down : {true, false}) {
    Event event(down ? EventType::keyDown : EventType::keyUp);
    event.setFlags(EventFlag::control);
    event.setIntegerField(EventField::keyboardKeycode, kC);
    // Names a sending process, as an event posted by a program has, in place of one typed on a
    // keyboard.
    event.setIntegerField(EventField::sourceUnixProcessID, 900);
    desktop.eventTaps().postToProcess(kInputEngineEndToEndEditor, event);
  }
  EXPECT_EQ(shortcuts(),
            (std::vector<std::pair<std::uint16_t, std::uint64_t>>{{kC, EventFlag::command}}));
  // The release has to be remapped like the press, or the editor would see a key come up that does
  // not fit the one that went down.
  EXPECT_TRUE(received().faults.empty());
}

}  // namespace
}  // namespace tarnwick
