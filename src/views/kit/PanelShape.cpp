/*
 * Gives a panel's window its rounded outline by a translucent background or by a mask. The mask is
 * computed from the window's current size, so shapePanelWindow must run after sizing and again
 * after a resize.
 */
#include "views/kit/PanelShape.h"

#include <QGuiApplication>
#include <QPainterPath>
#include <QRegion>

#include "platform/qt/WindowCompositing.h"
#include "views/kit/ContinuousCorners.h"

namespace tarnwick {

const PanelSurface& currentPanelSurface() {
  // Kept from the first call on, which must come after the application object exists, as the
  // platform name is empty before that.
  static const PanelSurface surface = panelSurface(QGuiApplication::platformName().toStdString(),
                                                   x11CompositingManager());
  return surface;
}

void preparePanelWindow(QWidget& window, const PanelSurface& surface) {
  window.setAttribute(Qt::WA_TranslucentBackground, surface.translucent);
}

void shapePanelWindow(QWidget& window, const PanelSurface& surface, qreal radius) {
  if (!surface.masked) return;
  const QPainterPath shape = continuousRoundedRect(QRectF(QPointF(0, 0), window.size()), radius);
  window.setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

}  // namespace tarnwick
