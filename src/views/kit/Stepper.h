#pragma once

#include <QAbstractSlider>

namespace tarnwick {

// The platform's stepper beside the number it sets: the value in digits of equal width, then a
// narrow button whose upper half steps up and lower half steps down, within the range. For
// accessibility it is one adjustable element whose value is the number.
class Stepper : public QAbstractSlider {
 public:
  Stepper(const QString& accessibleName, int minimum, int maximum, QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QRectF buttonRect() const;
  QRectF numberRect() const;

  int pressed_ = 0;  // +1 while the upper half is held, -1 the lower
};

}  // namespace tarnwick
