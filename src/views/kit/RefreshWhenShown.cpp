/*
 * Runs the refresh callback at once or puts it off until the view's next Show event; the debt is a
 * single flag, so ten requests while hidden cost one call.
 */
#include "views/kit/RefreshWhenShown.h"

#include <QEvent>
#include <QWidget>

namespace tarnwick {

RefreshWhenShown::RefreshWhenShown(QWidget& view, std::function<void()> refresh)
    : QObject(&view), view_(view), refresh_(std::move(refresh)), wasShown_(view.isVisible()) {
  view_.installEventFilter(this);
}

void RefreshWhenShown::request() {
  if (wasShown_ && !view_.isVisible()) {
    stale_ = true;
    return;
  }
  stale_ = false;
  refresh_();
}

bool RefreshWhenShown::eventFilter(QObject* watched, QEvent* event) {
  // Before the view's own show handling and its first paint.
  if (watched == &view_ && event->type() == QEvent::Show) {
    wasShown_ = true;
    if (stale_) {
      // Cleared first, so that a request put off during refresh_ is not wiped out afterwards.
      stale_ = false;
      refresh_();
    }
  }
  return false;
}

}  // namespace tarnwick
