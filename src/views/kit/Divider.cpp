#include "views/kit/Divider.h"

#include <QPainter>

#include "views/kit/Theme.h"

namespace tarnwick {

Divider::Divider(int inset, QWidget* parent) : QWidget(parent), inset_(inset) {
  setFixedHeight(1);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFocusPolicy(Qt::NoFocus);
}

void Divider::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(QRect(inset_, 0, width() - 2 * inset_, 1),
                   Theme::line(Theme::appearance(*this)));
}

}  // namespace tarnwick
