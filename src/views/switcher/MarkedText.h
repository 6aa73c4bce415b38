#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>
#include <string_view>
#include <vector>

#include "views/switcher/WindowEntryModel.h"

class QFontMetricsF;
class QPainter;

namespace tarnwick {

// Part of a Qt string, in UTF-16 positions.
struct TextMark {
  int start = 0;
  int length = 0;
  friend bool operator==(const TextMark&, const TextMark&) = default;
};

// The UTF-8 byte ranges of `utf8` as positions of the same text in a Qt string.
QList<TextMark> qtMarks(std::string_view utf8, const std::vector<TextRange>& ranges);

// One line of text cut in the middle to fit, with its marks moved onto what is kept. A mark that
// reaches into the cut-out part takes the ellipsis along.
struct ElidedText {
  QString text;
  QList<TextMark> marks;
};
ElidedText elideMiddle(const QString& text, const QList<TextMark>& marks,
                       const QFontMetricsF& metrics, qreal width);

// How a marked line is drawn.
struct MarkStyle {
  QColor text;
  QColor markBackground;
  QColor markText;
};

// Draws one line of `text` in `box` (vertically centred, at the left unless `centred`), cut in
// the middle when too long, its marks set off by a text format: the text is never read as markup.
void paintMarkedLine(QPainter& painter, const QRectF& box, const QString& text,
                     const QList<TextMark>& marks, const QFont& font, const MarkStyle& style,
                     bool centred = false);

}  // namespace tarnwick
