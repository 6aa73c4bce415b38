#pragma once

#include <QPoint>
#include <optional>

#include "platform/ScrollEvents.h"

class QWheelEvent;

namespace tarnwick {

// Qt's wheel events read as the scrolls of the devices that made them, which the simulated
// system then reports to its applications: a mouse wheel in whole notches (120 eighths of a
// degree, one line each; a finer wheel's parts are added up until they make one), and a device
// that reports points (a trackpad) as continuous scrolling, every event of its gesture included,
// also one that moves nothing. Always in the device's own direction: where this machine already
// scrolls naturally (Qt's `inverted`), that is undone, since the simulated system applies its
// own natural scrolling.
//
// One per place that takes the wheel, since the parts of a notch belong to it.
class QtDeviceScroll {
 public:
  // The device's scroll in this event; none while a wheel has not turned a whole notch.
  std::optional<DeviceScroll> take(const QWheelEvent& event);

 private:
  QPoint remainder_;  // eighths of a degree short of a notch
};

}  // namespace tarnwick
