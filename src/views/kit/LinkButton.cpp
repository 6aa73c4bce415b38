/*
 * Draws a button as one line of text whose colour comes from a function of the appearance, called
 * at each paint. The underline serves both as the focus ring and as the hover mark, and pressing
 * darkens the colour.
 */
#include "views/kit/LinkButton.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "views/kit/Theme.h"
#include "views/kit/FocusRing.h"

namespace tarnwick {

namespace {

constexpr qreal kDisabledOpacity = 0.45;

}  // namespace

LinkButton::LinkButton(const QString& text, const QFont& font, QWidget* parent)
    : QAbstractButton(parent), tint_([](Appearance a) { return Theme::accent(a); }) {
  setText(text);
  setFont(font);
  setAccessibleName(text);
  setFocusPolicy(Qt::TabFocus);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void LinkButton::setTint(ThemeColor tint) {
  tint_ = std::move(tint);
  update();
}

QSize LinkButton::sizeHint() const {
  const QFontMetricsF metrics(font());
  // Rounded up with two points to spare: a text 40.3 wide asks for 41 + 2 = 43.
  return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()))) + 2,
          static_cast<int>(std::ceil(metrics.height())) + 2};
}

void LinkButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::TextAntialiasing);
  if (!isEnabled()) painter.setOpacity(kDisabledOpacity);
  QColor colour = tint_(Theme::appearance(*this));
  if (isDown()) colour = colour.darker(125);
  // The underline goes on a copy: changing the widget's own font while painting would set off
  // another layout and repaint.
  QFont font = this->font();
  font.setUnderline(showsFocusRing(*this) || underMouse());
  painter.setFont(font);
  painter.setPen(colour);
  painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

}  // namespace tarnwick
