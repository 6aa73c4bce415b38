#pragma once

#include <QString>
#include <QWidget>

#include "views/kit/Theme.h"

class QPainter;

namespace tarnwick {

// One key cap: the label in 11-point monospaced medium text, 6 points of room on either side, at
// least 22 points tall, on a faint continuous rounded rectangle with a hairline border.
class Keycap : public QWidget {
 public:
  explicit Keycap(const QString& label, QWidget* parent = nullptr);

  QString label() const { return label_; }
  QSize sizeHint() const override;

  // The size of a cap for `label`, and the cap drawn in `rect`: shared with ChordView, which
  // draws its caps itself so that it reads as one element.
  static QSizeF capSize(const QString& label);
  static void paint(QPainter& painter, const QRectF& rect, const QString& label,
                    Appearance appearance);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString label_;
};

}  // namespace tarnwick
