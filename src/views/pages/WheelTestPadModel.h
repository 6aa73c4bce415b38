#pragma once

#include <string>

#include "platform/Event.h"

namespace tarnwick {

// The deltas an application reads from a scroll-wheel event: points for precise (trackpad)
// scrolling, lines for a mouse wheel.
struct WheelDeltas {
  double vertical = 0;
  double horizontal = 0;
  bool precise = false;
};

WheelDeltas receivedDeltas(const Event& event);

// The test pad's readout, "Y +3.0   X +0.0 lines": each value signed, with one decimal.
std::string wheelReadout(const WheelDeltas& deltas);

}  // namespace tarnwick
