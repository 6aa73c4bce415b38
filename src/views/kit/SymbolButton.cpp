/*
 * Paints one symbol as a whole button, in a colour worked out afresh at each paint from the
 * widget's current appearance, so that no colour is stored that a theme change would make stale.
 * Clicks and the pressed state come from QAbstractButton.
 */
#include "views/kit/SymbolButton.h"

#include <QPainter>
#include <cmath>

namespace tarnwick {

namespace {
// A pressed symbol darkens (lightens on dark), as the platform's borderless buttons do.
constexpr qreal kPressedOpacity = 0.6;
}  // namespace

SymbolButton::SymbolButton(std::string_view symbol, int size, ThemeColor color,
                           const QString& accessibleName, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol), size_(size), color_(std::move(color)) {
  setAccessibleName(accessibleName);
  setToolTip(QString());
  setCursor(Qt::ArrowCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SymbolButton::sizeHint() const {
  // Rounded up to whole pixels, so the square is never smaller than the symbol's extent.
  const int side = static_cast<int>(std::ceil(symbolExtent(size_)));
  return {side, side};
}

void SymbolButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QColor color = color_(Theme::appearance(*this));
  // Scales the colour's own alpha instead of replacing it: 0.5 becomes 0.3 while pressed.
  if (isDown()) color.setAlphaF(color.alphaF() * kPressedOpacity);
  paintSymbol(painter, rect(), symbol_, size_, QFont::Normal, color);
}

}  // namespace tarnwick
