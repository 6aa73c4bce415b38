#include "views/switcher/MarkedText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <algorithm>

namespace tarnwick {

namespace {

const QString kEllipsis = QStringLiteral("\u2026");

int utf16Length(std::string_view utf8) {
  return static_cast<int>(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).size());
}

// The starts of the text's user-perceived characters, and its end.
QList<int> graphemeBounds(const QString& text) {
  QList<int> bounds{0};
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  while (finder.toNextBoundary() > 0) bounds.push_back(static_cast<int>(finder.position()));
  if (bounds.back() != text.size()) bounds.push_back(static_cast<int>(text.size()));
  return bounds;
}

}  // namespace

QList<TextMark> qtMarks(std::string_view utf8, const std::vector<TextRange>& ranges) {
  QList<TextMark> marks;
  for (const TextRange& range : ranges) {
    if (range.end > utf8.size() || range.start >= range.end) continue;
    const int start = utf16Length(utf8.substr(0, range.start));
    marks.push_back({start, utf16Length(utf8.substr(range.start, range.end - range.start))});
  }
  return marks;
}

ElidedText elideMiddle(const QString& text, const QList<TextMark>& marks,
                       const QFontMetricsF& metrics, qreal width) {
  if (metrics.horizontalAdvance(text) <= width) return {text, marks};
  const QList<int> bounds = graphemeBounds(text);
  const int total = static_cast<int>(bounds.size()) - 1;
  const auto cut = [&](int kept) {
    const int head = bounds[(kept + 1) / 2];
    const int tail = bounds[total - kept / 2];
    return std::pair{head, tail};
  };
  const auto shown = [&](int kept) {
    const auto [head, tail] = cut(kept);
    return text.left(head) + kEllipsis + text.mid(tail);
  };
  // The most characters that fit with the ellipsis between them.
  int low = 0;
  int high = total - 1;
  while (low < high) {
    const int middle = (low + high + 1) / 2;
    if (metrics.horizontalAdvance(shown(middle)) <= width) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  const auto [head, tail] = cut(low);
  ElidedText elided{shown(low), {}};
  for (const TextMark& mark : marks) {
    const int start = mark.start;
    const int end = mark.start + mark.length;
    const int keptStart = start < head ? start : start < tail ? head : start - tail + head + 1;
    const int keptEnd = end <= head ? end : end <= tail ? head + 1 : end - tail + head + 1;
    if (keptEnd > keptStart) elided.marks.push_back({keptStart, keptEnd - keptStart});
  }
  return elided;
}

void paintMarkedLine(QPainter& painter, const QRectF& box, const QString& text,
                     const QList<TextMark>& marks, const QFont& font, const MarkStyle& style,
                     bool centred) {
  if (box.width() <= 0 || text.isEmpty()) return;
  const QFontMetricsF metrics(font);
  const ElidedText line = elideMiddle(text, marks, metrics, box.width());

  QList<QTextLayout::FormatRange> formats;
  for (const TextMark& mark : line.marks) {
    QTextLayout::FormatRange range;
    range.start = mark.start;
    range.length = mark.length;
    range.format.setBackground(style.markBackground);
    range.format.setForeground(style.markText);
    formats.push_back(range);
  }
  QTextLayout layout(line.text, font);
  layout.setFormats(formats);
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine textLine = layout.createLine();
  if (!textLine.isValid()) {
    layout.endLayout();
    return;
  }
  textLine.setLineWidth(std::max(box.width(), textLine.naturalTextWidth()) + 1);
  layout.endLayout();

  const qreal x = centred ? box.left() + (box.width() - textLine.naturalTextWidth()) / 2 : box.left();
  const qreal y = box.top() + (box.height() - textLine.height()) / 2;
  painter.save();
  painter.setPen(style.text);
  layout.draw(&painter, QPointF(x, y));
  painter.restore();
}

}  // namespace tarnwick
