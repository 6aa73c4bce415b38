/*
 * Draws push buttons by hand: paintButtonFace lays down the shadow, fill, border and focus ring,
 * and PushButton puts its icon, symbol, title and menu chevron on top. QPushButton still holds the
 * title, icon, menu and default state, and the default state selects the accent fill. The size
 * hint and the painting each add up the parts and their gaps, so a change to one needs the same
 * change in the other.
 */
#include "views/kit/PushButton.h"

#include <QDialog>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>
#include <cmath>

#include "platform/qt/DisplayText.h"
#include "views/kit/ContinuousCorners.h"
#include "views/kit/Fonts.h"
#include "views/kit/Theme.h"
#include "views/kit/FocusRing.h"

namespace tarnwick {

namespace {

constexpr qreal kPushButtonRadius = 6;
constexpr qreal kPushButtonSidePadding = 11;
constexpr int kRegularHeight = 24;
constexpr int kLargeHeight = 30;
constexpr qreal kPushButtonGap = 5;
constexpr int kPushButtonChevronSize = 8;

}  // namespace

// Reads only the appearance and the enabled state from `widget`; the caller passes the rest, so
// other kinds of control can share the face. `fillTint` counts only together with
// `filledWithAccent`, and an invalid colour there means the accent.
void paintButtonFace(QPainter& painter, const QRectF& rect, bool pressed, bool filledWithAccent,
                     bool focused, const QWidget& widget, const QColor& fillTint) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const Appearance appearance = Theme::appearance(widget);
  const bool dark = appearance == Appearance::dark;
  // The face sits half a point above its shadow, inside the widget's rectangle.
  const QRectF face = rect.adjusted(0.5, 0.5, -0.5, -1);
  // Painted before the fill, so that an opaque face leaves only the shadow's lower edge in view.
  if (!dark)
    fillContinuous(painter, face.translated(0, 0.5), kPushButtonRadius, QColor(0, 0, 0, 22));
  QColor fill = filledWithAccent
                    ? (fillTint.isValid() ? fillTint : Theme::accent(appearance))
                    : (dark ? Theme::foreground(appearance, 0.17) : QColor(255, 255, 255));
  if (pressed) fill = dark ? fill.lighter(130) : fill.darker(112);
  // Scales the alpha instead of setting it, so a fill that is already translucent fades in
  // proportion: 0.5 becomes 0.3.
  if (!widget.isEnabled()) fill.setAlphaF(fill.alphaF() * 0.6f);
  fillContinuous(painter, face, kPushButtonRadius, fill);
  if (!filledWithAccent) {
    strokeContinuousInside(painter, face, kPushButtonRadius,
                           Theme::foreground(appearance, dark ? 0.08 : 0.13), 1);
  }
  if (focused) {
    // The rectangle grows by half a point on each side and the radius with it, from 6 to 6.5,
    // which keeps the ring's corners parallel to the face's. On an accent fill the ring takes the
    // foreground colour, as an accent ring would not stand out.
    strokeContinuousInside(
        painter, face.adjusted(-0.5, -0.5, 0.5, 0.5), kPushButtonRadius + 0.5,
        filledWithAccent ? Theme::foreground(appearance, 0.5) : Theme::accent(appearance), 2);
  }
  painter.restore();
}

PushButton::PushButton(const QString& title, Size size, QWidget* parent)
    : QPushButton(title, parent), size_(size) {
  setAccessibleName(title);
  setFont(Fonts::system(13, QFont::Medium));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setFocusPolicy(Qt::TabFocus);
}

void PushButton::setSymbol(std::string_view name) {
  if (name == symbol_) return;
  symbol_ = name;
  // A symbol changes the width, so the layout has to ask for the size again; a tint changes only
  // colours and needs just the repaint.
  updateGeometry();
  update();
}

void PushButton::setTint(ThemeColor tint) {
  tint_ = std::move(tint);
  update();
}

void PushButton::setDestructive(bool destructive) {
  destructive_ = destructive;
  update();
}

QSize PushButton::sizeHint() const {
  const QFontMetricsF metrics(font());
  // Each further part brings its own gap: a title 40 wide with an icon 16 wide asks for 40 + 22 +
  // 16 + 5 = 83.
  qreal width = metrics.horizontalAdvance(displayPrefix(text())) + 2 * kPushButtonSidePadding;
  if (!icon().isNull()) width += iconSize().width() + kPushButtonGap;
  if (!symbol_.empty()) width += symbolExtent(font().pixelSize()) + kPushButtonGap;
  if (menu()) width += kPushButtonGap + symbolExtent(kPushButtonChevronSize);
  return {static_cast<int>(std::ceil(width)), size_ == Size::large ? kLargeHeight : kRegularHeight};
}

