#include "platform/qt/QtDeviceScroll.h"

#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>

namespace tarnwick {

namespace {

constexpr int kNotch = 120;  // eighths of a degree

// A gesture's phase as the system numbers it.
std::int64_t gesturePhase(Qt::ScrollPhase phase) {
  switch (phase) {
    case Qt::ScrollBegin: return 1;
    case Qt::ScrollUpdate: return 2;
    case Qt::ScrollEnd: return 4;
    case Qt::NoScrollPhase:
    case Qt::ScrollMomentum: break;
  }
  return 0;
}

}  // namespace

std::optional<DeviceScroll> QtDeviceScroll::take(const QWheelEvent& event) {
  const int direction = event.inverted() ? -1 : 1;
  const QPoint angle = event.angleDelta() * direction;
  // Points come from a trackpad or another precise device; its gesture's begin and end carry
  // none and its momentum may come as angles alone, yet every one of them is in points.
  if (!event.pixelDelta().isNull() || event.phase() != Qt::NoScrollPhase) {
    const QPointF points =
        !event.pixelDelta().isNull()
            ? QPointF(event.pixelDelta() * direction)
            : QPointF(angle) * (kPointsPerScrollLine / kNotch);
    const bool momentum = event.phase() == Qt::ScrollMomentum;
    return DeviceScroll{.vertical = points.y(),
                        .horizontal = points.x(),
                        .continuous = true,
                        .phase = gesturePhase(event.phase()),
                        .momentumPhase = momentum ? 2 : 0};
  }
  remainder_ += angle;
  const int vertical = remainder_.y() / kNotch;
  const int horizontal = remainder_.x() / kNotch;
  remainder_ -= QPoint(horizontal * kNotch, vertical * kNotch);
  if (vertical == 0 && horizontal == 0) return std::nullopt;
  // One line per notch, as a Mac's wheel reports a slow turn.
  return DeviceScroll{.vertical = static_cast<double>(vertical),
                      .horizontal = static_cast<double>(horizontal),
                      .steps = std::max(std::abs(vertical), std::abs(horizontal))};
}

}  // namespace tarnwick
