#include "views/kit/PushButton.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "views/kit/ContinuousCorners.h"
#include "views/kit/Fonts.h"
#include "views/kit/Symbols.h"
#include "views/kit/Theme.h"

namespace tarnwick {

namespace {

constexpr qreal kRadius = 6;
constexpr qreal kSidePadding = 11;
constexpr int kRegularHeight = 24;
constexpr int kLargeHeight = 30;
constexpr int kSymbolSize = 12;
constexpr qreal kSymbolGap = 5;

}  // namespace

void paintButtonFace(QPainter& painter, const QRectF& rect, bool pressed, bool filledWithAccent,
                     bool focused, const QWidget& widget) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const Appearance appearance = Theme::appearance(widget);
  const bool dark = appearance == Appearance::dark;
  // The face sits half a point above its shadow, inside the widget's rectangle.
  const QRectF face = rect.adjusted(0.5, 0.5, -0.5, -1);
  if (!dark) fillContinuous(painter, face.translated(0, 0.5), kRadius, QColor(0, 0, 0, 22));
  QColor fill = filledWithAccent
                    ? Theme::accent(appearance)
                    : (dark ? Theme::foreground(appearance, 0.17) : QColor(255, 255, 255));
  if (pressed) fill = dark ? fill.lighter(130) : fill.darker(112);
  if (!widget.isEnabled()) fill.setAlphaF(fill.alphaF() * 0.6f);
  fillContinuous(painter, face, kRadius, fill);
  if (!filledWithAccent) {
    strokeContinuousInside(painter, face, kRadius,
                           Theme::foreground(appearance, dark ? 0.08 : 0.13), 1);
  }
  if (focused) {
    strokeContinuousInside(
        painter, face.adjusted(-0.5, -0.5, 0.5, 0.5), kRadius + 0.5,
        filledWithAccent ? Theme::foreground(appearance, 0.5) : Theme::accent(appearance), 2);
  }
  painter.restore();
}

PushButton::PushButton(const QString& title, Size size, QWidget* parent)
    : QPushButton(title, parent), size_(size) {
  setAccessibleName(title);
  setFont(Fonts::system(13, QFont::Medium));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setFocusPolicy(Qt::TabFocus);
}

void PushButton::setSymbol(std::string_view symbol) {
  symbol_ = symbol;
  updateGeometry();
  update();
}

void PushButton::setDestructive(bool destructive) {
  destructive_ = destructive;
  update();
}

QSize PushButton::sizeHint() const {
  const QFontMetricsF metrics(font());
  qreal width = metrics.horizontalAdvance(text()) + 2 * kSidePadding;
  if (!symbol_.empty()) width += symbolExtent(kSymbolSize) + kSymbolGap;
  return {static_cast<int>(std::ceil(width)), size_ == Size::large ? kLargeHeight : kRegularHeight};
}

void PushButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const Appearance appearance = Theme::appearance(*this);
  const bool filled = isDefault() && isEnabled();
  paintButtonFace(painter, QRectF(rect()), isDown(), filled, hasFocus(), *this);

  QColor text = destructive_ ? Theme::systemRed(appearance) : Theme::primaryText(appearance);
  if (filled) text = appearance == Appearance::dark ? QColor(0, 0, 0, 220) : QColor(255, 255, 255);
  if (!isEnabled()) text = Theme::tertiaryText(appearance);
  QRectF content = QRectF(rect()).adjusted(kSidePadding, 0, -kSidePadding, -1);
  if (!symbol_.empty()) {
    const qreal symbol = symbolExtent(kSymbolSize);
    const qreal textWidth = QFontMetricsF(font()).horizontalAdvance(this->text());
    const qreal left = content.center().x() - (symbol + kSymbolGap + textWidth) / 2;
    paintSymbol(painter, QRectF(left, content.center().y() - symbol / 2, symbol, symbol), symbol_,
                kSymbolSize, QFont::Bold, text);
    content = QRectF(left + symbol + kSymbolGap, content.top(), textWidth + 1, content.height());
  }
  painter.setFont(font());
  painter.setPen(text);
  painter.drawText(content, Qt::AlignCenter | Qt::TextSingleLine, this->text());
}

}  // namespace tarnwick
