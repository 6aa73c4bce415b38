#pragma once

#include <QRectF>
#include <QStringList>
#include <QWidget>
#include <vector>

#include "models/input/Shortcut.h"

namespace tarnwick {

// A shortcut as a row of key caps, 3 points apart, one per label on the given keycaps. For
// accessibility it is one element named by its labels joined with " + ".
class ChordView : public QWidget {
 public:
  ChordView(const Shortcut& shortcut, KeyboardKeycaps keycaps, QWidget* parent = nullptr);

  void setShortcut(const Shortcut& shortcut, KeyboardKeycaps keycaps);
  QStringList labels() const { return labels_; }
  // Where each cap is drawn, in the view's coordinates, in the order of the labels.
  std::vector<QRectF> capRects() const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QStringList labels_;
};

}  // namespace tarnwick
