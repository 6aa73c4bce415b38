#include "views/kit/Alert.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "views/kit/Fonts.h"
#include "views/kit/PushButton.h"
#include "views/kit/Text.h"

namespace tarnwick {

namespace {

constexpr int kPadding = 20;
constexpr int kMinimumTextWidth = 260;
constexpr int kMaximumTextWidth = 360;
// Room the window's title bar keeps beside its title for its buttons.
constexpr int kTitleBarButtons = 110;

// The column's width: the widest line the texts would take, within bounds, and wide enough for
// the title bar to show the title whole.
int textWidth(const QString& title, const QString& message) {
  qreal widest = QFontMetricsF(Fonts::headline()).horizontalAdvance(title);
  for (const QString& line : message.split('\n')) {
    widest = std::max(widest, QFontMetricsF(Fonts::callout()).horizontalAdvance(line));
  }
  const qreal titleBar = QFontMetricsF(QApplication::font()).horizontalAdvance(title) +
                         kTitleBarButtons - 2 * kPadding;
  return std::clamp(static_cast<int>(std::ceil(std::max(widest, titleBar))), kMinimumTextWidth,
                    kMaximumTextWidth);
}

}  // namespace

Alert::Alert(const QString& title, const QString& message, QWidget* parent)
    : QDialog(parent), buttons_(new QHBoxLayout) {
  setWindowTitle(title);
  setWindowModality(Qt::WindowModal);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  column->setSpacing(8);
  // Wrapping labels of a fixed width: a wrapping label left to choose its own width picks a
  // narrow one, and the alert would shrink around it.
  const int width = textWidth(title, message);
  QLabel* heading = wrappedLabel(title, Fonts::headline());
  heading->setFixedWidth(width);
  column->addWidget(heading);
  if (!message.isEmpty()) {
    QLabel* text = wrappedLabel(message, Fonts::callout(), TextTone::secondary);
    text->setFixedWidth(width);
    column->addWidget(text);
  }
  column->addSpacing(10);
  buttons_->setSpacing(8);
  buttons_->addStretch();
  column->addLayout(buttons_);
  column->setSizeConstraint(QLayout::SetFixedSize);
}

PushButton* Alert::addButton(const QString& title, Role role, std::function<void()> action) {
  auto* button = new PushButton(title);
  button->setDestructive(role == Role::destructive);
  button->setAutoDefault(role == Role::cancel);
  buttons_->addWidget(button);
  connect(button, &QPushButton::clicked, this, [this, role, action = std::move(action)] {
    if (action) action();
    if (role == Role::cancel) {
      reject();
    } else {
      accept();
    }
  });
  if (role == Role::cancel) button->setFocus();
  return button;
}

}  // namespace tarnwick
