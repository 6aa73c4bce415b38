#include "views/kit/FocusRing.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPointer>
#include <QWidget>

namespace tarnwick {

namespace {

// Notes how the focus came to each widget that takes it. Lives as long as the application.
class FocusReasons : public QObject {
 public:
  explicit FocusReasons(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

  bool byKeyboard(const QWidget& widget) const {
    return focused_ == &widget && (reason_ == Qt::TabFocusReason || reason_ == Qt::BacktabFocusReason);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusIn && watched->isWidgetType()) {
      focused_ = static_cast<QWidget*>(watched);
      reason_ = static_cast<QFocusEvent*>(event)->reason();
    }
    return false;
  }

 private:
  QPointer<QWidget> focused_;
  Qt::FocusReason reason_ = Qt::OtherFocusReason;
};

}  // namespace

bool showsFocusRing(const QWidget& widget) {
  if (!widget.hasFocus() || !qApp) return false;
  static FocusReasons* reasons = new FocusReasons(qApp);
  return reasons->byKeyboard(widget);
}

}  // namespace tarnwick
