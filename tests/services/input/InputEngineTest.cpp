#include "services/input/InputEngine.h"

#include <gtest/gtest.h>

#include "platform/EventFlags.h"
#include "platform/runtime/ManualScheduler.h"
#include "platform/sim/SimDesktop.h"
#include "support/KeyCodes.h"
#include "support/SimDevices.h"

namespace tarnwick {
namespace {

constexpr std::int32_t kInputEngineEditor = 42, kTerminal = 43;
using namespace test_support::keys;

// The engine on a world with an editor in front, a PC keyboard on USB and a built-in keyboard.
// What the editor received is what the engine let through.
class InputEngineTest : public ::testing::Test {
 protected:
  InputEngineTest() {
    desktop.addApplication(
        {.pid = kInputEngineEditor, .bundleIdentifier = "com.example.Editor", .name = "Editor"});
    desktop.addApplication(
        {.pid = kTerminal, .bundleIdentifier = "com.apple.Terminal", .name = "Terminal"});
    desktop.setFrontApplication(kInputEngineEditor);
    pc = desktop.addKeyboard(test_support::keyboard("PC Keyboard", SimTransport::usb, 0x46D));
    builtIn = desktop.addKeyboard(
        test_support::keyboard("Built-in Keyboard", SimTransport::builtIn, 0x5AC, true));
    engine.start();
    scheduler.runUntilIdle();  // the engine hears that the editor is in front
  }

  SimReceivedInput received(std::optional<std::int32_t> pid = kInputEngineEditor) {
    return desktop.eventTaps().received(pid);
  }
  std::optional<std::int32_t> watchedProcess() {
    for (const auto& tap : desktop.eventTaps().taps()) {
      if (tap.pid) return tap.pid;
    }
    return std::nullopt;
  }
  void bringToFront(std::int32_t pid) {
    desktop.setFrontApplication(pid);
    scheduler.runUntilIdle();
  }
  // A key event a program posts straight to the front application, past the session tap.
  void postToEditor(std::uint32_t type, std::uint16_t key, std::uint64_t flags = 0) {
    Event event(type);
    event.setFlags(flags);
    event.setIntegerField(EventField::keyboardKeycode, key);
    event.setIntegerField(EventField::sourceUnixProcessID, 900);
    desktop.eventTaps().postToProcess(kInputEngineEditor, event);
  }
  std::vector<Event> delivered() { return desktop.eventTaps().delivered(kInputEngineEditor); }
  std::uint64_t sessionTapID() { return desktop.eventTaps().taps().at(0).id; }
  // A keyboard known only by its reports: its events do not name it.
  std::uint64_t addSilentKeyboard() {
    SimKeyboard silent = test_support::keyboard("Silent", SimTransport::usb);
    silent.stampsSender = false;
    return desktop.addKeyboard(silent);
  }
  // With Input Monitoring the engine also attributes events by the keyboards' reports.
  void restartWithInputMonitoring() {
    desktop.setPermissions({.accessibility = true, .inputMonitoring = true});
    engine.stop();
    engine.start();
  }
  void disableTap(bool byUserInput = false) {
    ASSERT_TRUE(desktop.eventTaps().disableBySystem(sessionTapID(), byUserInput));
  }
  // The input layout Control <-> Command for every keyboard.
  static Configuration swappedControlAndCommand() {
    Configuration config;
    ModifierLayout layout;
    layout.assign(ModifierKey::control, ModifierKey::command);
    config.modifierLayout = layout;
    return config;
  }

