/*
 * Lays out and paints a card's action buttons on a capsule. setActions reuses the buttons it has,
 * gives each its action and look, and sizes the pill around them; where the pill sits is left to
 * its owner. A click passes the button's current action to the callback given at construction.
 */
#include "views/switcher/EntryActionPill.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <cmath>

#include "views/kit/ContinuousCorners.h"
#include "views/kit/Symbols.h"
#include "views/kit/Text.h"
#include "views/kit/Theme.h"

namespace tarnwick {

namespace {

constexpr qreal kSymbolOpacity = 0.8;

QColor tintColour(ActionTint tint, Appearance appearance) {
  switch (tint) {
    case ActionTint::red: return Theme::systemRed(appearance);
    case ActionTint::yellow: return Theme::systemYellow(appearance);
    case ActionTint::green: return Theme::systemGreen(appearance);
  }
  // Reached only by a value that is none of the enumerators.
  return Theme::systemRed(appearance);
}

}  // namespace

EntryActionButton::EntryActionButton(QWidget* parent) : QAbstractButton(parent) {
  setFocusPolicy(Qt::NoFocus);  // the panel never takes the keyboard
  setCursor(Qt::ArrowCursor);
}

void EntryActionButton::setAction(const EntryAction& action, const EntryLook& look) {
  action_ = action;
  symbolSize_ = look.actionSymbolSize;
  setAccessibleName(qtText(action.accessibleLabel));
  const int side = static_cast<int>(std::lround(look.actionSide));
  setFixedSize(side, side);
  update();
}

// The help text lives in the action, not in the widget's toolTip property, so the event is
// answered here and goes no further.
bool EntryActionButton::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    QToolTip::showText(help->globalPos(), plainToolTip(qtText(action_.help)), this);
    return true;
  }
  return QAbstractButton::event(event);
}

void EntryActionButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const Appearance appearance = Theme::appearance(*this);
  QColor disc = tintColour(action_.tint, appearance);
  if (isDown()) disc = disc.darker(115);
  painter.setPen(Qt::NoPen);
  painter.setBrush(disc);
  painter.drawEllipse(QRectF(rect()));
  // Keeps at least size 1: a symbol size of 0.4 would round to 0.
  const int size = std::max(1, static_cast<int>(std::lround(symbolSize_)));
  paintSymbol(painter, QRectF(rect()), action_.symbol, size, QFont::Bold,
              QColor::fromRgbF(0, 0, 0, static_cast<float>(kSymbolOpacity)));
}

EntryActionPill::EntryActionPill(std::function<void(SwitchWindowAction)> perform, QWidget* parent)
    : QWidget(parent), perform_(std::move(perform)) {
  setFocusPolicy(Qt::NoFocus);
}

// The pool of buttons grows but never shrinks; those beyond the actions are hidden, so buttons()
// may be longer than the list last set.
void EntryActionPill::setActions(const std::vector<EntryAction>& actions, const EntryLook& look) {
  while (buttons_.size() < actions.size()) {
    auto* button = new EntryActionButton(this);
    // The action is read at the click, not captured, because a reused button may have been given
    // another one since. The callback must not be empty: calling an empty std::function throws.
    connect(button, &QAbstractButton::clicked, this, [this, button] { perform_(button->action()); });
    buttons_.push_back(button);
  }
  const qreal padding = look.pillPadding;
  qreal x = padding;
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    EntryActionButton* button = buttons_[i];
    button->setVisible(i < actions.size());
    if (i >= actions.size()) continue;
    button->setAction(actions[i], look);
    button->move(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(padding)));
    // x stays unrounded, so rounding errors do not add up: with padding 4, side 16.4 and spacing 4
    // the buttons start at 4, 24 and 45 (from 44.8).
    x += look.actionSide + look.actionSpacing;
  }
  const qreal count = static_cast<qreal>(actions.size());
  // Three buttons of 16 with spacing 4 and padding 4 take 48 + 8 + 8 = 64. For no actions the max
  // keeps the spacing from going negative, leaving the padding alone.
  const qreal width = count * look.actionSide + std::max(count - 1, 0.0) * look.actionSpacing + 2 * padding;
  setFixedSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(look.actionSide + 2 * padding)));
}

void EntryActionPill::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF capsule(rect());
  // A radius of half the height rounds the ends fully.
  fillContinuous(painter, capsule, capsule.height() / 2, Theme::regularMaterial(Theme::appearance(*this)));
}

}  // namespace tarnwick
