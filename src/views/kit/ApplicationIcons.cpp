#include "views/kit/ApplicationIcons.h"

#include <QPainter>

#include "views/kit/Accessibility.h"

namespace tarnwick {

ApplicationIconView::ApplicationIconView(QImage image, int side, QWidget* parent)
    : QWidget(parent), image_(std::move(image)) {
  setFixedSize(side, side);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  markDecorative(*this);
}

void ApplicationIconView::paintEvent(QPaintEvent*) {
  if (image_.isNull()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // Scaled once to the pixels it covers: a large icon shrunk in one step by the painter aliases.
  const QSize pixels = (QSizeF(size()) * devicePixelRatioF()).toSize();
  QImage scaled = image_.scaled(pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  scaled.setDevicePixelRatio(devicePixelRatioF());
  const QSizeF drawn = QSizeF(scaled.size()) / devicePixelRatioF();
  painter.drawImage(QPointF((width() - drawn.width()) / 2, (height() - drawn.height()) / 2),
                    scaled);
}

}  // namespace tarnwick