  ManualScheduler scheduler;
  SimDesktop desktop{scheduler};
  SimInput& input = desktop.input();
  std::uint64_t pc = 0;
  std::uint64_t builtIn = 0;
  InputEngine engine{desktop.platform()};
};

TEST_F(InputEngineTest, StartInstallsOneEnabledSessionTapAndStopRemovesIt) {
  engine.start();
  const auto taps = desktop.eventTaps().taps();
  ASSERT_EQ(taps.size(), 2u);  // the session tap, then the editor's
  EXPECT_EQ(taps[1].pid, kInputEngineEditor);
  EXPECT_EQ(taps[0].location, TapLocation::session);
  EXPECT_EQ(taps[0].mask, 0xE401CDEu);
  EXPECT_TRUE(taps[0].enabled && taps[0].inRunLoop);
  EXPECT_TRUE(engine.isTapEnabled());

  engine.stop();
  EXPECT_TRUE(desktop.eventTaps().taps().empty());
  EXPECT_FALSE(engine.hasTap());
  input.typeShortcut(pc, kC, {kLeftControl});
  EXPECT_TRUE(received().shortcuts().at(0).modifiers == EventFlag::control);
}

TEST_F(InputEngineTest, NoTapWithoutAccessibility) {
  engine.stop();
  desktop.setPermissions({.accessibility = false});
  engine.start();
  EXPECT_FALSE(engine.hasTap());
  EXPECT_TRUE(desktop.eventTaps().taps().empty());
}

TEST_F(InputEngineTest, TheApplicationTapFollowsTheFrontApplicationWhileTheSessionTapRuns) {
  EXPECT_EQ(watchedProcess(), kInputEngineEditor);
  bringToFront(kTerminal);
  EXPECT_EQ(watchedProcess(), kTerminal);
  disableTap();  // re-enabled at once: the application tap stays
  EXPECT_EQ(watchedProcess(), kTerminal);
  engine.stop();
  EXPECT_EQ(watchedProcess(), std::nullopt);
  EXPECT_TRUE(desktop.eventTaps().taps().empty());
  engine.start();
  EXPECT_EQ(watchedProcess(), kTerminal);
}

TEST_F(InputEngineTest, InAnExcludedApplicationRulesAndLayoutsRestButHeldModifiersKeepTheirRole) {
  engine.setConfig(swappedControlAndCommand());
  input.pressKey(pc, kLeftControl);  // held as Command in the editor
  bringToFront(kTerminal);           // excluded by default
  input.pressKey(pc, kA);
  input.releaseKey(pc, kA);
  input.releaseKey(pc, kLeftControl);
  input.typeShortcut(pc, kC, {kLeftControl});
  using Strokes = std::vector<SimKeyStroke>;
  EXPECT_EQ(received(kTerminal).shortcuts(),
            (Strokes{{kA, EventFlag::command, false, 0}, {kC, EventFlag::control, false, 0}}));
  EXPECT_TRUE(received(std::nullopt).keysDown.empty());
  EXPECT_TRUE(received(std::nullopt).faults.empty());
}

TEST_F(InputEngineTest, KeysPostedPastTheSessionTapAreHandledButNeverTakenForAKeyboardsPress) {
  postToEditor(EventType::keyDown, kC, EventFlag::control);
  postToEditor(EventType::keyUp, kC, EventFlag::control);
  EXPECT_EQ(received().shortcuts(),
            (std::vector<SimKeyStroke>{{kC, EventFlag::command, false, 0}}));

  // The PC keyboard holds Home (Command+Left); a posted release of Home without a sender is the
  // posting program's, not the keyboard's.
  input.pressKey(pc, kHome);
  postToEditor(EventType::keyUp, kHome);
  EXPECT_EQ(delivered().back().integerField(EventField::keyboardKeycode), kHome);
  input.releaseKey(pc, kHome);
  EXPECT_EQ(delivered().back().integerField(EventField::keyboardKeycode), kLeft);
}

TEST_F(InputEngineTest, PausingLetsGoOfButtonPressesWithoutActing) {
  Configuration config;
  MouseOptions mouse;
  mouse.enabled = true;
  config.setMouse(mouse);
  engine.setConfig(config);
  input.pressButton(3);  // back
  EXPECT_EQ(engine.pressedButtonCount(), 1u);
  config.paused = true;
  engine.setConfig(config);
  input.releaseButton(3);
  EXPECT_TRUE(received().keyDowns.empty());
  EXPECT_TRUE(received().clicks.empty());
  EXPECT_EQ(engine.pressedButtonCount(), 0u);
}

TEST_F(InputEngineTest, ARemappedKeyIsReplacedAtItsPressRepeatsAndRelease) {
  input.pressKey(pc, 57);  // caps lock on
  input.releaseKey(pc, 57);
  input.pressKey(pc, kLeftControl);
  input.pressKey(pc, kC);
  input.repeatKey(pc, kC);
  // The rule goes meanwhile: the release is still answered from the press.
  Configuration without;
  std::erase_if(without.rules, [](const Mapping& rule) {
    return rule.input == Shortcut{kC, Modifiers::control};
  });
  engine.setConfig(without);
  input.releaseKey(pc, kC);
  input.releaseKey(pc, kLeftControl);

  std::vector<Event> keys;
  for (const auto& event : delivered()) {
    if (event.type() == EventType::keyDown || event.type() == EventType::keyUp)
      keys.push_back(event);
  }
  ASSERT_EQ(keys.size(), 3u);
  for (const auto& event : keys) {
    EXPECT_EQ(event.integerField(EventField::keyboardKeycode), kC);
    EXPECT_EQ(event.flags(), EventFlag::command | EventFlag::capsLock);
    EXPECT_EQ(event.integerField(EventField::keyboardType), 40);
  }
  EXPECT_EQ(keys[1].integerField(EventField::keyboardAutorepeat), 1);
  EXPECT_EQ(keys[2].type(), EventType::keyUp);
  EXPECT_TRUE(received().faults.empty());
  EXPECT_EQ(engine.heldKeyCount(), 0u);
}

TEST_F(InputEngineTest, AReplacementKeepsThePressedEventsTimestampAndUserData) {
  Event pressed(EventType::keyDown);
  pressed.setTimestamp(123456);
  pressed.setFlags(EventFlag::control | EventFlag::capsLock | EventFlag::numericPad);
  pressed.setIntegerField(EventField::keyboardKeycode, kC);
  pressed.setIntegerField(EventField::keyboardType, 44);
  pressed.setIntegerField(EventField::sourceUserData, 77);
  pressed.setIntegerField(EventField::sourceUnixProcessID, 555);
  desktop.eventTaps().post(pressed);
  const Event out = delivered().at(0);
  EXPECT_EQ(out.timestamp(), 123456u);
  EXPECT_EQ(out.flags(), EventFlag::command | EventFlag::capsLock);  // numeric pad does not survive
  EXPECT_EQ(out.integerField(EventField::keyboardType), 44);
  EXPECT_EQ(out.integerField(EventField::sourceUserData), 77);
  EXPECT_EQ(out.integerField(EventField::keyboardAutorepeat), 0);
}

TEST_F(InputEngineTest, SwappedModifiersActFromPressToReleaseWhateverTheLayoutDoesMeanwhile) {
  engine.setConfig(swappedControlAndCommand());
  input.pressKey(pc, kLeftControl);
  input.pressKey(pc, kA);
  engine.setConfig(Configuration());  // no layout any more
  input.releaseKey(pc, kA);
  input.releaseKey(pc, kLeftControl);

  const auto events = delivered();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].integerField(EventField::keyboardKeycode), kLeftCommand);
  EXPECT_EQ(events[1].flags() & EventFlag::command, EventFlag::command);
  EXPECT_EQ(events[3].integerField(EventField::keyboardKeycode), kLeftCommand);
  const auto got = received();
  EXPECT_EQ(got.shortcuts().at(0), (SimKeyStroke{kA, EventFlag::command, false, 0}));
  EXPECT_TRUE(got.keysDown.empty());
  EXPECT_EQ(got.modifierFlags, 0u);
  EXPECT_FALSE(engine.holdsModifiers());
}

