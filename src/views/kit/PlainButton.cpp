/*
 * Makes a layout of child widgets act as one button: the size comes from the layout, the children
 * are closed to the mouse as they arrive, and the button paints behind them only while it is
 * pressed or shows its focus ring.
 */
#include "views/kit/PlainButton.h"

#include <QChildEvent>
#include <QLayout>
#include <QPainter>

#include "views/kit/ContinuousCorners.h"
#include "views/kit/Theme.h"
#include "views/kit/FocusRing.h"

namespace tarnwick {

namespace {

constexpr qreal kPlainButtonRadius = 6;

}  // namespace

PlainButton::PlainButton(QWidget* parent) : QAbstractButton(parent) {
  setFocusPolicy(Qt::TabFocus);
  setCursor(Qt::PointingHandCursor);
}

void PlainButton::setContent(QLayout* layout) { setLayout(layout); }

// Without content this is an invalid size (-1 by -1), which Qt reads as no recommendation.
QSize PlainButton::sizeHint() const { return layout() ? layout()->sizeHint() : QSize(); }

QSize PlainButton::minimumSizeHint() const { return layout() ? layout()->minimumSize() : QSize(); }

void PlainButton::childEvent(QChildEvent* event) {
  QAbstractButton::childEvent(event);
  // The content is for the eye: every click belongs to the button.
  if (event->added() && event->child()->isWidgetType()) {
    // The child may still be under construction when this event arrives, so only its QWidget part
    // may be used here. The attribute covers the child's own children too.
    static_cast<QWidget*>(event->child())->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
}

void PlainButton::paintEvent(QPaintEvent*) {
  const bool ring = showsFocusRing(*this);
  if (!ring && !isDown()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const Appearance appearance = Theme::appearance(*this);
  if (isDown())
    fillContinuous(painter, rect(), kPlainButtonRadius, Theme::foreground(appearance, 0.04));
  if (ring) {
    QColor ring = Theme::accent(appearance);
    ring.setAlphaF(0.55f);
    // Drawn after the press fill, so the ring stays on top when both show.
    strokeContinuousInside(painter, rect(), kPlainButtonRadius, ring, 2);
  }
}

}  // namespace tarnwick
