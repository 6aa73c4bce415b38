/*
 * Builds a scroll-wheel event from a device's deltas, filling the line, fixed-point and point
 * fields of both axes so that they agree with each other. A continuous device is converted from
 * points to lines, a wheel from lines to points; `scrollEvent` applies the direction once, before
 * either helper runs.
 */
#include "platform/ScrollEvents.h"

#include <cmath>

namespace tarnwick {

namespace {

void setPointAxis(Event& event, double points, std::uint32_t lines, std::uint32_t fixed,
                  std::uint32_t pointField) {
  // The whole-line field is rounded and the fixed one keeps the fraction: 24 points give 2 lines
  // and 2.4, and 4 points give 0 lines and 0.4.
  event.setIntegerField(lines, std::lround(points / kPointsPerScrollLine));
  event.setDoubleField(fixed, points / kPointsPerScrollLine);
  event.setIntegerField(pointField, std::llround(points));
}

void setLineAxis(Event& event, std::int64_t lines, std::int64_t steps, std::uint32_t lineField,
                 std::uint32_t fixed, std::uint32_t pointField, std::uint32_t stepField,
                 std::uint32_t additional) {
  event.setIntegerField(lineField, lines);
  event.setDoubleField(fixed, static_cast<double>(lines));
  event.setIntegerField(pointField, std::llround(static_cast<double>(lines) * kPointsPerScrollLine));
  // The step count takes its sign from the lines, so -3 lines with 1 step give -1; an axis that
  // did not move gets 0.
  event.setIntegerField(stepField, lines == 0 ? 0 : (lines < 0 ? -steps : steps));
  event.setDoubleField(additional, static_cast<double>(lines));
}

}  // namespace

Event scrollEvent(const DeviceScroll& scroll, bool natural) {
  Event event(EventType::scrollWheel);
  const double sign = natural ? -1 : 1;
  const double vertical = sign * scroll.vertical;
  const double horizontal = sign * scroll.horizontal;
  if (scroll.continuous) {
    setPointAxis(event, vertical, EventField::scrollDeltaAxis1,
                 EventField::scrollFixedPtDeltaAxis1, EventField::scrollPointDeltaAxis1);
    setPointAxis(event, horizontal, EventField::scrollDeltaAxis2,
                 EventField::scrollFixedPtDeltaAxis2, EventField::scrollPointDeltaAxis2);
    event.setIntegerField(EventField::scrollIsContinuous, 1);
    // A glide reports only its momentum phase, so the gesture phase is forced to 0 while one is
    // set.
    event.setIntegerField(EventField::scrollPhase, scroll.momentumPhase ? 0 : scroll.phase);
    event.setIntegerField(EventField::scrollMomentumPhase, scroll.momentumPhase);
    return event;
  }
  setLineAxis(event, std::llround(vertical), scroll.steps, EventField::scrollDeltaAxis1,
              EventField::scrollFixedPtDeltaAxis1, EventField::scrollPointDeltaAxis1,
              WheelField::verticalSteps, WheelField::verticalAdditional);
  setLineAxis(event, std::llround(horizontal), scroll.steps, EventField::scrollDeltaAxis2,
              EventField::scrollFixedPtDeltaAxis2, EventField::scrollPointDeltaAxis2,
              WheelField::horizontalSteps, WheelField::horizontalAdditional);
  event.setIntegerField(EventField::scrollIsContinuous, 0);
  return event;
}

}  // namespace tarnwick
