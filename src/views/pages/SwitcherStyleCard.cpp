/*
 * Draws a selectable card by hand: a symbol at the left, two lines of text in the middle and a
 * check mark at the right. sizeHint() and paintEvent() work from the same insets, spacings and
 * fonts, so a change to the layout in one has to be made in the other. The checked state of the
 * button base class is the only record of selection, and it decides the colours and the mark.
 */
#include "views/pages/SwitcherStyleCard.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "views/kit/FocusRing.h"
#include "views/kit/ContinuousCorners.h"
#include "views/kit/Fonts.h"
#include "views/kit/Symbols.h"
#include "views/kit/Theme.h"

namespace tarnwick {

namespace {

constexpr qreal kSwitcherStyleCardInset = 14;
constexpr qreal kSwitcherStyleCardSpacing = 10;
constexpr qreal kSwitcherStyleCardTextSpacing = 3;
constexpr int kSwitcherStyleCardIconSize = 23;
constexpr int kCheckSize = 13;
constexpr qreal kSwitcherStyleCardCornerRadius = 11;
constexpr qreal kSelectedFillOpacity = 0.08;

}  // namespace

SwitcherStyleCard::SwitcherStyleCard(std::string_view symbol, const QString& title,
                                     const QString& hint, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol), hint_(hint) {
  setText(title);
  setAccessibleName(title);
  setAccessibleDescription(hint);
  setCheckable(true);
  // The card takes focus from the Tab key but not from a mouse click.
  setFocusPolicy(Qt::TabFocus);
  // The width may grow to share a row, while the height stays at what sizeHint() returns.
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The two text lines are stacked, so the wider one sets the text width, and the height is the
// larger of the symbol and the text block. Insets and spacings add 2 * 14 + 2 * 10 = 48 to the
// widths of the text, symbol and check mark. Rounding up keeps a fraction of a pixel from cutting
// the text short.
QSize SwitcherStyleCard::sizeHint() const {
  const QFontMetricsF title(Fonts::headline());
  const QFontMetricsF hint(Fonts::caption());
  const qreal textWidth = std::max(title.horizontalAdvance(text()), hint.horizontalAdvance(hint_));
  const qreal height = std::max(symbolExtent(kSwitcherStyleCardIconSize),
                                title.height() + kSwitcherStyleCardTextSpacing + hint.height());
  const qreal width = symbolExtent(kSwitcherStyleCardIconSize) + kSwitcherStyleCardSpacing +
                      textWidth + kSwitcherStyleCardSpacing + symbolExtent(kCheckSize);
  return {static_cast<int>(std::ceil(width + 2 * kSwitcherStyleCardInset)),
          static_cast<int>(std::ceil(height + 2 * kSwitcherStyleCardInset))};
}

// Using the full hint as the minimum asks layouts not to squeeze the card until its text is
// shortened.
QSize SwitcherStyleCard::minimumSizeHint() const { return sizeHint(); }

void SwitcherStyleCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const Appearance appearance = Theme::appearance(*this);
  const bool selected = isChecked();
  const QColor accent = Theme::accent(appearance);
  const QRectF frame(rect());

  QColor fill = accent;
  fill.setAlphaF(static_cast<float>(kSelectedFillOpacity));
  fillContinuous(painter, frame, kSwitcherStyleCardCornerRadius,
                 selected ? fill : Theme::card(appearance));
  // Keyboard focus shows as a border of 2 instead of 1. The stroke is kept inside the frame, where
  // the widget's edge cannot clip it.
  strokeContinuousInside(painter, frame, kSwitcherStyleCardCornerRadius,
                         selected ? accent : Theme::line(appearance),
                         showsFocusRing(*this) ? 2 : 1);

  const QRectF content = frame.adjusted(kSwitcherStyleCardInset, kSwitcherStyleCardInset,
                                        -kSwitcherStyleCardInset, -kSwitcherStyleCardInset);
  const qreal icon = symbolExtent(kSwitcherStyleCardIconSize);
  paintSymbol(painter, QRectF(content.left(), content.center().y() - icon / 2, icon, icon), symbol_,
              kSwitcherStyleCardIconSize, QFont::Normal,
              selected ? accent : Theme::secondaryText(appearance));

  const qreal check = symbolExtent(kCheckSize);
  paintSymbol(painter,
              QRectF(content.right() - check, content.center().y() - check / 2, check, check),
              selected ? "checkmark.circle.fill" : "circle", kCheckSize, QFont::Normal,
              selected ? accent : Theme::secondaryText(appearance));

  const QFontMetricsF titleMetrics(Fonts::headline());
  const QFontMetricsF hintMetrics(Fonts::caption());
  const qreal textLeft = content.left() + icon + kSwitcherStyleCardSpacing;
  // The text gets what is left between symbol and check mark. In a card 300 wide, with extents of
  // 23 and 13, the content runs from 14 to 286, the text starts at 14 + 23 + 10 = 47 and its width
  // is 286 - 13 - 10 - 47 = 216.
  const qreal textWidth = content.right() - check - kSwitcherStyleCardSpacing - textLeft;
  const qreal textHeight = titleMetrics.height() + kSwitcherStyleCardTextSpacing +
                           hintMetrics.height();
  // Both lines and the gap between them are centred as one block, so the hint's position below is
  // counted from this top.
  const qreal top = content.center().y() - textHeight / 2;
  painter.setFont(Fonts::headline());
  painter.setPen(Theme::primaryText(appearance));
  // Text too wide for its place ends in an ellipsis and does not run under the check mark.
  painter.drawText(QRectF(textLeft, top, textWidth, titleMetrics.height()),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   titleMetrics.elidedText(text(), Qt::ElideRight, textWidth));
  painter.setFont(Fonts::caption());
  painter.setPen(Theme::secondaryText(appearance));
  painter.drawText(QRectF(textLeft, top + titleMetrics.height() + kSwitcherStyleCardTextSpacing,
                          textWidth, hintMetrics.height()),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   hintMetrics.elidedText(hint_, Qt::ElideRight, textWidth));
}

}  // namespace tarnwick
