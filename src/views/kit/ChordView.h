#pragma once

#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <QWidget>
#include <vector>

#include "models/input/Shortcut.h"

namespace tarnwick {

// A shortcut as a row of key caps, 3 points apart, one per label on the given keycaps. Given a
// line width, the caps that would pass it continue on a line below, 3 points lower, so a long
// chord in a narrow column shows whole. For accessibility it is one element named by its labels
// joined with " + ".
class ChordView : public QWidget {
 public:
  ChordView(const Shortcut& shortcut, KeyboardKeycaps keycaps, QWidget* parent = nullptr);

  void setShortcut(const Shortcut& shortcut, KeyboardKeycaps keycaps);
  // The widest a line of caps may be; 0 (as built) keeps every cap on one line.
  void setLineWidth(int width);
  // Lines as wide as the view: it takes the width its layout gives it, down to its widest cap,
  // and is as tall as its lines at that width. Its size hint is the chord on one line.
  void wrapAtItsWidth();
  // How wide a shortcut's caps are on one line on the given keycaps.
  static int oneLineWidth(const Shortcut& shortcut, KeyboardKeycaps keycaps);
  QStringList labels() const { return labels_; }
  // Where each cap is drawn, in the view's coordinates, in the order of the labels.
  std::vector<QRectF> capRects() const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return wrapsAtItsWidth_; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The caps placed from the top left corner of their lines, `lineWidth` wide at most.
  std::vector<QRectF> placedCaps(int lineWidth) const;

  int lineWidth() const { return wrapsAtItsWidth_ ? width() : lineWidth_; }

  QStringList labels_;
  std::vector<QSizeF> capSizes_;
  int lineWidth_ = 0;
  bool wrapsAtItsWidth_ = false;
};

}  // namespace tarnwick
