#include "views/kit/Keycap.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "views/kit/ContinuousCorners.h"
#include "views/kit/Fonts.h"

namespace tarnwick {

namespace {

constexpr int kFontSize = 11;
constexpr qreal kSidePadding = 6;
constexpr qreal kMinimumHeight = 22;
constexpr qreal kCornerRadius = 4;
constexpr qreal kFillOpacity = 0.035;

QFont capFont() { return Fonts::monospaced(kFontSize, QFont::Medium); }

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
  return {std::ceil(metrics.horizontalAdvance(label) + 2 * kSidePadding),
          std::max(kMinimumHeight, std::ceil(metrics.height()))};
}

void Keycap::paint(QPainter& painter, const QRectF& rect, const QString& label,
                   Appearance appearance) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  fillContinuous(painter, rect, kCornerRadius, Theme::foreground(appearance, kFillOpacity));
  strokeContinuousInside(painter, rect, kCornerRadius, Theme::line(appearance), 1);
  painter.setFont(capFont());
  painter.setPen(Theme::primaryText(appearance));
  painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, label);
  painter.restore();
}

void Keycap::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paint(painter, QRectF(QPointF(0, 0), capSize(label_)), label_, Theme::appearance(*this));
}

}  // namespace tarnwick
