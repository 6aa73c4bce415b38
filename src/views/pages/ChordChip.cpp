/*
 * Draws a checkable button by hand: a dot, a title and a chord in one row, with a focus ring on
 * top when it is called for. setContent() stores the two texts, and sizeHint() and paintEvent()
 * both measure the title with the same font and spacings, so a change to one has to be made in the
 * other.
 */
#include "views/pages/ChordChip.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "views/kit/FocusRing.h"
#include "views/kit/Fonts.h"
#include "views/kit/Theme.h"

namespace tarnwick {

namespace {

constexpr qreal kDot = 5;
constexpr qreal kChordChipSpacing = 7;
constexpr qreal kChordChipHeight = 24;

QFont titleFont() { return Fonts::monospaced(9, QFont::DemiBold, 0.7); }
QFont chordFont() { return Fonts::monospaced(11, QFont::DemiBold); }

}  // namespace

ChordChip::ChordChip(QWidget* parent) : QAbstractButton(parent) {
  setCheckable(true);
  setFocusPolicy(Qt::TabFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ChordChip::setContent(const QString& title, const QString& chord) {
  // The card under the chip draws its keyboard again for each repaint of the chip.
  if (title == title_ && chord == chord_) return;
  title_ = title;
  chord_ = chord;
  // The size policy is fixed, so the width follows the text only if the layout asks for sizeHint()
  // again.
  updateGeometry();
  update();
}

QSize ChordChip::sizeHint() const {
  // A title 40.2 wide and a chord 30 wide give 5 + 7 + 40.2 + 7 + 30 = 89.2, rounded up to 90 so
  // that the chord is not cut off.
  const qreal width = kDot + kChordChipSpacing +
                      QFontMetricsF(titleFont()).horizontalAdvance(title_) + kChordChipSpacing +
                      QFontMetricsF(chordFont()).horizontalAdvance(chord_);
  return {static_cast<int>(std::ceil(width)), static_cast<int>(kChordChipHeight)};
}

void ChordChip::paintEvent(QPaintEvent*) {
  const KeyboardPreviewColours& colours = Theme::keyboardPreview();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal middle = height() / 2.0;

  painter.setPen(Qt::NoPen);
  painter.setBrush(isChecked() ? Theme::mint() : colours.chipDotOff);
  painter.drawEllipse(QRectF(0, middle - kDot / 2, kDot, kDot));

  qreal x = kDot + kChordChipSpacing;
  painter.setFont(titleFont());
  painter.setPen(colours.chipTitle);
  const qreal titleWidth = QFontMetricsF(titleFont()).horizontalAdvance(title_);
  painter.drawText(QRectF(x, 0, titleWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter,
                   title_);

  x += titleWidth + kChordChipSpacing;
  painter.setFont(chordFont());
  painter.setPen(colours.text);
  painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, chord_);
  if (showsFocusRing(*this)) {
    painter.setPen(QPen(Theme::mint(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
  }
}

}  // namespace tarnwick
