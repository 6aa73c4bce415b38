#pragma once

#include <QObject>
#include <functional>

class QWidget;

namespace tarnwick {

// Refreshes a view when what it shows changed, as long as it is shown. A view put away (hidden
// after it was shown: a replaced page waiting to be deleted, a window closed) is refreshed once,
// when it shows again, instead of at every change: a slider's drag would otherwise refresh it at
// every step. A view not shown yet is refreshed at once, so it is right whenever it shows.
// It is the view's child, and goes with it.
class RefreshWhenShown final : public QObject {
 public:
  RefreshWhenShown(QWidget& view, std::function<void()> refresh);

  // What the view shows changed.
  void request();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget& view_;
  std::function<void()> refresh_;
  bool wasShown_ = false;
  bool stale_ = false;
};

}  // namespace tarnwick
