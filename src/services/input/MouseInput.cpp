/*
 * Rewrites the scroll events of a mouse wheel and turns presses of the extra mouse buttons into
 * keyboard shortcuts. Events enter through handle(): wheel() changes a scroll event in place or
 * replaces it with a zoom shortcut, while a bound button's down event is swallowed and kept as a
 * press in its slot. The matching up event empties the slot and sends the shortcut. A filled slot
 * means that the application never saw the button go down, so the drags and the up that follow are
 * swallowed too.
 */
#include "services/input/MouseInput.h"

#include <algorithm>
#include <cmath>

#include "platform/EventFlags.h"
#include "platform/ScrollEvents.h"

namespace tarnwick {

namespace {

constexpr std::uint16_t kEqualsKey = 24;
constexpr std::uint16_t kMinusKey = 27;

// The five scroll fields of one axis.
struct WheelAxis {
  std::uint32_t lineDelta;
  std::uint32_t fixedDelta;
  std::uint32_t pointDelta;
  std::uint32_t steps;
  std::uint32_t additional;

  // The axis's delta: fixed-point, else lines, else points.
  double delta(const Event& event) const {
    double value = event.doubleField(fixedDelta);
    if (value == 0) value = event.doubleField(lineDelta);
    if (value == 0) value = event.doubleField(pointDelta);
    return value;
  }