TEST_F(InputEngineTest, PausedOrMappingsOffModifiersPassUntranslated) {
  for (bool paused : {true, false}) {
    Configuration config = swappedControlAndCommand();
    config.paused = paused;
    config.mappingsOn = paused;
    engine.setConfig(config);
    desktop.eventTaps().clearDelivered();
    input.typeShortcut(pc, kC, {kLeftControl});
    EXPECT_EQ(received().shortcuts().at(0), (SimKeyStroke{kC, EventFlag::control, false, 0}))
        << (paused ? "paused" : "mappings off");
  }
}

TEST_F(InputEngineTest, SwallowedPressesSwallowTheirRepeatsAndReleases) {
  int shown = 0;
  InputEngine counting(desktop.platform(), [&shown] { ++shown; });
  engine.stop();
  counting.start();
  input.pressKey(pc, kLeftCommand);
  input.pressKey(pc, kD);  // show desktop
  input.repeatKey(pc, kD);
  input.releaseKey(pc, kD);
  input.pressKey(pc, kLeft);  // snap left
  input.repeatKey(pc, kLeft);
  input.releaseKey(pc, kLeft);
  input.releaseKey(pc, kLeftCommand);
  EXPECT_EQ(shown, 1);
  const auto got = received();
  EXPECT_TRUE(got.keyDowns.empty());
  EXPECT_TRUE(got.faults.empty());
  EXPECT_EQ(counting.heldKeyCount(), 0u);
}

