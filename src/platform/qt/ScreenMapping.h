#pragma once

#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>

#include "platform/Geometry.h"

namespace tarnwick {

// The one mapping from the simulated displays to the real screen, by which the program's panels
// (the clipboard picker, the switcher) are placed as real windows. The simulated main display
// (in the screen list's bottom-left coordinates, y growing upward) is fitted into a real area
// (Qt's global top-left coordinates): scaled by one factor to fit, centred. Until the desktop
// window stands in for the Mac's screen, that area is the primary screen's available geometry;
// the desktop window then sets its own area. Main thread only.
class ScreenMapping {
 public:
  ScreenMapping(Rect simulatedMain, QRect real);
  // The simulated main display on the primary screen's available geometry.
  static ScreenMapping onPrimaryScreen(Rect simulatedMain);

  void setSimulatedMain(Rect simulatedMain) { simulated_ = simulatedMain; }
  void setReal(QRect real) { real_ = real; }
  Rect simulatedMain() const { return simulated_; }
  QRect real() const { return real_; }

  // Real points per simulated point.
  double scale() const;
  // A point of the simulated displays (bottom-left coordinates) on the real screen.
  QPointF toReal(Point simulated) const;
  // Where a rectangle of the simulated displays (bottom-left coordinates) shows on the real
  // screen, corner to corner: scaled as the displays are.
  QRectF toRealRect(const Rect& simulated) const;
  // The simulated point (bottom-left coordinates) shown at a point of the real screen.
  Point toSimulated(QPointF real) const;
  // A real window of `size` (its own points) whose centre shows at `centre` of the simulated
  // displays.
  QRect centredOn(Point centre, QSize size) const;
  // Where a panel whose frame is `frame` (bottom-left coordinates) shows: its centre mapped, its
  // size kept, since panels draw themselves at their own size in points.
  QRect panelGeometry(const Rect& frame) const;

 private:
  Rect simulated_;
  QRect real_;
};

}  // namespace tarnwick
