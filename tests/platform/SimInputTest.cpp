/*
 * Plays hand movements on simulated keyboards, a wheel, a trackpad and mouse buttons, then checks
 * the raw events and what an application makes of them. The input object remembers which keys and
 * buttons are held and refuses a press or release that does not fit; accepted ones become events
 * for the application in front at that moment. The delivered call returns those events, while
 * received sums them up as typed text, shortcuts, clicks, scrolls, keys still down and faults, for
 * one process or, given none, for the whole session.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/EventFlags.h"
#include "platform/runtime/ManualScheduler.h"
#include "platform/sim/SimDesktop.h"
#include "support/KeyCodes.h"

namespace tarnwick {
namespace {

using namespace test_support::keys;
constexpr std::int32_t kEditor = 42, kMail = 43;

// Two applications in front in turn, two keyboards, no taps: what the hands make is what the
// applications get.
class SimInputTest : public ::testing::Test {
 protected:
  SimInputTest() {
    desktop.addApplication(
        {.pid = kEditor, .bundleIdentifier = "com.example.Editor", .name = "Editor"});
    desktop.addApplication({.pid = kMail, .bundleIdentifier = "com.example.Mail", .name = "Mail"});
    desktop.setFrontApplication(kEditor);
    SimKeyboard usb;
    usb.name = "PC Keyboard";
    external = desktop.addKeyboard(usb);
    SimKeyboard internal;
    internal.name = "Built-in";
    internal.transport = SimTransport::builtIn;
    builtIn = desktop.addKeyboard(internal);
  }

  SimReceivedInput editor() { return desktop.eventTaps().received(kEditor); }

  ManualScheduler scheduler;
  SimDesktop desktop{scheduler};
  SimInput& input = desktop.input();
  std::uint64_t external = 0;
  std::uint64_t builtIn = 0;
};

TEST_F(SimInputTest, ModifiersHeldOnOneKeyboardShowOnTheEventsOfAll) {
  ASSERT_TRUE(input.pressKey(builtIn, kLeftShift));
  EXPECT_EQ(input.modifierFlags(), EventFlag::shift | 0x2);
  // Shift is held on the other keyboard, yet this key comes out as a capital A. The Command-C that
  // follows adds a shortcut and no text.
  input.typeShortcut(external, kA);
  input.releaseKey(builtIn, kLeftShift);
  input.typeShortcut(external, kC, {kLeftCommand});

  const auto got = editor();
  EXPECT_EQ(got.typed, "A");
  ASSERT_EQ(got.shortcuts().size(), 1u);
  EXPECT_EQ(got.shortcuts()[0], (SimKeyStroke{kC, EventFlag::command, false, 0}));
  EXPECT_TRUE(got.keysDown.empty());
  EXPECT_EQ(got.modifierFlags, 0u);
  EXPECT_TRUE(got.faults.empty());

  const auto events = desktop.eventTaps().delivered(kEditor);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events[0].type(), EventType::flagsChanged);
  EXPECT_EQ(events[0].integerField(EventField::senderID), static_cast<std::int64_t>(builtIn + 2));
}

TEST_F(SimInputTest, KeysAreHeldOncePerKeyboardAndRepeatOnlyWhileHeld) {
  EXPECT_TRUE(input.pressKey(external, kA));
  EXPECT_FALSE(input.pressKey(external, kA));
  EXPECT_TRUE(input.pressKey(builtIn, kA));  // the same key on another keyboard
  EXPECT_TRUE(input.repeatKey(external, kA));
  EXPECT_FALSE(input.repeatKey(external, kC));
  EXPECT_FALSE(input.repeatKey(builtIn, kLeftShift));
  EXPECT_FALSE(input.pressKey(external + 1, kA));  // not a keyboard's device entry
  EXPECT_TRUE(input.releaseKey(external, kA));
  EXPECT_FALSE(input.releaseKey(external, kA));

  const auto events = desktop.eventTaps().delivered(kEditor);
  // Four calls were accepted: the press on each keyboard, the repeat and the release, which puts
  // the repeat at index 2. The refused calls deliver nothing.
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[2].integerField(EventField::keyboardAutorepeat), 1);
  // The application sees one key pressed on two keyboards: down until both let go.
  EXPECT_EQ(editor().typed, "aaa");
  EXPECT_EQ(editor().keysDown, (std::multiset<std::uint16_t>{kA}));
  EXPECT_TRUE(editor().faults.empty());
}

TEST_F(SimInputTest, ApplicationsNoteStreamFaultsAndTheSessionSeesThemAllTogether) {
  input.pressKey(external, kA);
  desktop.setFrontApplication(kMail);
  input.releaseKey(external, kA);  // the release goes to the new front application
  // Goes around input, which refuses to release a key it does not hold, to deliver a key up that
  // has no key down.
  desktop.eventTaps().typeOnKeyboard(external, kC, false);

  EXPECT_EQ(editor().keysDown, (std::multiset<std::uint16_t>{kA}));
  EXPECT_EQ(
      desktop.eventTaps().received(kMail).faults,
      (std::vector<std::string>{"key up 0 without its key down", "key up 8 without its key down"}));
  // Over the whole session the press that went to the Editor and the release that went to Mail
  // pair up, so key 0 is neither down nor a fault; only key 8 is left over.
  const auto session = desktop.eventTaps().received(std::nullopt);
  EXPECT_TRUE(session.keysDown.empty());
  EXPECT_EQ(session.faults, (std::vector<std::string>{"key up 8 without its key down"}));

  desktop.eventTaps().clearDelivered();
  EXPECT_TRUE(desktop.eventTaps().received(std::nullopt).faults.empty());
}

TEST_F(SimInputTest, UnpluggingAKeyboardReleasesItsKeysFirst) {
  input.pressKey(external, kLeftControl);
  input.pressKey(external, kC);
  input.pressKey(builtIn, kLeftShift);
  ASSERT_TRUE(desktop.removeKeyboard(external));

  const auto events = desktop.eventTaps().delivered(kEditor);
  // Three events come from the presses and two from the removal, which lets go of C before
  // Control. Nothing is released for the built-in keyboard.
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events[3].type(), EventType::keyUp);
  EXPECT_EQ(events[4].integerField(EventField::keyboardKeycode), kLeftControl);
  EXPECT_EQ(events[4].flags(), EventFlag::shift | 0x2);  // the built-in keyboard still holds Shift
  EXPECT_EQ(editor().keysDown, (std::multiset<std::uint16_t>{kLeftShift}));
  EXPECT_TRUE(input.keysHeld(external).empty());
}

TEST_F(SimInputTest, WheelDeltasFollowNaturalScrollingAndTrackpadsScrollContinuously) {
  struct Case {
    bool natural;
    std::int64_t lines;
    std::int64_t delivered;
  };
  for (const Case c : {Case{false, 1, 1}, Case{true, 1, -1}, Case{true, -2, 2}}) {
    desktop.eventTaps().clearDelivered();
    desktop.setNaturalScrolling(c.natural);
    input.scrollWheel(c.lines, 0, 1);
    const auto got = editor();
    ASSERT_EQ(got.scrolls.size(), 1u);
    // Natural scrolling turns the sign, and a line counts as ten points: -2 lines from the wheel
    // arrive as 2 lines and 20 points.
    EXPECT_EQ(got.scrolls[0], (SimScroll{c.delivered, 0, c.delivered * 10, 0, false}));
    const Event event = desktop.eventTaps().delivered(kEditor).at(0);
    EXPECT_EQ(event.integerField(178), c.delivered < 0 ? -1 : 1);
    EXPECT_EQ(desktop.events().isDirectionInvertedFromDevice(event), c.natural);
  }
  // The result is then empty and not false, so a caller can tell an unknown direction from one
  // that is not inverted.
  desktop.setEventCreationFails(true);
  EXPECT_EQ(desktop.events().isDirectionInvertedFromDevice(Event(EventType::scrollWheel)),
            std::nullopt);
  desktop.setEventCreationFails(false);

  desktop.eventTaps().clearDelivered();
  desktop.setNaturalScrolling(false);
  input.scrollTrackpad(25, -5);
  const Event swipe = desktop.eventTaps().delivered(kEditor).at(0);
  EXPECT_EQ(swipe.integerField(EventField::scrollIsContinuous), 1);
  EXPECT_EQ(swipe.integerField(EventField::scrollPhase), 2);
  // Points become lines at ten to one, with halves rounded away from zero: 25 points are 2.5 and
  // give 3, -5 are -0.5 and give -1. Cutting off the fraction would give 2 and 0.
  EXPECT_EQ(editor().scrolls.at(0), (SimScroll{3, -1, 25, -5, true}));
}

TEST_F(SimInputTest, ButtonsClickAndDragAtThePointerWithTheModifiersHeld) {
  desktop.setPointer({100, 200});
  input.pressKey(builtIn, kLeftCommand);
  ASSERT_TRUE(input.pressButton(3));
  EXPECT_FALSE(input.pressButton(3));
  input.moveTo({110, 210});
  EXPECT_TRUE(input.releaseButton(3));
  EXPECT_FALSE(input.releaseButton(3));
  input.releaseKey(builtIn, kLeftCommand);
  input.click(0);

  std::vector<std::uint32_t> types;
  // A move with a button held arrives as a drag, while setPointer moved the pointer without any
  // event, so the list starts with the Command key.
  for (const auto& event : desktop.eventTaps().delivered(kEditor)) types.push_back(event.type());
  EXPECT_EQ(types, (std::vector<std::uint32_t>{EventType::flagsChanged, EventType::otherMouseDown,
                                               EventType::otherMouseDragged,
                                               EventType::otherMouseUp, EventType::flagsChanged,
                                               EventType::leftMouseDown, EventType::leftMouseUp}));
  const auto got = editor();
  // A click is noted with the place and modifiers of the button going down: the first keeps {100,
  // 200} although the button was let go at {110, 210}.
  EXPECT_EQ(got.clicks,
            (std::vector<SimClick>{{3, {100, 200}, EventFlag::command}, {0, {110, 210}, 0}}));
  EXPECT_TRUE(got.buttonsDown.empty());
  EXPECT_TRUE(got.faults.empty());
}

// A session types without end: the applications keep their newest key downs only, so a
// shortcut typed long ago falls out while the text typed stays whole.
TEST_F(SimInputTest, ApplicationsKeepOnlyTheirNewestKeyDowns) {
  constexpr std::size_t kept = SimReceivedInput::kKeyDownsKept;
  input.typeShortcut(external, kC, {kLeftCommand});
  for (std::size_t i = 0; i < kept; ++i) input.typeShortcut(external, kA);
  input.typeShortcut(external, kV, {kLeftCommand});

  // Everything was typed into the Editor, so the session as a whole must show the same and keep to
  // the same limit.
  for (const std::optional<std::int32_t> pid : {std::optional(kEditor), std::optional<std::int32_t>()}) {
    const SimReceivedInput got = desktop.eventTaps().received(pid);
    // If the limit were 3, the key downs C a a a V would leave a a V. The C is gone and so is the
    // oldest a, but typed still holds all three.
    ASSERT_EQ(got.keyDowns.size(), kept);
    EXPECT_EQ(got.keyDowns.front(), (SimKeyStroke{kA, 0, false, 0}));
    EXPECT_EQ(got.keyDowns.back(), (SimKeyStroke{kV, EventFlag::command, false, 0}));
    EXPECT_EQ(got.shortcuts(), (std::vector<SimKeyStroke>{{kV, EventFlag::command, false, 0}}));
    EXPECT_EQ(got.typed, std::string(kept, 'a'));
  }
}

}  // namespace
}  // namespace tarnwick
