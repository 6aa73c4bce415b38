/*
 * Draws a capsule-shaped button by hand and pops up a menu owned by it. sizeHint and paintEvent
 * use the same insets, spacing and chevron extent, so a change to the layout of one must be made
 * in the other. Whoever fills the menu does so through menu(); a click reaches openMenu by the
 * clicked signal, which a disabled button does not send.
 */
#include "views/pages/RuleMenuButton.h"

#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "views/kit/FocusRing.h"
#include "views/kit/Fonts.h"
#include "views/kit/Symbols.h"
#include "views/kit/Theme.h"

namespace tarnwick {

namespace {

constexpr qreal kRuleMenuButtonHeight = 24;
constexpr qreal kRuleMenuButtonInset = 10;
constexpr qreal kRuleMenuButtonSpacing = 7;
constexpr int kRuleMenuButtonChevronSize = 8;
constexpr qreal kRuleMenuButtonDisabledOpacity = 0.45;

}  // namespace

RuleMenuButton::RuleMenuButton(QWidget* parent) : QAbstractButton(parent), menu_(new QMenu(this)) {
  setFont(Fonts::system(11, QFont::Medium));
  menu_->setFont(Fonts::system(13));
  setFocusPolicy(Qt::TabFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  connect(this, &QAbstractButton::clicked, this, &RuleMenuButton::openMenu);
}

// Rounding up keeps the title from being elided at its natural size. With a text of 59.3 and a
// chevron of 12 the sum is 98.3, so the width is 99 and paintEvent has 60 left for the text.
QSize RuleMenuButton::sizeHint() const {
  const qreal text = QFontMetricsF(font()).horizontalAdvance(this->text());
  const qreal width = kRuleMenuButtonInset + text + kRuleMenuButtonSpacing +
                      symbolExtent(kRuleMenuButtonChevronSize) + kRuleMenuButtonInset;
  return {static_cast<int>(std::ceil(width)), static_cast<int>(kRuleMenuButtonHeight)};
}

void RuleMenuButton::paintEvent(QPaintEvent*) {
  const KeyboardPreviewColours& colours = Theme::keyboardPreview();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (!isEnabled()) painter.setOpacity(kRuleMenuButtonDisabledOpacity);

  // The one-point pen is centred on the path, so half a point of inset keeps the stroke inside the
  // widget. At height 24 the capsule is 23 high with radius 11.5.
  const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const qreal radius = capsule.height() / 2;
  painter.setPen(QPen(colours.menuStroke, 1));
  painter.setBrush(colours.menuFill);
  painter.drawRoundedRect(capsule, radius, radius);
  if (showsFocusRing(*this)) {
    painter.setPen(QPen(Theme::mint(), 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(capsule, radius, radius);
  }

  const qreal chevron = symbolExtent(kRuleMenuButtonChevronSize);
  const QRectF textRect(kRuleMenuButtonInset, 0,
                        width() - 2 * kRuleMenuButtonInset - kRuleMenuButtonSpacing - chevron,
                        height());
  painter.setPen(colours.text);
  painter.setFont(font());
  painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   QFontMetricsF(font()).elidedText(text(), Qt::ElideRight, textRect.width()));
  paintSymbol(painter, QRectF(width() - kRuleMenuButtonInset - chevron, 0, chevron, height()),
              "chevron.down", kRuleMenuButtonChevronSize, QFont::Bold, colours.text);
}

void RuleMenuButton::openMenu() {
  // An empty menu is not popped up. popup returns at once instead of waiting for a choice.
  if (menu_->isEmpty()) return;
  menu_->popup(mapToGlobal(QPoint(0, height() + 2)));
}

}  // namespace tarnwick