TEST_F(InputEngineTest, TheClipboardShortcutCallsItsCallbackAfterTheTapReturns) {
  int requests = 0;
  engine.clipboardRequested = [&requests] { ++requests; };
  input.typeShortcut(pc, 9, {kLeftCommand});  // Win+V on a PC keyboard
  EXPECT_EQ(requests, 0);
  scheduler.runUntilIdle();
  EXPECT_EQ(requests, 1);
  EXPECT_TRUE(received().keyDowns.empty());

  // Asked for, then the engine goes before the main queue runs: nothing.
  {
    InputEngine shortLived(desktop.platform());
    engine.stop();
    shortLived.start();
    shortLived.clipboardRequested = [&requests] { ++requests; };
    input.typeShortcut(pc, 9, {kLeftCommand});
  }
  scheduler.runUntilIdle();
  EXPECT_EQ(requests, 1);
}

TEST_F(InputEngineTest, TheKeyboardTypedOnIsReportedWhenItChanges) {
  std::vector<std::optional<KeyboardSource>> reports;
  engine.keyboardChanged = [&reports](const std::optional<KeyboardSource>& source) {
    reports.push_back(source);
  };
  input.typeShortcut(pc, kA);
  input.typeShortcut(pc, kC);
  input.pressKey(builtIn, kLeftShift);  // a modifier press counts
  input.releaseKey(builtIn, kLeftShift);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0]->kind, KeyboardKind::external);
  EXPECT_EQ(reports[0]->sender, pc);
  EXPECT_EQ(reports[1]->kind, KeyboardKind::builtIn);

  // Unplugging the keyboard last typed on reports none, once.
  desktop.removeKeyboard(builtIn);
  scheduler.runUntilIdle();
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(reports[2], std::nullopt);
  desktop.removeKeyboard(pc);
  scheduler.runUntilIdle();
  EXPECT_EQ(reports.size(), 3u);
}

TEST_F(InputEngineTest, AnUnattributedReleaseFindsTheOnePressOfItsKey) {
  const auto unattributed = addSilentKeyboard();

  // The PC keyboard holds Home (start of line: Command+Left); the release comes unattributed.
  input.pressKey(pc, kHome);
  desktop.eventTaps().typeOnKeyboard(unattributed, kHome, false);
  const auto events = delivered();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].integerField(EventField::keyboardKeycode), kLeft);
  EXPECT_EQ(events[1].flags() & EventFlag::command, EventFlag::command);

  // Two keyboards hold it: the release matches neither and passes as it is.
  input.releaseKey(pc, kHome);
  desktop.eventTaps().clearDelivered();
  input.pressKey(pc, kHome);
  input.pressKey(builtIn, kHome);
  desktop.eventTaps().typeOnKeyboard(unattributed, kHome, false);
  EXPECT_EQ(delivered().back().integerField(EventField::keyboardKeycode), kHome);
}

TEST_F(InputEngineTest, APressRecordedUnattributedIsReleasedWhenTheReleaseIsAttributed) {
  // A keyboard known only by its reports: two keyboards reporting at one instant cannot be told
  // apart, so its press goes unattributed while its release, a moment later, does not.
  restartWithInputMonitoring();
  const auto reported = addSilentKeyboard();
  input.pressKey(builtIn, kLeftShift);
  input.pressKey(reported, kHome);  // same instant as the Shift report: unattributed
  scheduler.advance(milliseconds(30));
  input.releaseKey(reported, kHome);
  input.releaseKey(builtIn, kLeftShift);

  const auto got = received();
  EXPECT_TRUE(got.faults.empty()) << got.faults.at(0);
  EXPECT_TRUE(got.keysDown.empty());
  EXPECT_EQ(engine.heldKeyCount(), 0u);
}

