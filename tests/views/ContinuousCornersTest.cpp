#include "views/kit/ContinuousCorners.h"

#include <gtest/gtest.h>

#include <QPolygonF>
#include <QTransform>
#include <cmath>
#include <limits>
#include <vector>

namespace tarnwick {
namespace {

std::vector<QPointF> points(const QPainterPath& path) {
  std::vector<QPointF> result;
  for (int i = 0; i < path.elementCount(); ++i) result.emplace_back(path.elementAt(i));
  return result;
}

bool near(QPointF a, QPointF b) { return std::abs(a.x() - b.x()) < 1e-9 && std::abs(a.y() - b.y()) < 1e-9; }

bool containsPoint(const std::vector<QPointF>& set, QPointF p) {
  for (QPointF q : set) {
    if (near(p, q)) return true;
  }
  return false;
}

double area(const QPainterPath& path) {
  // Flattened at a hundred times the size, so the polygon follows the curves closely.
  constexpr double kZoom = 100;
  const QPolygonF polygon = path.toFillPolygon(QTransform::fromScale(kZoom, kZoom));
  double twice = 0;
  for (qsizetype i = 0; i < polygon.size(); ++i) {
    const QPointF a = polygon[i];
    const QPointF b = polygon[(i + 1) % polygon.size()];
    twice += a.x() * b.y() - b.x() * a.y();
  }
  return std::abs(twice) / 2 / (kZoom * kZoom);
}

struct Shape {
  QRectF rect;
  qreal radius;
};

// Keycap, card, logo tile, a radius clamped by a short side, a square turned circle.
const Shape kShapes[] = {
    {{0, 0, 40, 22}, 4},   {{10, 20, 300, 120}, 12}, {{0, 0, 33, 33}, 9 * 33.0 / 36},
    {{-5, 3, 80, 10}, 13}, {{0, 0, 24, 24}, 100},
};

TEST(ContinuousCornersTest, StaysWithinItsRectangleAndTouchesEverySide) {
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(shape.radius);
    const QPainterPath path = continuousRoundedRect(shape.rect, shape.radius);
    const QRectF bounds = path.boundingRect();
    EXPECT_NEAR(bounds.left(), shape.rect.left(), 1e-9);
    EXPECT_NEAR(bounds.top(), shape.rect.top(), 1e-9);
    EXPECT_NEAR(bounds.right(), shape.rect.right(), 1e-9);
    EXPECT_NEAR(bounds.bottom(), shape.rect.bottom(), 1e-9);
    // Control points too: a curve never bulges past the edge it eases into.
    for (QPointF p : points(path)) {
      EXPECT_GE(p.x(), shape.rect.left() - 1e-9);
      EXPECT_LE(p.x(), shape.rect.right() + 1e-9);
      EXPECT_GE(p.y(), shape.rect.top() - 1e-9);
      EXPECT_LE(p.y(), shape.rect.bottom() + 1e-9);
    }
  }
}

TEST(ContinuousCornersTest, IsSymmetricAcrossBothAxes) {
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(shape.radius);
    const std::vector<QPointF> all = points(continuousRoundedRect(shape.rect, shape.radius));
    const QPointF centre = shape.rect.center();
    for (QPointF p : all) {
      EXPECT_TRUE(containsPoint(all, {2 * centre.x() - p.x(), p.y()})) << p.x() << "," << p.y();
      EXPECT_TRUE(containsPoint(all, {p.x(), 2 * centre.y() - p.y()})) << p.x() << "," << p.y();
    }
  }
}

TEST(ContinuousCornersTest, EasesOutOfEachEdgeWithoutAKink) {
  const QRectF rect(0, 0, 200, 100);
  const qreal radius = 10;
  const QPainterPath path = continuousRoundedRect(rect, radius);
  // The top edge is straight up to 1.6 radii before the corner...
  ASSERT_GE(path.elementCount(), 5);
  EXPECT_TRUE(near(path.elementAt(0), {16, 0}));
  EXPECT_TRUE(near(path.elementAt(1), {184, 0}));
  // ...and the first corner curve keeps both control points on that edge: it leaves the line
  // with the line's direction and zero curvature, where a circular arc would jump to 1/radius.
  EXPECT_EQ(path.elementAt(2).type, QPainterPath::CurveToElement);
  EXPECT_DOUBLE_EQ(path.elementAt(2).y, 0);
  EXPECT_DOUBLE_EQ(path.elementAt(3).y, 0);
  EXPECT_GT(path.elementAt(4).y, 0);
}

TEST(ContinuousCornersTest, CutsInEarlierThanACircularArcButRoundsLessThanALargerOne) {
  const QRectF rect(0, 0, 200, 100);
  QPainterPath circular;
  circular.addRoundedRect(rect, 10, 10);
  QPainterPath wideCircular;
  wideCircular.addRoundedRect(rect, 16, 16);
  const double continuous = area(continuousRoundedRect(rect, 10));
  EXPECT_LT(continuous, area(circular) - 1);
  EXPECT_GT(continuous, area(wideCircular) + 1);
}

TEST(ContinuousCornersTest, DegenerateRadiiAndRectangles) {
  const QRectF rect(2, 3, 50, 20);
  for (qreal radius : {0.0, -4.0, std::numeric_limits<qreal>::quiet_NaN()}) {
    SCOPED_TRACE(radius);
    const QPainterPath path = continuousRoundedRect(rect, radius);
    EXPECT_EQ(path.boundingRect(), rect);
    EXPECT_DOUBLE_EQ(area(path), 1000);
  }
  EXPECT_TRUE(continuousRoundedRect(QRectF(0, 0, 0, 20), 4).isEmpty());
  EXPECT_TRUE(continuousRoundedRect(QRectF(0, 0, 20, -1), 4).isEmpty());

  // The largest radius of a square makes a circle: no straight edge is left.
  const QPainterPath circle = continuousRoundedRect(QRectF(0, 0, 20, 20), 50);
  EXPECT_NEAR(area(circle), M_PI * 100, 1.0);
  EXPECT_TRUE(circle.contains(QPointF(10, 10)));
  EXPECT_FALSE(circle.contains(QPointF(1, 1)));
}

}  // namespace
}  // namespace tarnwick
