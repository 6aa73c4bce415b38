#pragma once

#include <QPointer>

class QScrollArea;
class QWidget;

namespace tarnwick {

// Keeps what the pointer rests on where it is on the screen while a page in a scroll area changes
// its layout above it (a message appearing under the page's heading). Made before the change;
// `follow` after it settles the layouts at once, before anything is drawn, and scrolls the area
// by as much as the change moved that widget. A change below the pointer, or with the pointer
// outside the area, scrolls nothing.
class StillUnderPointer {
 public:
  explicit StillUnderPointer(QWidget& page);

  // How far the area could not scroll, for want of room below the page (the whole page shows).
  int follow();

 private:
  QPointer<QWidget> page_;
  QPointer<QScrollArea> area_;
  QPointer<QWidget> anchor_;  // the widget under the pointer
  int top_ = 0;               // its top on the screen before the change
};

}  // namespace tarnwick
