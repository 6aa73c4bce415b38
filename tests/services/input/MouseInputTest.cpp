/*
 * Feeds hand-made wheel and button events through the mouse handling on a simulated desktop and
 * checks the event as changed in place, the verdict returned and the key events that reach a
 * recording proxy. Wheel handling is called without a MouseInput object, so those tests vary
 * options, flags and the scrolling setting one event at a time. Button handling remembers a press
 * until its release, so those tests send the press first and expect the shortcut only at the
 * release. The fixture's helpers share its options, desktop and proxy.
 */
#include "services/input/MouseInput.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/EventFlags.h"
#include "platform/runtime/ManualScheduler.h"
#include "platform/sim/SimDesktop.h"
#include "services/input/OwnEventMarker.h"

namespace tarnwick {
namespace {

// What a chord sender posted through the tap.
class RecordingProxy final : public EventTapProxy {
 public:
  void postEvent(const Event& event) override { posted.push_back(event); }
  // Kept in posting order, so a chord's key down stands before its key up.
  std::vector<Event> posted;
};

// A wheel event as a mouse makes it: `lines` on the vertical axis in `steps` notches, the four
// vertical deltas filled in, the additional delta only when asked for.
Event wheelEvent(std::int64_t lines, std::int64_t steps = 1, bool additional = true,
                 std::uint64_t flags = 0) {
  Event event(EventType::scrollWheel);
  event.setFlags(flags);
  event.setIntegerField(EventField::scrollDeltaAxis1, lines);
  event.setDoubleField(EventField::scrollFixedPtDeltaAxis1, static_cast<double>(lines));
  // Ten points to a line, so the expected point deltas in the tests are ten times the line count:
  // 2 lines give 20 points.
  event.setIntegerField(EventField::scrollPointDeltaAxis1, lines * 10);
  event.setIntegerField(178, steps);
  if (additional) event.setDoubleField(176, static_cast<double>(lines));
  return event;
}

// The four vertical deltas of one event as a single value, so one comparison covers all of them
// and a delta that was left behind shows up beside the three that changed.
struct Deltas {
  std::int64_t lines;
  double fixed;
  std::int64_t points;
  double additional;
  // Compares the doubles exactly, which works because the tests use small whole numbers that a
  // double holds without rounding.
  friend bool operator==(const Deltas&, const Deltas&) = default;
};

// GoogleTest finds this operator through the namespace of Deltas and prints a failed comparison
// with it; without it the message would show raw bytes.
std::ostream& operator<<(std::ostream& out, const Deltas& d) {
  return out << "{" << d.lines << ", " << d.fixed << ", " << d.points << ", " << d.additional
             << "}";
}

// Reads back the same fields that wheelEvent fills. An event that never got field 176 is expected
// to read as 0 there.
Deltas vertical(const Event& event) {
  return {event.integerField(EventField::scrollDeltaAxis1),
          event.doubleField(EventField::scrollFixedPtDeltaAxis1),
          event.integerField(EventField::scrollPointDeltaAxis1), event.doubleField(176)};
}

// The type tells press, drag and release apart, while the button number is what the handling
// matches against the options and its record of presses.
Event buttonEvent(std::uint32_t type, std::int64_t button) {
  Event event(type);
  event.setIntegerField(EventField::mouseButtonNumber, button);
  return event;
}

// Holds one MouseInput for the whole test, since a press made by one call of button() must still
// be known to the next.
class MouseInputTest : public ::testing::Test {
 protected:
  // A neutral start in which the wheel is neither reversed nor stepped, so each test switches on
  // only the behaviour it is about.
  MouseInputTest() {
    options.enabled = true;
    options.vertical = WheelDirection::system;
    options.fixedSteps = false;
  }

