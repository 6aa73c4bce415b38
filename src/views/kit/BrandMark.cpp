/*
 * Paints the logo as vector shapes on a 36-unit grid, so one set of coordinates serves every size.
 * The static paint() does the drawing with whatever painter and frame it is given, and the
 * widget's paintEvent() only hands it the widget's own rectangle.
 */
#include "views/kit/BrandMark.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include "views/kit/Accessibility.h"
#include "views/kit/ContinuousCorners.h"
#include "views/kit/Theme.h"

namespace tarnwick {

namespace {

constexpr qreal kGrid = 36;
const QColor kFill = QColor::fromRgbF(0.09f, 0.22f, 0.18f);

}  // namespace

BrandMark::BrandMark(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  markDecorative(*this);
}

void BrandMark::paint(QPainter& painter, const QRectF& frame) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(frame.topLeft());
  // The width's scale is used on both axes, so only a square frame is filled exactly. At 33 by 33
  // it is 33 / 36, about 0.92, and the 2.8-unit pen comes out about 2.6 points wide.
  const qreal scale = frame.width() / kGrid;
  painter.scale(scale, scale);

  fillContinuous(painter, QRectF(0, 0, kGrid, kGrid), 9, kFill);

  QPainterPath strokes;
  strokes.moveTo(8, 23);  // bracket at the upper left
  strokes.lineTo(8, 12);
  strokes.lineTo(18, 12);
  strokes.moveTo(14, 26);  // the diagonal rising to the right
  strokes.lineTo(27, 13);
  strokes.moveTo(18, 13);  // the arrowhead's corner at the upper right
  strokes.lineTo(27, 13);
  strokes.lineTo(27, 22);
  QPen pen(Theme::mint(), 2.8, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
  pen.setMiterLimit(10);
  painter.strokePath(strokes, pen);
  painter.restore();
}

void BrandMark::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paint(painter, rect());
}

}  // namespace tarnwick
