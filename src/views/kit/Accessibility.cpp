#include "views/kit/Accessibility.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QMenu>
#include <QPushButton>
#include <mutex>

namespace tarnwick {

namespace {

constexpr char kDecorative[] = "tarnwickDecorative";
constexpr char kValue[] = "tarnwickAccessibleValue";
constexpr char kMaker[] = "tarnwickAccessibleMaker";

// A decorative view, should anyone ask for it directly: nothing to read and nothing inside.
class DecorativeAccessible final : public QAccessibleWidget {
 public:
  explicit DecorativeAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::NoRole) {}
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text) const override { return {}; }
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.invisible = true;
    return state;
  }
};

// A plain container: Qt lists every child widget; decorative ones are left out here.
class ContainerAccessible final : public QAccessibleWidget {
 public:
  explicit ContainerAccessible(QWidget* widget) : QAccessibleWidget(widget) {}
  int childCount() const override { return static_cast<int>(children().size()); }
  QAccessibleInterface* child(int index) const override {
    const QList<QWidget*> shown = children();
    return index >= 0 && index < shown.size()
               ? QAccessible::queryAccessibleInterface(shown.at(index))
               : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return children().indexOf(qobject_cast<QWidget*>(child ? child->object() : nullptr));
  }

 private:
  // The children Qt would list, in its order, less the decorative ones.
  QList<QWidget*> children() const {
    QList<QWidget*> shown;
    for (QObject* object : widget()->children()) {
      auto* child = qobject_cast<QWidget*>(object);
      if (!child || child->isWindow() || qobject_cast<QMenu*>(child) || isDecorative(*child))
        continue;
      shown.append(child);
    }
    return shown;
  }
};

// A push button whose title is a choice: its value is that title; pressing it opens its menu.
class ValueButtonAccessible final : public QAccessibleWidget {
 public:
  explicit ValueButtonAccessible(QPushButton* button)
      : QAccessibleWidget(button, QAccessible::Button) {}

  QAccessible::Role role() const override {
    return button()->menu() ? QAccessible::ButtonMenu : QAccessible::Button;
  }

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Value) return accessibleValue(*button());
    if (kind == QAccessible::Name && button()->accessibleName().isEmpty()) return button()->text();
    return QAccessibleWidget::text(kind);
  }
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.hasPopup = button()->menu() != nullptr;
    state.pressed = button()->isDown();
    return state;
  }
  QStringList actionNames() const override {
    if (!button()->isEnabled()) return {};
    return {button()->menu() ? showMenuAction() : pressAction()};
  }
  void doAction(const QString& name) override {
    if (!button()->isEnabled()) return;
    if (name == showMenuAction() && button()->menu()) {
      button()->showMenu();
    } else if (name == pressAction()) {
      button()->click();
    }
  }

 private:
  QPushButton* button() const { return static_cast<QPushButton*>(widget()); }
};

QAccessibleInterface* kitFactory(const QString& className, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (!widget) return nullptr;
  if (isDecorative(*widget)) return new DecorativeAccessible(widget);
  if (const QVariant maker = widget->property(kMaker); maker.isValid()) {
    return reinterpret_cast<AccessibleMaker>(maker.value<quintptr>())(widget);
  }
  if (auto* button = qobject_cast<QPushButton*>(widget);
      button && button->property(kValue).isValid()) {
    return new ValueButtonAccessible(button);
  }
  // Reached only when no more particular interface answered for the widget's own classes.
  if (className == QLatin1String("QWidget") && !widget->isWindow())
    return new ContainerAccessible(widget);
  return nullptr;
}

void installFactory() {
  static std::once_flag installed;
  std::call_once(installed, [] { QAccessible::installFactory(kitFactory); });
}

// Qt makes a widget's element as soon as the widget reports a change (a name set in its
// constructor), before a view could say how it wants to be read: drop that one, so that the
// next request is answered afresh.
void renewInterface(QWidget& widget) {
  if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&widget)) {
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
  }
}

}  // namespace

void markDecorative(QWidget& widget) {
  installFactory();
  widget.setProperty(kDecorative, true);
  widget.setFocusPolicy(Qt::NoFocus);
  renewInterface(widget);
}

bool isDecorative(const QObject& object) { return object.property(kDecorative).toBool(); }

void setAccessibleValue(QAbstractButton& button, const QString& value) {
  installFactory();
  const QVariant was = button.property(kValue);
  if (was.isValid() && was.toString() == value) return;
  button.setProperty(kValue, value);
  if (!was.isValid()) renewInterface(button);
  if (QAccessible::isActive()) {
    QAccessibleValueChangeEvent event(&button, value);
    QAccessible::updateAccessibility(&event);
  }
}

QString accessibleValue(const QAbstractButton& button) {
  return button.property(kValue).toString();
}

void setAccessibleMaker(QWidget& widget, AccessibleMaker maker) {
  installFactory();
  widget.setProperty(kMaker, QVariant::fromValue(reinterpret_cast<quintptr>(maker)));
  renewInterface(widget);
}

}  // namespace tarnwick
