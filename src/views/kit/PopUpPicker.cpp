/*
 * Replaces a combo box's look with the kit's button face, a chevron and the current title, while
 * QComboBox keeps the items, the choice and the list. The size hint and the painting use the same
 * insets and must change together; where the width is fixed too narrow, the title is cut with an
 * ellipsis.
 */
#include "views/kit/PopUpPicker.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "views/kit/Fonts.h"
#include "views/kit/PushButton.h"
#include "views/kit/Symbols.h"
#include "views/kit/Theme.h"
#include "views/kit/FocusRing.h"

namespace tarnwick {

namespace {

constexpr int kPopUpPickerHeight = 24;
constexpr qreal kTextInset = 9;
constexpr int kPopUpPickerChevronSize = 11;
constexpr qreal kChevronInset = 6;

}  // namespace

PopUpPicker::PopUpPicker(const QString& label, const QStringList& items, int width, QWidget* parent)
    : QComboBox(parent) {
  addItems(items);
  setAccessibleName(label);
  setFont(Fonts::system(13));
  setFocusPolicy(Qt::TabFocus);
  if (width > 0) setFixedWidth(width);
  setFixedHeight(kPopUpPickerHeight);
}

QSize PopUpPicker::sizeHint() const {
  const QFontMetricsF metrics(font());
  qreal widest = 0;
  // Measures all the items rather than the current one, so the natural width stays the same
  // whichever is chosen.
  for (int i = 0; i < count(); ++i)
    widest = std::max(widest, metrics.horizontalAdvance(itemText(i)));
  // The gap of 8 is wider than the 4 kept when painting: a widest title of 60 gets a text box of
  // 64, so rounding does not cut it.
  const qreal width = kTextInset + widest + 8 + symbolExtent(kPopUpPickerChevronSize) +
                      kChevronInset;
  return {static_cast<int>(std::ceil(width)), kPopUpPickerHeight};
}

void PopUpPicker::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const Appearance appearance = Theme::appearance(*this);
  paintButtonFace(painter, QRectF(rect()), false, false, showsFocusRing(*this), *this);
  const qreal chevron = symbolExtent(kPopUpPickerChevronSize);
  // Centred in the height less one, 23 of 24 points, because the button face ends a point above
  // the widget's bottom edge. The text box below does the same.
  const QRectF chevronBox(width() - kChevronInset - chevron, (height() - 1 - chevron) / 2, chevron,
                          chevron);
  paintSymbol(painter, chevronBox, "chevron.down", kPopUpPickerChevronSize, QFont::Bold,
              isEnabled() ? Theme::secondaryText(appearance) : Theme::tertiaryText(appearance));
  const QRectF text(kTextInset, 0, chevronBox.left() - 4 - kTextInset, height() - 1);
  painter.setFont(font());
  painter.setPen(isEnabled() ? Theme::primaryText(appearance) : Theme::tertiaryText(appearance));
  painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   QFontMetricsF(font()).elidedText(currentText(), Qt::ElideRight, text.width()));
}

}  // namespace tarnwick
