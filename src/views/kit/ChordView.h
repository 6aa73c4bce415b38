#pragma once

#include <QStringList>
#include <QWidget>

#include "models/input/Shortcut.h"

namespace tarnwick {

// A shortcut as a row of key caps, 3 points apart, one per label on the given keycaps. For
// accessibility it is one element named by its labels joined with " + ".
class ChordView : public QWidget {
 public:
  ChordView(const Shortcut& shortcut, KeyboardKeycaps keycaps, QWidget* parent = nullptr);

  void setShortcut(const Shortcut& shortcut, KeyboardKeycaps keycaps);
  QStringList labels() const { return labels_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QStringList labels_;
};

}  // namespace tarnwick