// Qt moves the default to a focused auto-default button and, outside a dialog, drops it for good
// when the focus leaves. Outside a dialog no key presses the default button, so there the default
// is only the prominent look its owner chose, and the focus leaves it alone.
void PushButton::focusInEvent(QFocusEvent* event) {
  if (qobject_cast<QDialog*>(window())) {
    QPushButton::focusInEvent(event);
  } else {
    // Skips only QPushButton's handling of the default; the base class still does its own focus
    // work.
    QAbstractButton::focusInEvent(event);
  }
}

void PushButton::focusOutEvent(QFocusEvent* event) {
  if (qobject_cast<QDialog*>(window())) {
    QPushButton::focusOutEvent(event);
    return;
  }
  QAbstractButton::focusOutEvent(event);
  // The base class can release a pressed button as the focus leaves, so the pressed look is put
  // back after that call, not before it.
  if (menu() && menu()->isVisible()) setDown(true);  // as the pull-down's menu is open
}

void PushButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const Appearance appearance = Theme::appearance(*this);
  // A disabled default button loses the accent fill and looks like other disabled buttons.
  const bool filled = isDefault() && isEnabled();
  paintButtonFace(painter, QRectF(rect()), isDown(), filled, showsFocusRing(*this), *this,
                  tint_ ? tint_(appearance) : QColor());

  // The order of these assignments sets their rank: disabled wins over filled, and filled over
  // destructive, so a destructive default button has no red title.
  QColor text = destructive_ ? Theme::systemRed(appearance) : Theme::primaryText(appearance);
  // White on a tint of the system's; on the accent, dark where the accent is light.
  if (filled) text = appearance == Appearance::dark && !tint_ ? QColor(0, 0, 0, 220) : QColor(255, 255, 255);
  if (!isEnabled()) text = Theme::tertiaryText(appearance);
  QRectF content = QRectF(rect()).adjusted(kPushButtonSidePadding, 0, -kPushButtonSidePadding, -1);
  if (!icon().isNull()) {
    const QSize size = iconSize();
    const qreal textWidth = QFontMetricsF(font()).horizontalAdvance(this->text());
    // Centres the icon and the title as one group: around a centre of 61, an icon 16 wide and a
    // title 40 wide start at 61 - 61 / 2 = 30.5, and the title at 51.5.
    const qreal left = content.center().x() - (size.width() + 5 + textWidth) / 2;
    icon().paint(&painter,
                 QRect(QPoint(static_cast<int>(left),
                              static_cast<int>(content.center().y() - size.height() / 2.0)),
                       size),
                 Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
    content.setLeft(left + size.width() + 5);
    // One point more than the measured title leaves room for rounding.
    content.setWidth(textWidth + 1);
  }
  if (!symbol_.empty() || menu()) {
    // The symbol, the title and the chevron, centred together.
    const QFontMetricsF metrics(font());
    // A width of zero marks a missing part, which then takes no gap either in the sums below.
    const qreal symbol = symbol_.empty() ? 0 : symbolExtent(font().pixelSize());
    const qreal chevron = menu() ? symbolExtent(kPushButtonChevronSize) : 0;
    // The title gets at most what the other parts leave: with 100 points of content and a symbol
    // 16 wide that is 79, and a longer title is shortened to fit.
    const qreal title = std::min(metrics.horizontalAdvance(displayPrefix(this->text())),
                                 content.width() - (symbol ? symbol + kPushButtonGap : 0) -
                                     (chevron ? chevron + kPushButtonGap : 0));
    // The left edge of the next part to draw, starting where the whole group is centred and moving
    // right past the symbol.
    qreal x = content.center().x() - (title + (symbol ? symbol + kPushButtonGap : 0) +
                                      (chevron ? chevron + kPushButtonGap : 0)) /
                                         2;
    const qreal middle = content.center().y();
    if (symbol) {
      paintSymbol(painter, QRectF(x, middle - symbol / 2, symbol, symbol), symbol_, font().pixelSize(),
                  font().weight(), text);
      x += symbol + kPushButtonGap;
    }
    painter.setFont(font());
    painter.setPen(text);
    painter.drawText(QRectF(x, content.top(), title, content.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     elidedForDisplay(this->text(), font(), title));
    if (chevron) {
      paintSymbol(painter,
                  QRectF(x + title + kPushButtonGap, middle - chevron / 2, chevron, chevron),
                  "chevron.down", kPushButtonChevronSize, QFont::Bold,
                  filled ? text : Theme::secondaryText(appearance));
    }
    // The title is already drawn on this path; going on would draw it a second time.
    return;
  }
  painter.setFont(font());
  painter.setPen(text);
  painter.drawText(content, Qt::AlignCenter | Qt::TextSingleLine, this->text());
}

}  // namespace tarnwick
