#include "views/kit/ContinuousCorners.h"

#include <QBrush>
#include <QColor>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarnwick {

namespace {

// How far the easing reaches along the edges, as a share of the radius beyond the radius itself:
// 0.6 gives the corner of the platform's continuous style.
constexpr qreal kSmoothing = 0.6;

qreal radians(qreal degrees) { return degrees * std::numbers::pi / 180.0; }

// One corner in its own frame: u runs back from the corner along the edge the path arrives on,
// v runs from the corner along the edge it leaves on. The corner goes from (p, 0) to (0, p).
struct CornerShape {
  qreal p = 0;      // where the corner leaves each edge
  qreal a = 0;      // first control point, from the start of the easing
  qreal b = 0;      // second control point, from the first
  qreal c = 0;      // end of the easing along the edge, from the second control point
  qreal d = 0;      // end of the easing across the edge
  qreal beta = 0;   // angle of the easing's end tangent to the edge
  qreal arcControl = 0;  // length of the arc's control arms

  CornerShape(qreal radius, qreal smoothing) {
    const qreal arcAngle = 90.0 * (1.0 - smoothing);
    const qreal arcChordHalf = std::sin(radians(arcAngle / 2.0)) * radius * std::numbers::sqrt2;
    const qreal alpha = (90.0 - arcAngle) / 2.0;
    const qreal easeEnd = radius * std::tan(radians(alpha / 2.0));
    beta = radians(45.0 * smoothing);
    p = (1.0 + smoothing) * radius;
    c = easeEnd * std::cos(beta);
    d = c * std::tan(beta);
    b = (p - arcChordHalf - c - d) / 3.0;
    a = 2.0 * b;
    // A circular arc of this angle as one cubic curve.
    arcControl = 4.0 / 3.0 * std::tan(radians(arcAngle) / 4.0) * radius;
  }
};

// Maps a point of a corner's own frame to the rectangle.
using CornerFrame = QPointF (*)(const QRectF&, qreal u, qreal v);

QPointF topRight(const QRectF& r, qreal u, qreal v) { return {r.right() - u, r.top() + v}; }
QPointF bottomRight(const QRectF& r, qreal u, qreal v) { return {r.right() - v, r.bottom() - u}; }
QPointF bottomLeft(const QRectF& r, qreal u, qreal v) { return {r.left() + u, r.bottom() - v}; }
QPointF topLeft(const QRectF& r, qreal u, qreal v) { return {r.left() + v, r.top() + u}; }

// Appends the corner, from its start on the arriving edge to its end on the leaving edge; the
// path's current point is the corner's start.
void addCorner(QPainterPath& path, const QRectF& rect, const CornerShape& s, CornerFrame at) {
  const qreal easeU = s.p - s.a - s.b - s.c;  // where the easing meets the arc
  // Easing out of the arriving edge: both control points lie on the edge (zero curvature there).
  path.cubicTo(at(rect, s.p - s.a, 0), at(rect, s.p - s.a - s.b, 0), at(rect, easeU, s.d));
  // The arc around the diagonal, tangent to both easings.
  const qreal cosB = std::cos(s.beta);
  const qreal sinB = std::sin(s.beta);
  path.cubicTo(at(rect, easeU - s.arcControl * cosB, s.d + s.arcControl * sinB),
               at(rect, s.d + s.arcControl * sinB, easeU - s.arcControl * cosB),
               at(rect, s.d, easeU));
  // Easing into the leaving edge, the mirror image of the first.
  path.cubicTo(at(rect, 0, s.p - s.a - s.b), at(rect, 0, s.p - s.a), at(rect, 0, s.p));
}

}  // namespace

QPainterPath continuousRoundedRect(const QRectF& rect, qreal radius) {
  QPainterPath path;
  if (!(rect.width() > 0) || !(rect.height() > 0)) return path;
  if (!(radius > 0)) {
    path.addRect(rect);
    return path;
  }
  const qreal budget = std::min(rect.width(), rect.height()) / 2.0;
  const qreal r = std::min(radius, budget);
  const qreal smoothing = std::clamp(budget / r - 1.0, 0.0, kSmoothing);
  const CornerShape shape(r, smoothing);

  path.moveTo(topLeft(rect, 0, shape.p));
  path.lineTo(topRight(rect, shape.p, 0));
  addCorner(path, rect, shape, topRight);
  path.lineTo(bottomRight(rect, shape.p, 0));
  addCorner(path, rect, shape, bottomRight);
  path.lineTo(bottomLeft(rect, shape.p, 0));
  addCorner(path, rect, shape, bottomLeft);
  path.lineTo(topLeft(rect, shape.p, 0));
  addCorner(path, rect, shape, topLeft);
  path.closeSubpath();
  return path;
}

void fillContinuous(QPainter& painter, const QRectF& rect, qreal radius, const QBrush& brush) {
  painter.fillPath(continuousRoundedRect(rect, radius), brush);
}

void strokeContinuousInside(QPainter& painter, const QRectF& rect, qreal radius,
                            const QColor& color, qreal width) {
  const qreal half = width / 2.0;
  const QRectF inner = rect.adjusted(half, half, -half, -half);
  painter.save();
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(color, width));
  painter.drawPath(continuousRoundedRect(inner, radius - half));
  painter.restore();
}

}  // namespace tarnwick
