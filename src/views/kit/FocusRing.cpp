#include "views/kit/FocusRing.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace tarnwick {

namespace {

bool isTabKey(const QEvent& event) {
  if (event.type() != QEvent::KeyPress) return false;
  const int key = static_cast<const QKeyEvent&>(event).key();
  return key == Qt::Key_Tab || key == Qt::Key_Backtab;
}

bool isPointerPress(QEvent::Type type) {
  return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
         type == QEvent::TouchBegin || type == QEvent::TabletPress;
}

// Notes whether the focus came to the focused widget by keyboard navigation. Qt also reports a
// move as Tab when it passes the focus on from a widget being hidden (a page replaced after a
// click), so only a focus change made while a Tab key press is being handled counts.
class FocusReasons : public QObject {
 public:
  explicit FocusReasons(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

  bool byKeyboard(const QWidget& widget) const { return focused_ == &widget && byKeyboard_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress) {
      // The application sees a key press first, then the widget it goes to; the focus moves
      // while the latter is handled.
      tabbing_ = isTabKey(*event);
    } else if (type == QEvent::KeyRelease || isPointerPress(type)) {
      tabbing_ = false;
    } else if (type == QEvent::FocusIn && watched->isWidgetType()) {
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      auto* widget = static_cast<QWidget*>(watched);
      // A window coming back gives the focus back as it was, ring and all.
      if (reason == Qt::ActiveWindowFocusReason && widget == focused_) return false;
      focused_ = widget;
      byKeyboard_ =
          tabbing_ && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason);
    }
    return false;
  }

 private:
  QPointer<QWidget> focused_;
  bool byKeyboard_ = false;
  bool tabbing_ = false;
};

// One per application object: a test program may make more than one in turn.
FocusReasons& focusReasons() {
  static QPointer<QObject> reasons;
  if (!reasons) reasons = new FocusReasons(qApp);
  return static_cast<FocusReasons&>(*reasons);
}

}  // namespace

void trackFocusReasons() {
  if (qApp) focusReasons();
}

bool showsFocusRing(const QWidget& widget) {
  if (!widget.hasFocus() || !qApp) return false;
  return focusReasons().byKeyboard(widget);
}

}  // namespace tarnwick
