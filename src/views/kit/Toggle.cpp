/*
 * Paints a checkable button as a sliding switch. QAbstractButton keeps the checked state and
 * handles clicks and keys; the code here sets the size and draws track, focus ring, shadow and
 * knob, in that order, from the current state. The knob jumps between its two ends without
 * animation.
 */
#include "views/kit/Toggle.h"

#include <QPainter>

#include "views/kit/Theme.h"
#include "views/kit/FocusRing.h"

namespace tarnwick {

namespace {

struct Metrics {
  qreal width;
  qreal height;
};

constexpr Metrics kRegular{38, 22};
constexpr Metrics kSmall{32, 18};
constexpr Metrics kMini{26, 15};
constexpr qreal kKnobInset = 1.5;
constexpr qreal kOffTrackOpacity = 0.09;
constexpr qreal kDarkOffTrackOpacity = 0.14;
constexpr qreal kToggleDisabledOpacity = 0.45;

}  // namespace

Toggle::Toggle(const QString& accessibleName, Size size, QWidget* parent)
    : QAbstractButton(parent), size_(size) {
  // Without this a click would not change isChecked(), which the painting reads.
  setCheckable(true);
  setAccessibleName(accessibleName);
  // The switch takes focus by the Tab key but not by a click.
  setFocusPolicy(Qt::TabFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize Toggle::sizeHint() const {
  const Metrics metrics = size_ == Size::mini ? kMini : size_ == Size::small ? kSmall : kRegular;
  return {static_cast<int>(metrics.width), static_cast<int>(metrics.height)};
}

void Toggle::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const Appearance appearance = Theme::appearance(*this);
  const bool dark = appearance == Appearance::dark;
  // Applies to everything painted afterwards, so track and knob dim together.
  if (!isEnabled()) painter.setOpacity(kToggleDisabledOpacity);

  const QSizeF size = sizeHint();
  // The track keeps its hinted size in a taller widget and is centred vertically: 22 high in a
  // height of 30, it starts at 4.
  const QRectF track(QPointF(0, (height() - size.height()) / 2), size);
  // Half the height makes both ends semicircles.
  const qreal radius = track.height() / 2;
  const QColor trackColour = isChecked() ? Theme::accent(appearance)
                                         : Theme::foreground(appearance, dark ? kDarkOffTrackOpacity
                                                                              : kOffTrackOpacity);
  painter.setPen(Qt::NoPen);
  painter.setBrush(trackColour);
  painter.drawRoundedRect(track, radius, radius);
  if (showsFocusRing(*this)) {
    painter.setPen(QPen(Theme::accent(appearance), 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(track.adjusted(-1.5, -1.5, 1.5, 1.5), radius + 1.5, radius + 1.5);
    // The shadow and knob below are fills only; the ring's pen would outline them.
    painter.setPen(Qt::NoPen);
  }

  // A regular track of 38 by 22 gives a knob of 19, with its left edge at 1.5 when off and at 17.5
  // when on.
  const qreal knob = track.height() - 2 * kKnobInset;
  const qreal x = isChecked() ? track.right() - kKnobInset - knob : track.left() + kKnobInset;
  const QRectF knobRect(x, track.top() + kKnobInset, knob, knob);
  // A soft shadow one half point below the knob, as the platform's switch has.
  painter.setBrush(QColor(0, 0, 0, dark ? 90 : 45));
  painter.drawEllipse(knobRect.translated(0, 0.5).adjusted(-0.25, -0.25, 0.25, 0.25));
  painter.setBrush(dark ? QColor(236, 236, 236) : QColor(255, 255, 255));
  painter.drawEllipse(knobRect);
}

}  // namespace tarnwick
