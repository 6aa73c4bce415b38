#pragma once

#include <QWidget>

class QPainter;

namespace tarnwick {

// The application's logo: a dark green rounded square with a mint bracket and arrow. It has no
// size of its own; callers give it a square frame (33 by 33 in the sidebar). Decorative: it has
// no accessible name and takes no clicks.
class BrandMark : public QWidget {
 public:
  explicit BrandMark(QWidget* parent = nullptr);

  // Draws the logo into `frame`, scaled by the frame's width (the design is 36 units square).
  static void paint(QPainter& painter, const QRectF& frame);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace tarnwick