  // The wheel handling of one event; the posted chords land in `proxy`.
  bool wheel(Event& event) {
    // Gives true when the event goes on, perhaps changed in place, and false when a shortcut was
    // sent in its place.
    return MouseInput::wheel(event, options, desktop.events(),
                             ChordSender(desktop.events(), &proxy));
  }
  // Builds a fresh event for each call, so a press and its release are tied together only by the
  // button number and the record in `mouse`. `front` is the application in front at that moment,
  // or none if unknown; without options the handler gets a null pointer.
  MouseInput::Outcome button(std::uint32_t type, std::int64_t number,
                             std::optional<std::int32_t> front, bool withOptions = true) {
    Event event = buttonEvent(type, number);
    return mouse.handle(type, event, withOptions ? &options : nullptr, front, desktop.events(),
                        ChordSender(desktop.events(), &proxy));
  }
  // A chord shows up as its key code twice, once for the key down and once for the key up.
  std::vector<std::uint16_t> postedKeys() const {
    std::vector<std::uint16_t> keys;
    for (const auto& event : proxy.posted) {
      keys.push_back(static_cast<std::uint16_t>(event.integerField(EventField::keyboardKeycode)));
    }
    return keys;
  }

  // Declared before the desktop because the desktop is built on it; members are made in this order
  // and destroyed in reverse.
  ManualScheduler scheduler;
  SimDesktop desktop{scheduler};
  RecordingProxy proxy;
  MouseOptions options;
  MouseInput mouse;
};

// Each of the three fields is set alone, so any one of them must be enough to mark an event as not
// coming from a plain wheel.
TEST_F(MouseInputTest, TrackpadsGesturesAndMomentumNeverChange) {
  options.vertical = WheelDirection::classic;
  options.fixedSteps = true;
  options.controlZoom = true;
  for (std::uint32_t field :
       {EventField::scrollIsContinuous, EventField::scrollPhase, EventField::scrollMomentumPhase}) {
    // With control held and the zoom switched on, an event mistaken for a wheel would be swallowed
    // and leave a chord in the proxy.
    Event event = wheelEvent(2, 1, true, EventFlag::control);
    event.setIntegerField(field, 1);
    // Copied after the marking field is set, so the comparison finds only what the handling itself
    // changed.
    const Event before = event;
    EXPECT_TRUE(wheel(event));
    EXPECT_EQ(event, before) << "field " << field;
  }
  EXPECT_TRUE(proxy.posted.empty());
}

// The system choice leaves the event alone. The other two compare the wanted direction with the
// system setting and negate only on a mismatch: classic with natural scrolling on turns 2 lines
// and 20 points into -2 and -20, while natural with it on changes nothing.
TEST_F(MouseInputTest, DirectionPerAxisReversesAllFourDeltasOnlyWhenTheSystemScrollsTheOtherWay) {
  struct Case {
    WheelDirection direction;
    bool natural;
    bool reversed;
  };
  const Case cases[] = {
      {WheelDirection::system, true, false},  {WheelDirection::system, false, false},
      {WheelDirection::classic, true, true},  {WheelDirection::classic, false, false},
      {WheelDirection::natural, true, false}, {WheelDirection::natural, false, true},
  };
  for (const Case& c : cases) {
    desktop.setNaturalScrolling(c.natural);
    options.vertical = c.direction;
    options.horizontal = c.direction;
    Event event = wheelEvent(2);
    // The horizontal deltas start with the opposite sign, so each axis has to be negated from its
    // own value: -10 points become 10 when reversed.
    event.setIntegerField(EventField::scrollDeltaAxis2, -1);
    event.setDoubleField(EventField::scrollFixedPtDeltaAxis2, -1);
    event.setIntegerField(EventField::scrollPointDeltaAxis2, -10);
    ASSERT_TRUE(wheel(event));
    const std::int64_t sign = c.reversed ? -1 : 1;
    EXPECT_EQ(vertical(event), (Deltas{2 * sign, 2.0 * sign, 20 * sign, 2.0 * sign}))
        << rawValue(c.direction) << " natural " << c.natural;
    EXPECT_EQ(event.integerField(EventField::scrollPointDeltaAxis2), -10 * sign);
  }
}

// The result is the option's lines, held between 1 and 12, times the notches; the event's own
// delta gives only the sign. With 3 lines, a delta of 5 and 3 notches the event ends at 3 * 3 = 9
// lines and 90 points, not at 15.
TEST_F(MouseInputTest, FixedStepsScrollLinesTimesNotchesInTheWheelsDirection) {
  struct Case {
    std::int64_t lines;  // the option
    std::int64_t delta;  // lines the event carries
    std::int64_t steps;  // notches it reports
    bool additional;     // whether it carries the additional delta
    WheelDirection direction;
    Deltas expected;
  };
  // Needed by the last case: classic differs from the system only while natural scrolling is on,
  // so 2 lines come out as -2. The other cases follow the system and keep their sign.
  desktop.setNaturalScrolling(true);
  const Case cases[] = {
      {3, 1, 1, true, WheelDirection::system, {3, 3, 30, 3}},
      {0, 1, 1, true, WheelDirection::system, {1, 1, 10, 1}},            // at least one line
      {20, -1, 1, true, WheelDirection::system, {-12, -12, -120, -12}},  // at most twelve
      {3, 5, 3, true, WheelDirection::system, {9, 9, 90, 9}},            // a fast spin of 3 notches
      {3, 1, -3, true, WheelDirection::system, {9, 9, 90, 9}},  // the count's sign is no direction
      {3, 1, 40, true, WheelDirection::system, {3, 3, 30, 3}},  // above 32 counts as one
      {3, 1, 1, false, WheelDirection::system, {3, 3, 30, 0}},  // no additional delta: none made
      {2, 1, 1, true, WheelDirection::classic, {-2, -2, -20, -2}},  // reversed with natural on
  };
  for (const Case& c : cases) {
    options.fixedSteps = true;
    options.lines = c.lines;
    options.vertical = c.direction;
    Event event = wheelEvent(c.delta, c.steps, c.additional);
    ASSERT_TRUE(wheel(event));
    EXPECT_EQ(vertical(event), c.expected)
        << c.lines << " lines, delta " << c.delta << ", steps " << c.steps;
  }
}

// The zoom follows the physical turn of the wheel, so the delta's sign is read together with the
// scrolling setting: -1 with natural scrolling on is the same turn as 1 with it off, and both send
// key 24.
TEST_F(MouseInputTest, ControlWheelZoomsInWhenTurnedUpAndOutWhenTurnedDownWhateverTheScrolling) {
  options.controlZoom = true;
  // The wheel turned up reports a positive delta, or a negative one with natural scrolling on.
  struct Case {
    bool natural;
    std::int64_t delta;
    std::uint16_t key;
  };
  for (const Case c :
       {Case{false, 1, 24}, Case{false, -1, 27}, Case{true, -1, 24}, Case{true, 1, 27}}) {
    desktop.setNaturalScrolling(c.natural);
    // The key list is compared as a whole, so chords of the case before must not remain.
    proxy.posted.clear();
    // The extra low bit must neither count as a second modifier, which would prevent the zoom, nor
    // reach the posted events, whose flags are compared with command alone.
    Event event = wheelEvent(c.delta, 1, true, EventFlag::control | 0x1);
    EXPECT_FALSE(wheel(event)) << "natural " << c.natural << " delta " << c.delta;
    EXPECT_EQ(postedKeys(), (std::vector<std::uint16_t>{c.key, c.key}));
    for (const auto& posted : proxy.posted) {
      EXPECT_EQ(posted.flags(), EventFlag::command);
      EXPECT_EQ(posted.integerField(EventField::sourceUserData), kOwnEventMarker);
    }
    EXPECT_EQ(proxy.posted[0].type(), EventType::keyDown);
    EXPECT_EQ(proxy.posted[1].type(), EventType::keyUp);
  }
}

// Fixed steps of 3 lines make the fallback visible: an event that is scrolled and not zoomed
// leaves with its single line turned into 3.
TEST_F(MouseInputTest, OnlyControlAloneZoomsAndAFailedChordScrollsInstead) {
  options.controlZoom = true;
  options.fixedSteps = true;
  options.lines = 3;
  for (std::uint64_t flags :
       {EventFlag::control | EventFlag::shift, EventFlag::control | EventFlag::command,
        EventFlag::control | EventFlag::option, std::uint64_t{0}}) {
    Event event = wheelEvent(1, 1, true, flags);
    EXPECT_TRUE(wheel(event));
    EXPECT_EQ(event.integerField(EventField::scrollDeltaAxis1), 3);
  }
  options.controlZoom = false;
  Event off = wheelEvent(1, 1, true, EventFlag::control);
  EXPECT_TRUE(wheel(off));
  EXPECT_TRUE(proxy.posted.empty());

  // When the key events cannot be created, the turn is not lost: the event goes on and still gets
  // its fixed steps.
  options.controlZoom = true;
  desktop.setEventCreationFails(true);
  Event failing = wheelEvent(1, 1, true, EventFlag::control);
  EXPECT_TRUE(wheel(failing));
  EXPECT_EQ(failing.integerField(EventField::scrollDeltaAxis1), 3);
  EXPECT_TRUE(proxy.posted.empty());
}

// The press only leaves a record and the shortcut waits for the release, so nothing may be posted
// while the button is down.
TEST_F(MouseInputTest, ABoundButtonSendsItsShortcutOnceOnReleaseAndSwallowsItsDrags) {
  options.middle = {MouseButtonAction::back};
  EXPECT_EQ(button(EventType::otherMouseDown, 2, 7), MouseInput::Outcome::swallow);
  EXPECT_EQ(mouse.pressedCount(), 1u);
  EXPECT_EQ(button(EventType::otherMouseDragged, 2, 7), MouseInput::Outcome::swallow);
  // Button 3 was never pressed, so its drag has no record and belongs to the application, even
  // while button 2 is held.
  EXPECT_EQ(button(EventType::otherMouseDragged, 3, 7), MouseInput::Outcome::pass);
  EXPECT_TRUE(proxy.posted.empty());
  EXPECT_EQ(button(EventType::otherMouseUp, 2, 7), MouseInput::Outcome::swallow);
  EXPECT_EQ(postedKeys(), (std::vector<std::uint16_t>{33, 33}));
  EXPECT_EQ(proxy.posted[0].flags(), EventFlag::command);
  EXPECT_EQ(mouse.pressedCount(), 0u);
  // Its record is gone: a second release passes as an ordinary release.
  EXPECT_EQ(button(EventType::otherMouseUp, 2, 7), MouseInput::Outcome::pass);
}

// Each action is tried on button 4, which the `fifth` option governs. The press and the release
// both name no front application, and that counts as the same one.
TEST_F(MouseInputTest, EachActionSendsItsShortcut) {
  struct Case {
    MouseButtonAction action;
    std::vector<std::uint16_t> keys;
  };
  const Case cases[] = {
      {MouseButtonAction::back, {33, 33}},   {MouseButtonAction::forward, {30, 30}},
      {MouseButtonAction::newTab, {17, 17}}, {MouseButtonAction::closeTab, {13, 13}},
      {MouseButtonAction::custom, {14, 14}}, {MouseButtonAction::ignore, {}},
  };
  for (const Case& c : cases) {
    proxy.posted.clear();
    // The custom shortcut is filled in for every case, so a built-in action that wrongly used it
    // would send key 14 instead of its own.
    options.fifth = {c.action, {14, {Modifiers::shift, Modifiers::option}}};
    EXPECT_EQ(button(EventType::otherMouseDown, 4, std::nullopt), MouseInput::Outcome::swallow);
    EXPECT_EQ(button(EventType::otherMouseUp, 4, std::nullopt), MouseInput::Outcome::swallow);
    EXPECT_EQ(postedKeys(), c.keys) << rawValue(c.action);
  }
  // Holds because `ignore` comes last in the table: its click is swallowed and leaves the cleared
  // proxy empty.
  EXPECT_EQ(proxy.posted.size(), 0u);
  options.fifth = {MouseButtonAction::custom, {14, {Modifiers::shift, Modifiers::option}}};
  button(EventType::otherMouseDown, 4, std::nullopt);
  button(EventType::otherMouseUp, 4, std::nullopt);
  EXPECT_EQ(proxy.posted.at(0).flags(), EventFlag::shift | EventFlag::option);
}

// A swallowed press must have its release swallowed too, even if nothing can be sent any more;
// otherwise the application would see a release without a press.
TEST_F(MouseInputTest, PressesThatCannotActAreSwallowedWithoutEffectOrPassUntouched) {
  options.fourth = {MouseButtonAction::back};
  options.middle = {MouseButtonAction::system};

  // Released after switching applications: the click is lost, nothing is sent.
  button(EventType::otherMouseDown, 3, 7);
  EXPECT_EQ(button(EventType::otherMouseUp, 3, 8), MouseInput::Outcome::swallow);
  // An unknown front application does not match a known one, so none at the press and 7 at the
  // release count as a switch.
  button(EventType::otherMouseDown, 3, std::nullopt);
  EXPECT_EQ(button(EventType::otherMouseUp, 3, 7), MouseInput::Outcome::swallow);
  // Cancelled while held (the configuration was paused), or options gone at the release.
  button(EventType::otherMouseDown, 3, 7);
  // Cancelling takes away the effect of the press but not its record, which is why the release
  // after it is swallowed instead of passed.
  mouse.cancelPresses();
  EXPECT_EQ(button(EventType::otherMouseUp, 3, 7), MouseInput::Outcome::swallow);
  button(EventType::otherMouseDown, 3, 7);
  EXPECT_EQ(button(EventType::otherMouseUp, 3, 7, false), MouseInput::Outcome::swallow);
  EXPECT_TRUE(proxy.posted.empty());

  // The system's own button, unknown buttons and presses without options pass.
  EXPECT_EQ(button(EventType::otherMouseDown, 2, 7), MouseInput::Outcome::pass);
  EXPECT_EQ(button(EventType::otherMouseDown, 5, 7), MouseInput::Outcome::pass);
  EXPECT_EQ(button(EventType::otherMouseDown, 3, 7, false), MouseInput::Outcome::pass);
  // Presses that passed leave no record, and the swallowed releases above removed theirs.
  EXPECT_EQ(mouse.pressedCount(), 0u);

  // A chord that cannot be made: the release is still swallowed, and nothing is posted.
  button(EventType::otherMouseDown, 3, 7);
  desktop.setEventCreationFails(true);
  EXPECT_EQ(button(EventType::otherMouseUp, 3, 7), MouseInput::Outcome::swallow);
  EXPECT_TRUE(proxy.posted.empty());
}

// A sender without a proxy has nowhere to post, so it reports failure even though the desktop
// could create the events.
TEST(ChordSenderTest, NothingIsSentWithoutAProxy) {
  ManualScheduler scheduler;
  SimDesktop desktop(scheduler);
  EXPECT_FALSE(ChordSender(desktop.events(), nullptr).send({33, Modifiers::command}));
  RecordingProxy proxy;
  EXPECT_TRUE(ChordSender(desktop.events(), &proxy).send({123, Modifiers::option}));
  // Stops the test here if an event is missing, because the next line indexes into the list.
  ASSERT_EQ(proxy.posted.size(), 2u);
  EXPECT_EQ(proxy.posted[0].flags(), 0xA80000u);  // arrows carry numeric pad and secondary function
}

}  // namespace
}  // namespace tarnwick
