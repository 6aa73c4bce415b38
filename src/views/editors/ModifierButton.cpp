/*
 * Draws a checkable button by hand from three inputs: its text, its checked state and the theme's
 * current appearance. The constructor fixes the font and a fixed size policy, so layouts take the
 * size computed from the text and never stretch it. Painting reads the checked state afresh each
 * time and keeps no colours, so a change of appearance needs just a repaint.
 */
#include "views/editors/ModifierButton.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "views/kit/ContinuousCorners.h"
#include "views/kit/FocusRing.h"
#include "views/kit/Fonts.h"
#include "views/kit/Theme.h"

namespace tarnwick {

namespace {

constexpr qreal kMinimumWidth = 37;
constexpr qreal kVerticalPadding = 5;
// Room either side of a name too long for the minimum width ("Option"), so it never touches the
// rounded edge.
constexpr qreal kSidePadding = 6;
constexpr qreal kModifierButtonCornerRadius = 5;
constexpr qreal kOnOpacity = 0.15;
constexpr qreal kOffOpacity = 0.04;

}  // namespace

ModifierButton::ModifierButton(QWidget* parent) : QAbstractButton(parent) {
  setCheckable(true);
  setFont(Fonts::system(12, QFont::Medium));
  setFocusPolicy(Qt::TabFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ModifierButton::sizeHint() const {
  const QFontMetricsF metrics(font());
  // The side padding counts only once the text outgrows the minimum: text 20 wide asks for 32 and
  // gets 37, text 40 wide gets 52. Rounding up afterwards keeps a fractional width from clipping
  // the last letter.
  const qreal width = std::max(kMinimumWidth, metrics.horizontalAdvance(text()) + 2 * kSidePadding);
  return {static_cast<int>(std::ceil(width)),
          static_cast<int>(std::ceil(metrics.height() + 2 * kVerticalPadding))};
}

void ModifierButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const Appearance appearance = Theme::appearance(*this);
  const bool on = isChecked();
  QColor fill = on ? Theme::accent(appearance) : Theme::foreground(appearance, 1);
  fill.setAlphaF(static_cast<float>(on ? kOnOpacity : kOffOpacity));
  // The fill goes down first, so the focus ring and the text stay on top of it.
  fillContinuous(painter, rect(), kModifierButtonCornerRadius, fill);
  if (showsFocusRing(*this))
    strokeContinuousInside(painter, rect(), kModifierButtonCornerRadius, Theme::accent(appearance),
                           1.5);
  painter.setPen(on ? Theme::accent(appearance) : Theme::primaryText(appearance));
  painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}

}  // namespace tarnwick
