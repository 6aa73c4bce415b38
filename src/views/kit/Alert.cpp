#include "views/kit/Alert.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "views/kit/Fonts.h"
#include "views/kit/PushButton.h"
#include "views/kit/Text.h"

namespace tarnwick {

namespace {

constexpr int kPadding = 20;
constexpr int kMinimumWidth = 280;
constexpr int kMaximumTextWidth = 320;

}  // namespace

Alert::Alert(const QString& title, const QString& message, QWidget* parent)
    : QDialog(parent), buttons_(new QHBoxLayout) {
  setWindowTitle(title);
  setWindowModality(Qt::WindowModal);
  setMinimumWidth(kMinimumWidth);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  column->setSpacing(8);
  QLabel* heading = plainLabel(title, Fonts::headline());
  heading->setWordWrap(true);
  heading->setMaximumWidth(kMaximumTextWidth);
  column->addWidget(heading);
  if (!message.isEmpty()) {
    QLabel* text = plainLabel(message, Fonts::callout(), TextTone::secondary);
    text->setWordWrap(true);
    text->setMaximumWidth(kMaximumTextWidth);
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
