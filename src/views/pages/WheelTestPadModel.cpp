#include "views/pages/WheelTestPadModel.h"

#include <cstdio>

namespace tarnwick {

WheelDeltas receivedDeltas(const Event& event) {
  if (event.integerField(EventField::scrollIsContinuous) != 0) {
    return {event.doubleField(EventField::scrollPointDeltaAxis1),
            event.doubleField(EventField::scrollPointDeltaAxis2), true};
  }
  // A wheel's fine delta, which keeps fractions of a line, and its line count when it has none.
  const auto lines = [&](std::uint32_t fixed, std::uint32_t whole) {
    const double value = event.doubleField(fixed);
    return value != 0 ? value : event.doubleField(whole);
  };
  return {lines(EventField::scrollFixedPtDeltaAxis1, EventField::scrollDeltaAxis1),
          lines(EventField::scrollFixedPtDeltaAxis2, EventField::scrollDeltaAxis2), false};
}

std::string wheelReadout(const WheelDeltas& deltas) {
  // Adding zero turns a negative zero into +0.0, which is how a zero delta reads.
  char text[96];
  std::snprintf(text, sizeof text, "Y %+.1f   X %+.1f %s", deltas.vertical + 0.0,
                deltas.horizontal + 0.0, deltas.precise ? "pt" : "lines");
  return text;
}

}  // namespace tarnwick
