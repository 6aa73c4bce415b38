/*
 * Draws a number and a two-part button, and leaves the value, its limits and the keyboard steps to
 * QAbstractSlider. Painting, hit testing and the size hint all derive from the same two
 * rectangles, so they agree on where the button is. A press steps the value at once and records
 * which half is held; the release only clears that mark.
 */
#include "views/kit/Stepper.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "views/kit/FocusRing.h"
#include "views/kit/Fonts.h"
#include "views/kit/PushButton.h"
#include "views/kit/Symbols.h"
#include "views/kit/Theme.h"

namespace tarnwick {

namespace {

constexpr qreal kMinimumNumberWidth = 19;
constexpr qreal kStepperGap = 6;
constexpr qreal kButtonWidth = 15;
constexpr qreal kButtonHeight = 24;
constexpr int kArrowSize = 9;

QFont numberFont() { return Fonts::monospaced(13); }

}  // namespace

Stepper::Stepper(const QString& accessibleName, int minimum, int maximum, QWidget* parent)
    : QAbstractSlider(parent) {
  setAccessibleName(accessibleName);
  // Also brings the initial value of 0 into the range: with a minimum of 3 the stepper starts at
  // 3.
  setRange(minimum, maximum);
  setSingleStep(1);
  // The slider's default page step is 10; with 1, Page Up and Page Down move like the arrow keys.
  setPageStep(1);
  setOrientation(Qt::Vertical);  // the arrow keys up and down step it, as they do a stepper
  setFocusPolicy(Qt::TabFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Measured on the maximum rather than the current value, so the button does not move sideways as
// the number gains or loses digits.
QRectF Stepper::numberRect() const {
  const QFontMetricsF metrics(numberFont());
  const qreal width = std::max(kMinimumNumberWidth,
                               metrics.horizontalAdvance(QString::number(maximum())));
  return {0, 0, width, kButtonHeight};
}

QRectF Stepper::buttonRect() const {
  return {numberRect().right() + kStepperGap, 0, kButtonWidth, kButtonHeight};
}

// Where the maximum fits the least width, this is 19 + 6 + 15 = 40 by 24.
QSize Stepper::sizeHint() const {
  return {static_cast<int>(std::ceil(buttonRect().right())), static_cast<int>(kButtonHeight)};
}

void Stepper::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const Appearance appearance = Theme::appearance(*this);
  painter.setFont(numberFont());
  painter.setPen(isEnabled() ? Theme::primaryText(appearance) : Theme::tertiaryText(appearance));
  painter.drawText(numberRect(), Qt::AlignRight | Qt::AlignVCenter, QString::number(value()));

  const QRectF button = buttonRect();
  // Never passed as pressed, since that would darken the whole face; the held half is shaded below
  // instead.
  paintButtonFace(painter, button, false, false, showsFocusRing(*this), *this);
  const QRectF upper(button.left(), button.top(), button.width(), button.height() / 2);
  const QRectF lower(button.left(), upper.bottom(), button.width(), button.height() / 2);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Theme::foreground(appearance, 0.12));
  // Inset by a point at the outer edges, so that the shade stays off the face's border.
  if (pressed_ > 0) painter.drawRect(upper.adjusted(1, 1, -1, 0));
  if (pressed_ < 0) painter.drawRect(lower.adjusted(1, 0, -1, -2));
  painter.restore();
  const qreal arrow = symbolExtent(kArrowSize);
  const auto colour = [&](bool can) {
    return can && isEnabled() ? Theme::primaryText(appearance) : Theme::tertiaryText(appearance);
  };
  // The two symbol boxes reach past the middle, to 13 and from 10 of the 24 points, which draws
  // the chevrons together. Each is dimmed once the value is at its limit.
  paintSymbol(painter,
              QRectF(upper.center().x() - arrow / 2, upper.bottom() - arrow + 1, arrow, arrow),
              "chevron.up", kArrowSize, QFont::Bold, colour(value() < maximum()));
  paintSymbol(painter, QRectF(lower.center().x() - arrow / 2, lower.top() - 2, arrow, arrow),
              "chevron.down", kArrowSize, QFont::Bold, colour(value() > minimum()));
}

void Stepper::mousePressEvent(QMouseEvent* event) {
  const QRectF button = buttonRect();
  if (event->button() != Qt::LeftButton || !button.contains(event->position())) {
    // Ignored presses, such as one on the number, pass on to the parent widget.
    event->ignore();
    return;
  }
  // The middle line belongs to the lower half: y = 11.9 steps up, y = 12 steps down.
  pressed_ = event->position().y() < button.center().y() ? 1 : -1;
  // The slider keeps the result within the range, so a press at the maximum changes no value
  // though the half is still shaded.
  triggerAction(pressed_ > 0 ? SliderSingleStepAdd : SliderSingleStepSub);
  update();
}

void Stepper::mouseReleaseEvent(QMouseEvent*) {
  pressed_ = 0;
  update();
}

}  // namespace tarnwick
