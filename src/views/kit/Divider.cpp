/*
 * Paints a line one point thick, horizontal unless it was made by vertical(). The size limits hold
 * the widget to that thickness, and vertical_ tells the painting which way to run.
 */
#include "views/kit/Divider.h"

#include <QPainter>

#include "views/kit/Theme.h"

namespace tarnwick {

Divider::Divider(int inset, QWidget* parent) : Divider(inset, inset, parent) {}

Divider::Divider(int leadingInset, int trailingInset, QWidget* parent)
    : QWidget(parent), inset_(leadingInset), trailingInset_(trailingInset) {
  setFixedHeight(1);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFocusPolicy(Qt::NoFocus);
}

Divider* Divider::vertical() {
  auto* divider = new Divider;
  divider->vertical_ = true;
  // The constructor fixed the height at 1, which sets both limits, so both are lifted before the
  // line can grow with its layout.
  divider->setMinimumHeight(0);
  divider->setMaximumHeight(QWIDGETSIZE_MAX);
  divider->setFixedWidth(1);
  divider->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  return divider;
}

void Divider::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QColor line = Theme::line(Theme::appearance(*this));
  if (vertical_) {
    painter.fillRect(QRect(0, 0, 1, height()), line);
    return;
  }
  painter.fillRect(QRect(inset_, 0, width() - inset_ - trailingInset_, 1), line);
}

}  // namespace tarnwick
