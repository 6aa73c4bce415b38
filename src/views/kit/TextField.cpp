/*
 * Builds a text field from a frameless, transparent line edit laid out inside a widget that paints
 * the background and border. Typing, cursor and prompt stay with the line edit, while the outer
 * widget reads its focus to choose the border.
 */
#include "views/kit/TextField.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>

#include "views/kit/ContinuousCorners.h"
#include "views/kit/Fonts.h"
#include "views/kit/Theme.h"

namespace tarnwick {

namespace {

constexpr int kTextFieldHeight = 26;
constexpr int kTextFieldInset = 7;
constexpr qreal kTextFieldRadius = 6;

}  // namespace

TextField::TextField(const QString& prompt, QWidget* parent)
    : QWidget(parent), edit_(new QLineEdit) {
  edit_->setFrame(false);
  edit_->setPlaceholderText(prompt);
  edit_->setAccessibleName(prompt);
  edit_->setFont(Fonts::body());
  // The field draws its own face: the line edit only shows its text on it.
  edit_->setAttribute(Qt::WA_TranslucentBackground);
  edit_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
  setFixedHeight(kTextFieldHeight);
  // Focus given to the field goes on to the line edit, which is what paintEvent asks about.
  setFocusProxy(edit_);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kTextFieldInset, 0, kTextFieldInset, 0);
  // The line edit was made without a parent; adding it to this widget's layout makes the field its
  // owner.
  row->addWidget(edit_);
  connect(edit_, &QLineEdit::cursorPositionChanged, this, [this] { update(); });
}

void TextField::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const Appearance appearance = Theme::appearance(*this);
  // Half a unit in on each side: a field 100 wide has its face from 0.5 to 99.5.
  const QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  fillContinuous(painter, face, kTextFieldRadius, Theme::card(appearance));
  const bool focused = edit_->hasFocus();
  strokeContinuousInside(painter, face, kTextFieldRadius,
                         focused ? Theme::accent(appearance) : Theme::foreground(appearance, 0.16),
                         focused ? 2 : 1);
}

}  // namespace tarnwick