TEST_F(InputEngineTest, ARepeatWithoutSenderBelongsToThePressMadeWithoutOne) {
  // Known only by its reports, which auto-repeats do not have: its repeat comes unattributed
  // while the PC keyboard, whose events always name it, holds the same key.
  restartWithInputMonitoring();
  const auto reported = addSilentKeyboard();
  for (const auto& step : std::vector<std::function<void()>>{
           [&] { input.pressKey(reported, kHome); }, [&] { input.pressKey(pc, kHome); },
           [&] { input.repeatKey(reported, kHome); }, [&] { input.releaseKey(reported, kHome); },
           [&] { input.releaseKey(pc, kHome); }}) {
    scheduler.advance(milliseconds(5));  // no two reports at one instant
    step();
  }

  const auto got = received();
  EXPECT_TRUE(got.faults.empty()) << got.faults.at(0);
  ASSERT_EQ(got.keyDowns.size(), 3u);
  EXPECT_EQ(got.keyDowns[2], (SimKeyStroke{kLeft, EventFlag::command, true, 0}));
  EXPECT_TRUE(got.keysDown.empty());
}

TEST_F(InputEngineTest, AnAutoRepeatIsNeverAttributedByAnotherKeyboardsReport) {
  // Repeats have no report of their own: one made while another keyboard reports names nothing.
  restartWithInputMonitoring();
  const auto reported = addSilentKeyboard();
  scheduler.advance(milliseconds(5));
  input.pressKey(reported, kHome);
  scheduler.advance(milliseconds(5));
  input.typeShortcut(pc, kA);
  input.repeatKey(reported, kHome);  // the same instant as the PC keyboard's reports
  scheduler.advance(milliseconds(5));
  input.releaseKey(reported, kHome);

  const auto got = received();
  EXPECT_TRUE(got.faults.empty()) << got.faults.at(0);
  EXPECT_EQ(got.keyDowns.back(), (SimKeyStroke{kLeft, EventFlag::command, true, 0}));
}

TEST_F(InputEngineTest, WithoutAReplacementAKeyPassesWholeAndARemappedReleaseIsRewrittenInPlace) {
  // The press cannot be replaced: Home passes, and so does its release.
  desktop.setEventCreationFails(true);
  input.pressKey(pc, kHome);
  desktop.setEventCreationFails(false);
  input.releaseKey(pc, kHome);
  // The press was replaced but its release cannot be: it goes out as the shortcut all the same.
  input.pressKey(pc, kHome);
  desktop.setEventCreationFails(true);
  input.releaseKey(pc, kHome);
  desktop.setEventCreationFails(false);

  std::vector<std::int64_t> codes;
  for (const auto& event : delivered())
    codes.push_back(event.integerField(EventField::keyboardKeycode));
  EXPECT_EQ(codes, (std::vector<std::int64_t>{kHome, kHome, kLeft, kLeft}));
  EXPECT_EQ(delivered().back().flags() & EventFlag::command, EventFlag::command);
  EXPECT_TRUE(received().faults.empty());
}

TEST_F(InputEngineTest, ATapTheSystemDisabledComesBackAndLetsGoOfNothingHalfway) {
  input.pressKey(pc, kHome);  // replaced by Command+Left
  input.pressKey(pc, kLeftCommand);
  input.pressKey(pc, kD);  // show desktop: swallowed
  disableTap();
  EXPECT_TRUE(engine.isTapEnabled());  // its own notification re-enabled it
  input.releaseKey(pc, kD);
  input.releaseKey(pc, kLeftCommand);
  disableTap(true);
  input.releaseKey(pc, kHome);

  const auto got = received();
  EXPECT_TRUE(got.faults.empty()) << got.faults.at(0);
  EXPECT_TRUE(got.keysDown.empty());
  EXPECT_EQ(engine.heldKeyCount(), 0u);
}

TEST_F(InputEngineTest, StartRecoversATapTheSystemDisabledWhoseNoticeHasNotArrived) {
  input.pressKey(pc, kHome);  // replaced by Command+Left
  ASSERT_TRUE(desktop.eventTaps().disableBySystem(sessionTapID(), false, false));
  EXPECT_FALSE(engine.isTapEnabled());

  engine.start();
  EXPECT_TRUE(engine.isTapEnabled());
  EXPECT_EQ(desktop.eventTaps().taps().size(), 2u);  // still one session tap
  input.releaseKey(pc, kHome);
  EXPECT_EQ(delivered().back().integerField(EventField::keyboardKeycode), kLeft);
  EXPECT_TRUE(received().faults.empty());
}

}  // namespace
}  // namespace tarnwick
