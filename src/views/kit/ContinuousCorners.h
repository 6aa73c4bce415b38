#pragma once

#include <QPainterPath>
#include <QRectF>

class QBrush;
class QColor;
class QPainter;

namespace tarnwick {

// A rounded rectangle with continuous corners: each corner leaves the straight edge 1.6 radii
// before the corner with zero curvature, bends through a cubic curve into a short circular arc of
// the given radius around the diagonal and eases back into the next edge the same way. The eye
// reads no seam where edge and corner meet, as it does with a plain circular arc.
//
// A radius larger than half the shorter side is reduced to it, and the easing shrinks so that the
// corners still fit (a square with the largest radius is a circle). A radius of zero or less gives
// the plain rectangle; an empty rectangle gives an empty path.
QPainterPath continuousRoundedRect(const QRectF& rect, qreal radius);

// Fills the continuous rounded rectangle.
void fillContinuous(QPainter& painter, const QRectF& rect, qreal radius, const QBrush& brush);

// Strokes the continuous rounded rectangle with a line of `width` drawn inside its edge, so the
// outline covers the fill's outermost `width` points and never spills outside `rect`.
void strokeContinuousInside(QPainter& painter, const QRectF& rect, qreal radius,
                            const QColor& color, qreal width);

}  // namespace tarnwick
