/*
 * Converts between a y-up simulated display and a y-down screen area using one uniform scale and a
 * centring offset. Both are worked out afresh on each call, so a changed rectangle takes effect at
 * once. toReal holds the forward arithmetic and the other conversions build on it, while window
 * placement maps only the centre and leaves the size unscaled.
 */
#include "platform/qt/ScreenMapping.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace tarnwick {

ScreenMapping::ScreenMapping(Rect simulatedMain, QRect real) : simulated_(simulatedMain), real_(real) {}

ScreenMapping ScreenMapping::onPrimaryScreen(Rect simulatedMain) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return ScreenMapping(simulatedMain, screen ? screen->availableGeometry() : QRect());
}

double ScreenMapping::scale() const {
  // An empty rectangle on either side gives 1, which keeps toSimulated from dividing by zero.
  // Otherwise the tighter side decides: 1000x500 into 1500x1000 gives min(1.5, 2) = 1.5.
  if (simulated_.isEmpty() || real_.isEmpty()) return 1;
  return std::min(real_.width() / simulated_.size.width, real_.height() / simulated_.size.height);
}

QPointF ScreenMapping::toReal(Point simulated) const {
  const double factor = scale();
  // The fitted display, centred in the real area.
  const double left = real_.x() + (real_.width() - simulated_.size.width * factor) / 2;
  // In that example the display fills 750 of the 1000 height, leaving 125 above and below.
  const double top = real_.y() + (real_.height() - simulated_.size.height * factor) / 2;
  return QPointF(left + (simulated.x - simulated_.minX()) * factor,
                 top + (simulated_.maxY() - simulated.y) * factor);
}

QRectF ScreenMapping::toRealRect(const Rect& simulated) const {
  return QRectF(toReal({simulated.minX(), simulated.maxY()}),
                toReal({simulated.maxX(), simulated.minY()}));
}

Point ScreenMapping::toSimulated(QPointF real) const {
  const double factor = scale();
  const QPointF origin = toReal({simulated_.minX(), simulated_.maxY()});  // the top-left corner
  return Point{simulated_.minX() + (real.x() - origin.x()) / factor,
               simulated_.maxY() - (real.y() - origin.y()) / factor};
}

QRect ScreenMapping::centredOn(Point centre, QSize size) const {
  const QPointF real = toReal(centre);
  // Halving as a double keeps odd sizes exact until the one rounding: width 25 centred at 100
  // starts at lround(87.5) = 88.
  return QRect(static_cast<int>(std::lround(real.x() - size.width() / 2.0)),
               static_cast<int>(std::lround(real.y() - size.height() / 2.0)), size.width(),
               size.height());
}

QRect ScreenMapping::panelGeometry(const Rect& frame) const {
  return centredOn({frame.midX(), frame.midY()},
                   QSize(static_cast<int>(std::lround(frame.size.width)),
                         static_cast<int>(std::lround(frame.size.height))));
}

}  // namespace tarnwick