  // With lines given, the axis gets a fixed step; otherwise its own values are negated. An axis
  // with a delta of 0 is left alone, so that fixed steps don't set an idle axis moving. For 3
  // lines, 2 steps, a delta of -0.5 and reverse, the value is 3 * 2 * 1 = 6, and at 10 pixels a
  // line the point delta is 60.
  void update(Event& event, bool reverse, std::optional<std::int64_t> lines,
              EventSystem& events) const {
    if (!lines && !reverse) return;
    const double current = delta(event);
    if (current == 0) return;
    if (!lines) {
      // All four are read before the first write, so that no write can affect a value still to be
      // negated.
      const double line = event.doubleField(lineDelta);
      const double fixed = event.doubleField(fixedDelta);
      const double point = event.doubleField(pointDelta);
      const double extra = event.doubleField(additional);
      event.setIntegerField(lineDelta, static_cast<std::int64_t>(-line));
      event.setDoubleField(fixedDelta, -fixed);
      event.setIntegerField(pointDelta, static_cast<std::int64_t>(-point));
      event.setDoubleField(additional, -extra);
      return;
    }
    // Wheel steps gathered in one event multiply the lines. A count outside 1 to 32 is not used
    // and stands for one step: 0 and 40 both give 1.
    const double stepCount = std::abs(event.doubleField(steps));
    const std::int64_t multiplier = stepCount >= 1 && stepCount <= 32
                                        ? static_cast<std::int64_t>(std::round(stepCount))
                                        : 1;
    // Negative when exactly one of the two holds: a reversed positive delta or an unreversed
    // negative one.
    const std::int64_t sign = reverse != (current < 0) ? -1 : 1;
    const std::int64_t value = *lines * multiplier * sign;
    // Used when the event has no source or its pixels per line lie outside the accepted range.
    double pixels = 10;
    if (const auto source = events.sourceFrom(event);
        source && source->pixelsPerLine >= 0.01 && source->pixelsPerLine <= 1024) {
      pixels = source->pixelsPerLine;
    }
    event.setIntegerField(lineDelta, value);
    event.setDoubleField(fixedDelta, static_cast<double>(value));
    event.setIntegerField(
        pointDelta, static_cast<std::int64_t>(std::round(pixels * static_cast<double>(value))));
    // Written only where the event already carries a value; a field at 0 stays 0.
    if (event.doubleField(additional) != 0)
      event.setDoubleField(additional, static_cast<double>(value));
  }
};

constexpr WheelAxis kVertical{EventField::scrollDeltaAxis1, EventField::scrollFixedPtDeltaAxis1,
                              EventField::scrollPointDeltaAxis1, WheelField::verticalSteps,
                              WheelField::verticalAdditional};
constexpr WheelAxis kHorizontal{EventField::scrollDeltaAxis2, EventField::scrollFixedPtDeltaAxis2,
                                EventField::scrollPointDeltaAxis2,
                                WheelField::horizontalSteps, WheelField::horizontalAdditional};

// Compares the wanted direction with what the system has already done. An inverted event is
// reversed for classic and left for natural; one not inverted is the other way round.
bool reverses(WheelDirection direction, bool inverted) {
  switch (direction) {
    case WheelDirection::system: return false;
    case WheelDirection::classic: return inverted;
    case WheelDirection::natural: return !inverted;
  }
  return false;
}

}  // namespace

// Returns true to let the event through, changed or not, and false when a zoom shortcut took its
// place.
bool MouseInput::wheel(Event& event, const MouseOptions& options, EventSystem& events,
                       const ChordSender& send) {
  // Trackpads, gestures and momentum scroll as the system says.
  if (event.integerField(EventField::scrollIsContinuous) != 0 ||
      event.integerField(EventField::scrollPhase) != 0 ||
      event.integerField(EventField::scrollMomentumPhase) != 0) {
    return true;
  }
  // An unknown direction counts as not inverted.
  const bool inverted = events.isDirectionInvertedFromDevice(event).value_or(false);
  const double delta = kVertical.delta(event);

  const std::uint64_t flags = event.flags();
  // Command is not in this mask and is tested on its own below; other flags don't prevent the
  // zoom.
  const bool onlyControl = (flags & (EventFlag::shift | EventFlag::control | EventFlag::option)) ==
                           EventFlag::control;
  if (options.controlZoom && onlyControl && !(flags & EventFlag::command) && delta != 0) {
    // With natural scrolling the system reports the wheel turned up as a negative delta.
    const bool up = inverted ? delta < 0 : delta > 0;
    // If the shortcut can't be sent, the event goes on as ordinary scrolling and is not lost.
    if (send.send({up ? kEqualsKey : kMinusKey, Modifiers::command})) return false;
  }

  std::optional<std::int64_t> lines;
  // A setting of 0 becomes 1, as 0 lines would stop the wheel, and 40 becomes 12.
  if (options.fixedSteps) lines = std::clamp<std::int64_t>(options.lines, 1, 12);
  kVertical.update(event, reverses(options.vertical, inverted), lines, events);
  kHorizontal.update(event, reverses(options.horizontal, inverted), lines, events);
  return true;
}

// buttonDown() dereferences the result unchecked, so each button that slot() accepts needs its
// case here.
const MouseButtonBinding* MouseInput::bindingOf(const MouseOptions& options, std::int64_t button) {
  switch (button) {
    case 2: return &options.middle;
    case 3: return &options.fourth;
    case 4: return &options.fifth;
    default: return nullptr;
  }
}

// A null result means a button that is not handled at all; an empty slot means a handled one
// without a held press. The range is tested while the number is signed, so the index can't wrap.
std::optional<MouseInput::Press>* MouseInput::slot(std::int64_t button) {
  if (button < kFirstBound || button >= kFirstBound + static_cast<std::int64_t>(kBoundCount)) {
    return nullptr;
  }
  return &pressed_[static_cast<std::size_t>(button - kFirstBound)];
}

// Without options, scrolling and new presses pass, but drags and ups are still checked against the
// slots, since a press may have been swallowed while there were options.
MouseInput::Outcome MouseInput::handle(std::uint32_t type, Event& event,
                                       const MouseOptions* options,
                                       std::optional<std::int32_t> front, EventSystem& events,
                                       const ChordSender& send) {
  switch (type) {
    case EventType::scrollWheel:
      if (!options) return Outcome::pass;
      return wheel(event, *options, events, send) ? Outcome::pass : Outcome::swallow;
    case EventType::otherMouseDown: return buttonDown(event, options, front);
    case EventType::otherMouseUp: return buttonUp(event, options, front, send);
    case EventType::otherMouseDragged: {
      const auto* press = slot(event.integerField(EventField::mouseButtonNumber));
      return press && *press ? Outcome::swallow : Outcome::pass;
    }
    default: return Outcome::pass;
  }
}

MouseInput::Outcome MouseInput::buttonDown(Event& event, const MouseOptions* options,
                                           std::optional<std::int32_t> front) {
  const std::int64_t button = event.integerField(EventField::mouseButtonNumber);
  auto* press = slot(button);
  // Comes before the tests below, so that a press whose up event never arrived can't swallow the
  // drags and the up of a down that passes.
  if (press) press->reset();
  if (!options || !press) return Outcome::pass;
  const MouseButtonBinding& binding = *bindingOf(*options, button);
  // The slot stays empty, so the rest of this click passes as well.
  if (binding.action == MouseButtonAction::system) return Outcome::pass;
  *press = Press{binding, front, false};
  return Outcome::swallow;
}

MouseInput::Outcome MouseInput::buttonUp(Event& event, const MouseOptions* options,
                                         std::optional<std::int32_t> front,
                                         const ChordSender& send) {
  auto* slotted = slot(event.integerField(EventField::mouseButtonNumber));
  if (!slotted || !*slotted) return Outcome::pass;
  // Copied before the reset destroys it. The binding is the one from the time of the press, even
  // if the options changed while the button was held.
  const Press press = **slotted;
  slotted->reset();
  // Nothing is sent, but the up is still swallowed because its down was.
  if (!options || press.cancelled) return Outcome::swallow;
  // A press in one application released in another does nothing there.
  if (press.app != front) return Outcome::swallow;

  const Shortcut* custom = &press.binding.custom;
  Shortcut chord;
  switch (press.binding.action) {
    case MouseButtonAction::back: chord = {33, Modifiers::command}; break;
    case MouseButtonAction::forward: chord = {30, Modifiers::command}; break;
    case MouseButtonAction::newTab: chord = {17, Modifiers::command}; break;
    case MouseButtonAction::closeTab: chord = {13, Modifiers::command}; break;
    case MouseButtonAction::custom: chord = *custom; break;
    case MouseButtonAction::ignore:
    case MouseButtonAction::system: return Outcome::swallow;
  }
  // The result doesn't matter here: unlike a wheel event, the up can't be passed on if sending
  // fails.
  send.send(chord);
  return Outcome::swallow;
}

// Marks the presses and keeps them in their slots; emptying the slots would let through an up
// event without its down.
void MouseInput::cancelPresses() {
  for (auto& press : pressed_) {
    if (press) press->cancelled = true;
  }
}

// Cancelled presses count too, until their button goes up or down again.
std::size_t MouseInput::pressedCount() const {
  return static_cast<std::size_t>(
      std::count_if(pressed_.begin(), pressed_.end(), [](const auto& p) { return p.has_value(); }));
}

}  // namespace tarnwick
