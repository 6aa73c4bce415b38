/*
 * Draws the two small controls of the plate by hand: a push button with a filled, outlined shape,
 * and a search capsule. The button is sized from the same font it paints with. In the search bar,
 * setTexts stores the strings and asks for a repaint, while resizeEvent alone moves the clear
 * button. Painting then works leftwards from that button's geometry, so the count and the query
 * depend on the button having been placed first.
 */
#include "views/switcher/PlateControls.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <cmath>

#include "views/kit/ContinuousCorners.h"
#include "views/kit/Fonts.h"
#include "views/kit/SymbolButton.h"
#include "views/kit/Symbols.h"
#include "views/kit/Text.h"
#include "views/kit/Theme.h"

namespace tarnwick {

namespace {

// The plate button: 8 points beside its title, 3 above and below, corners of 5.
constexpr qreal kButtonSide = 8;
constexpr qreal kButtonVertical = 3;
constexpr qreal kButtonRadius = 5;

// The search bar: its capsule is 5 points lower than its row, 10 points inside its ends, its
// parts 8 points apart, in the system font of 13 points.
constexpr qreal kCapsuleShrink = 5;
constexpr qreal kPlateControlsSearchPadding = 10;
constexpr qreal kPlateControlsSearchSpacing = 8;
// Shared by the query's font, the magnifying glass and the clear symbol, so a change here also
// moves where the query starts.
constexpr int kSearchFontSize = 13;
constexpr qreal kCapsuleOpacity = 0.055;

}  // namespace

// The font set here is what sizeHint measures and paintEvent draws with; setting another later
// changes both.
PlateButton::PlateButton(const QString& title, const QString& help, QWidget* parent)
    : QAbstractButton(parent), help_(help) {
  setText(title);
  setAccessibleName(title);
  setAccessibleDescription(help);
  setFont(Fonts::caption());
  setFocusPolicy(Qt::NoFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Rounded up so that the title is never cut by a fraction: a title 60.2 wide gives 60.2 + 16 =
// 76.2, hence 77.
QSize PlateButton::sizeHint() const {
  const QFontMetricsF metrics(font());
  return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()) + 2 * kButtonSide)),
          static_cast<int>(std::ceil(metrics.height() + 2 * kButtonVertical))};
}

// The help text lives in help_ and not in the widget's own tool tip property, so the base class
// would have nothing to show. Other events must still reach it, or clicks would stop working.
bool PlateButton::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), plainToolTip(help_), this);
    return true;
  }
  return QAbstractButton::event(event);
}

void PlateButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const Appearance appearance = Theme::appearance(*this);
  // Half a unit in on each side keeps the smoothed edge inside the widget: 100 by 20 becomes 99 by
  // 19.
  const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  fillContinuous(painter, shape, kButtonRadius, Theme::foreground(appearance, isDown() ? 0.16 : 0.08));
  strokeContinuousInside(painter, shape, kButtonRadius, Theme::foreground(appearance, 0.1), 0.5);
  painter.setFont(font());
  painter.setPen(Theme::primaryText(appearance));
  painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}

SwitcherSearchBar::SwitcherSearchBar(QWidget* parent)
    : QWidget(parent),
      clear_(new SymbolButton("xmark.circle.fill", kSearchFontSize, &Theme::secondaryText, "Clear search", this)) {
  clear_->setFocusPolicy(Qt::NoFocus);  // the panel never takes the keyboard
  setFont(Fonts::system(kSearchFontSize));
}

void SwitcherSearchBar::setTexts(const QString& query, const QString& count) {
  // Unchanged texts cost no repaint.
  if (query == query_ && count == count_) return;
  query_ = query;
  count_ = count;
  update();
}

// Both placing and painting use this shape, so they agree. A row 33 high gives a capsule 28 high
// starting at 2.5; the floor of 1 keeps the height positive in a row of 5 or less.
QRectF SwitcherSearchBar::capsule() const {
  const qreal shape = std::max<qreal>(height() - kCapsuleShrink, 1);
  return QRectF(0, (height() - shape) / 2, width(), shape);
}

void SwitcherSearchBar::resizeEvent(QResizeEvent*) {
  const QRectF shape = capsule();
  const QSize button = clear_->sizeHint();
  // Widget geometry is in whole units, hence the rounding. With a width of 300 and a button 16
  // wide, its left edge is 300 - 10 - 16 = 274.
  clear_->setGeometry(
      static_cast<int>(std::lround(shape.right() - kPlateControlsSearchPadding - button.width())),
      static_cast<int>(std::lround(shape.center().y() - button.height() / 2.0)), button.width(),
      button.height());
}

void SwitcherSearchBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const Appearance appearance = Theme::appearance(*this);
  const QRectF shape = capsule();
  fillContinuous(painter, shape, shape.height() / 2, Theme::foreground(appearance, kCapsuleOpacity));

  const qreal glass = symbolExtent(kSearchFontSize);
  qreal x = shape.left() + kPlateControlsSearchPadding;
  paintSymbol(painter, QRectF(x, shape.center().y() - glass / 2, glass, glass), "magnifyingglass",
              kSearchFontSize, QFont::Normal, Theme::secondaryText(appearance));
  x += glass + kPlateControlsSearchSpacing;

  // From the right: the clear button, then the count at its full width.
  const qreal clearLeft = clear_->geometry().left();
  const QFont countFont = Fonts::caption();
  const qreal countWidth = QFontMetricsF(countFont).horizontalAdvance(count_);
  // With the button at 274 and a count 60 wide, this is 274 - 8 - 60 = 206.
  const qreal countLeft = clearLeft - kPlateControlsSearchSpacing - countWidth;
  painter.setFont(countFont);
  painter.setPen(Theme::secondaryText(appearance));
  painter.drawText(QRectF(countLeft, shape.top(), countWidth + 1, shape.height()),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, count_);

  // The query gets only what the count leaves over, and zero rather than a negative width when the
  // bar is too narrow.
  const qreal queryWidth = std::max<qreal>(countLeft - kPlateControlsSearchSpacing - x, 0);
  const QFontMetricsF metrics(font());
  painter.setFont(font());
  painter.setPen(Theme::primaryText(appearance));
  painter.drawText(QRectF(x, shape.top(), queryWidth, shape.height()),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   metrics.elidedText(query_, Qt::ElideLeft, queryWidth));
}

}  // namespace tarnwick
