/*
 * Shows one line of text, shortened to the width it is given. The size hint and the accessible
 * name are taken from displayPrefix() of the text, while painting goes through shownText(), which
 * keeps the shortened string for one width at a time. shownWidth_ records that width, and a change
 * of text or font has to reset it, or the old string would be drawn again.
 */
#include "views/kit/ElidedText.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "platform/qt/DisplayText.h"

namespace tarnwick {

namespace {

int ceiled(qreal value) { return static_cast<int>(std::ceil(value)); }

}  // namespace

ElidedText::ElidedText(const QString& text, const QFont& font, TextTone tone, QWidget* parent)
    : QWidget(parent) {
  setFont(font);
  setTone(*this, tone);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  text_ = text;
  setAccessibleName(displayPrefix(text));
}

void ElidedText::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  setAccessibleName(displayPrefix(text));
  // No widget is -1 wide, so the next paint finds a mismatch and shortens the text anew.
  shownWidth_ = -1;
  updateGeometry();
  update();
}

QSize ElidedText::sizeHint() const {
  const QFontMetricsF metrics(font());
  return {ceiled(metrics.horizontalAdvance(displayPrefix(text_))), ceiled(metrics.height())};
}

QSize ElidedText::minimumSizeHint() const {
  const QFontMetricsF metrics(font());
  // The narrowest useful width is that of a lone ellipsis, so a layout may squeeze the text far
  // below its hint.
  return {ceiled(metrics.horizontalAdvance(QChar(0x2026))), ceiled(metrics.height())};
}

void ElidedText::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setFont(font());
  painter.setPen(palette().color(foregroundRole()));
  // The text reads in its own direction but starts at the column's left edge like every other
  // row: left is absolute here, not the leading edge of a right-to-left paragraph.
  const QString& shown = shownText();
  painter.setLayoutDirection(shown.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
  painter.drawText(
      rect(), Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

void ElidedText::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) {
    shownWidth_ = -1;
    updateGeometry();
  }
  // QWidget's own handler schedules the repaint after a font change, so only the cache and the
  // size are dealt with above.
  QWidget::changeEvent(event);
}

const QString& ElidedText::shownText() const {
  // Comparing widths here makes a resize handler unnecessary: repeated paints at one width reuse
  // the string, and the first paint at another rebuilds it.
  if (shownWidth_ != width()) {
    shown_ = elidedForDisplay(text_, font(), width());
    shownWidth_ = width();
  }
  return shown_;
}

}  // namespace tarnwick
