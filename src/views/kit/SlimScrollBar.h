#pragma once

#include <QScrollBar>

namespace tarnwick {

// A vertical scroll bar drawn as the platform draws its scroll indicator: a slim rounded knob on
// no track, in the foreground colour, a little stronger under the pointer.
class SlimScrollBar : public QScrollBar {
 public:
  explicit SlimScrollBar(QWidget* parent = nullptr);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QRectF knob() const;

  qreal grab_ = -1;  // where in the knob a drag took it; below 0 while not dragging
};

}  // namespace tarnwick
