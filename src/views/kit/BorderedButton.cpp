/*
 * Draws a push button entirely by hand, while the base class keeps the text and the pressed and
 * enabled states that the painting reads. The size follows from the title's measured width plus
 * fixed padding. A new title therefore goes through setTitle(), which also renews the accessible
 * name; setText() alone would leave the old name in place.
 */
#include "views/kit/BorderedButton.h"

#include <QPainter>
#include <cmath>

#include "views/kit/ContinuousCorners.h"
#include "views/kit/Fonts.h"
#include "views/kit/Theme.h"

namespace tarnwick {

namespace {
constexpr int kHeight = 24;
constexpr int kBorderedButtonPadding = 12;
constexpr qreal kRadius = 6;
constexpr qreal kPressedShade = 0.08;
}  // namespace

BorderedButton::BorderedButton(const QString& title, QWidget* parent) : QPushButton(parent) {
  setFont(Fonts::body());
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setTitle(title);
}

void BorderedButton::setTitle(const QString& title) {
  setText(title);
  setAccessibleName(title);
  updateGeometry();
}

QSize BorderedButton::sizeHint() const {
  // Rounded up so that a fractional width keeps its last part: a title 40.3 points wide gives 41 +
  // 24 = 65.
  const int width = static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(text())));
  return {width + 2 * kBorderedButtonPadding, kHeight};
}

void BorderedButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const Appearance appearance = Theme::appearance(*this);
  const QRectF plate = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  fillContinuous(painter, plate, kRadius, Theme::card(appearance));
  // Laid over the plate but under the border and the title, so this order of calls matters.
  if (isDown()) fillContinuous(painter, plate, kRadius, Theme::foreground(appearance, kPressedShade));
  strokeContinuousInside(painter, plate, kRadius, Theme::foreground(appearance, 0.16), 1);
  painter.setPen(isEnabled() ? Theme::primaryText(appearance) : Theme::tertiaryText(appearance));
  painter.setFont(font());
  painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}

}  // namespace tarnwick
