#include "views/kit/Keycap.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <optional>

#include "views/kit/ContinuousCorners.h"
#include "views/kit/Fonts.h"

namespace tarnwick {

namespace {

constexpr int kFontSize = 11;
constexpr qreal kKeycapSidePadding = 6;
constexpr qreal kMinimumHeight = 22;
constexpr qreal kKeycapCornerRadius = 4;
constexpr qreal kFillOpacity = 0.035;

constexpr qreal kArrowLength = 10;
constexpr qreal kArrowHead = 3.5;
constexpr qreal kArrowStroke = 1.4;

QFont capFont() { return Fonts::monospaced(kFontSize, QFont::Medium); }

// The arrow keys' labels, as the direction each points (in degrees, clockwise from right).
std::optional<qreal> arrowAngle(const QString& label) {
  if (label.size() != 1) return std::nullopt;
  switch (label.at(0).unicode()) {
    case 0x2190: return 180;
    case 0x2191: return 270;
    case 0x2192: return 0;
    case 0x2193: return 90;
    default: return std::nullopt;
  }
}

// The monospaced font's arrows are small marks at this size; the cap draws a clear arrow of its
// own instead, the same whichever font is installed.
void paintArrow(QPainter& painter, const QRectF& rect, qreal angle, const QColor& colour) {
  painter.save();
  painter.translate(rect.center());
  painter.rotate(angle);
  QPen pen(colour, kArrowStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  painter.setPen(pen);
  const qreal half = kArrowLength / 2;
  painter.drawLine(QPointF(-half, 0), QPointF(half, 0));
  painter.drawPolyline(QPolygonF({QPointF(half - kArrowHead, -kArrowHead), QPointF(half, 0),
                                  QPointF(half - kArrowHead, kArrowHead)}));
  painter.restore();
}

}  // namespace

Keycap::Keycap(const QString& label, QWidget* parent) : QWidget(parent), label_(label) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAccessibleName(label);
}

QSize Keycap::sizeHint() const {
  const QSizeF size = capSize(label_);
  return {static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height()))};
}

QSizeF Keycap::capSize(const QString& label) {
  const QFontMetricsF metrics(capFont());
  // Whole points, so the hairline border falls on the pixel grid in a row of caps.
  const qreal text = arrowAngle(label) ? kArrowLength : metrics.horizontalAdvance(label);
  return {std::ceil(text + 2 * kKeycapSidePadding),
          std::max(kMinimumHeight, std::ceil(metrics.height()))};
}

void Keycap::paint(QPainter& painter, const QRectF& rect, const QString& label,
                   Appearance appearance) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  fillContinuous(painter, rect, kKeycapCornerRadius, Theme::foreground(appearance, kFillOpacity));
  strokeContinuousInside(painter, rect, kKeycapCornerRadius, Theme::line(appearance), 1);
  if (const std::optional<qreal> angle = arrowAngle(label)) {
    paintArrow(painter, rect, *angle, Theme::primaryText(appearance));
  } else {
    painter.setFont(capFont());
    painter.setPen(Theme::primaryText(appearance));
    painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, label);
  }
  painter.restore();
}

void Keycap::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paint(painter, QRectF(QPointF(0, 0), capSize(label_)), label_, Theme::appearance(*this));
}

}  // namespace tarnwick
