#pragma once

#include <cstdint>

#include "platform/Event.h"

namespace tarnwick {

// A scroll as a device makes it, before the system reports it: a mouse wheel in whole lines, or a
// continuous device (a trackpad) in points, with its gesture's phases. Positive deltas are up and
// left, the direction of a wheel turned away from the person.
struct DeviceScroll {
  double vertical = 0;
  double horizontal = 0;
  bool continuous = false;
  std::int64_t steps = 1;          // a wheel's notches in this turn
  std::int64_t phase = 0;          // a gesture's: 1 began, 2 changed, 4 ended; 0 for momentum
  std::int64_t momentumPhase = 0;  // the glide after it: 1 began, 2 continues, 3 ended

  friend bool operator==(const DeviceScroll&, const DeviceScroll&) = default;
};

// The wheel's fields the platform's headers leave unnamed: its notches and additional deltas.
namespace WheelField {
inline constexpr std::uint32_t verticalSteps = 178;
inline constexpr std::uint32_t horizontalSteps = 177;
inline constexpr std::uint32_t verticalAdditional = 176;
inline constexpr std::uint32_t horizontalAdditional = 175;
}  // namespace WheelField

// How many points the system counts for a wheel's line.
inline constexpr double kPointsPerScrollLine = 10;

// The scroll-wheel event the system makes of a device's scroll, without flags, place or time:
// every delta field, the wheel's step counts, the gesture's phases. With `natural` scrolling the
// system reports the deltas inverted from the device, as every reader of the event sees them.
Event scrollEvent(const DeviceScroll& scroll, bool natural);

}  // namespace tarnwick
