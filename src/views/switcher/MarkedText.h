#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>
#include <memory>
#include <string_view>
#include <vector>

#include "views/switcher/WindowEntryModel.h"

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
struct MarkedCut {
  QString text;
  QList<TextMark> marks;
};
MarkedCut elideMiddle(const QString& text, const QList<TextMark>& marks, const QFont& font,
                      qreal width);

// How a marked line is drawn.
struct MarkStyle {
  QColor text{};
  QColor markBackground{};
  QColor markText{};
};

// One marked line laid out once for its width, font and colours and drawn as often as needed:
// shaping a title costs far more than drawing it, and a card repaints on every hover.
class MarkedLine {
 public:
  MarkedLine();
  ~MarkedLine();
  MarkedLine(MarkedLine&&) noexcept;
  MarkedLine& operator=(MarkedLine&&) noexcept;

  // Lays the line out again only when one of these changed.
  void prepare(const QString& text, const QList<TextMark>& marks, const QFont& font,
               const MarkStyle& style, qreal width);
  // Draws it in `box`, vertically centred, at the left unless `centred`.
  void draw(QPainter& painter, const QRectF& box, const QColor& colour, bool centred = false) const;

 private:
  // Sets text that needs no shaping from the font's glyphs; false for any other text.
  bool preparePlain(const QString& text, const QList<TextMark>& marks, const QFont& font, qreal width);

  struct Prepared;
  std::unique_ptr<Prepared> prepared_;
};

// Draws one line of `text` in `box` (vertically centred, at the left unless `centred`), cut in
// the middle when too long, its marks set off by a text format: the text is never read as markup.
void paintMarkedLine(QPainter& painter, const QRectF& box, const QString& text,
                     const QList<TextMark>& marks, const QFont& font, const MarkStyle& style,
                     bool centred = false);

}  // namespace tarnwick
