#include "views/switcher/MarkedText.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QRawFont>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>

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

namespace {

// The marks of a text from which the units `head ..< tail` were cut for an ellipsis at `head`.
QList<TextMark> marksAfterCut(const QList<TextMark>& marks, int head, int tail) {
  QList<TextMark> kept;
  for (const TextMark& mark : marks) {
    const int start = mark.start;
    const int end = mark.start + mark.length;
    const int keptStart = start < head ? start : start < tail ? head : start - tail + head + 1;
    const int keptEnd = end <= head ? end : end <= tail ? head + 1 : end - tail + head + 1;
    if (keptEnd > keptStart) kept.push_back({keptStart, keptEnd - keptStart});
  }
  return kept;
}

// The most characters, out of `characters`, that fit `width` with an ellipsis between them, by a
// width that grows with the characters kept.
template <typename WidthKeeping>
int mostKept(int characters, qreal width, const WidthKeeping& widthKeeping) {
  int low = 0;
  int high = characters - 1;
  while (low < high) {
    const int middle = (low + high + 1) / 2;
    if (widthKeeping(middle) <= width) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  return std::max(low, 0);
}

// A character set with the font's own glyph, as it comes: no shaping needed.
bool isPlainCharacter(QChar c) {
  if (c.isSurrogate() || c.isMark() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) {
    return false;
  }
  switch (c.script()) {
    case QChar::Script_Common:
    case QChar::Script_Latin:
    case QChar::Script_Greek:
    case QChar::Script_Cyrillic: return true;
    default: return false;
  }
}

// The font as raw glyphs, found once per font.
const QRawFont& rawFont(const QFont& font) {
  static std::map<QString, QRawFont> fonts;
  const QString key = font.key();
  auto found = fonts.find(key);
  if (found == fonts.end()) found = fonts.emplace(key, QRawFont::fromFont(font)).first;
  return found->second;
}

// Text of Latin, Greek or Cyrillic letters and common signs, without combining marks, all of which
// the font has: its glyphs are the font's glyphs for its characters, set one after the other. Most
// window titles are such text, and setting it this way costs a small part of shaping it.
struct PlainGlyphs {
  QRawFont font;
  QList<quint32> glyphs;  // one per character
  QList<qreal> x;         // where each character starts, then the end
  quint32 ellipsis = 0;
  qreal ellipsisWidth = 0;
};

std::optional<PlainGlyphs> plainGlyphs(const QString& text, const QFont& font) {
  for (QChar c : text) {
    if (!isPlainCharacter(c)) return std::nullopt;
  }
  PlainGlyphs plain;
  plain.font = rawFont(font);
  if (!plain.font.isValid()) return std::nullopt;
  plain.glyphs = plain.font.glyphIndexesForString(text + kEllipsis);
  if (plain.glyphs.size() != text.size() + 1 ||
      std::find(plain.glyphs.begin(), plain.glyphs.end(), 0u) != plain.glyphs.end()) {
    return std::nullopt;
  }
  const QList<QPointF> advances = plain.font.advancesForGlyphIndexes(plain.glyphs, QRawFont::KernedAdvances);
  plain.ellipsis = plain.glyphs.takeLast();
  plain.ellipsisWidth = advances.last().x();
  plain.x.reserve(text.size() + 1);
  qreal x = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    plain.x.push_back(x);
    x += advances[i].x();
  }
  plain.x.push_back(x);
  return plain;
}

// One line of text shaped once, for its width and the places of its characters.
struct ShapedLine {
  std::unique_ptr<QTextLayout> layout;
  QTextLine line;
  qreal width = 0;
};

ShapedLine shape(const QString& text, const QFont& font) {
  ShapedLine shaped;
  shaped.layout = std::make_unique<QTextLayout>(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  shaped.layout->setTextOption(option);
  shaped.layout->beginLayout();
  shaped.line = shaped.layout->createLine();
  shaped.layout->endLayout();
  if (shaped.line.isValid()) shaped.width = shaped.line.naturalTextWidth();
  return shaped;
}

// The ways of cutting one shaped text in the middle: keeping `kept` characters, half of them
// (rounded up) before the ellipsis and the rest after it, with widths read from the one shaping.
class Elision {
 public:
  Elision(const QString& text, const ShapedLine& whole, const QFont& font)
      : text_(text), whole_(whole), bounds_(graphemeBounds(text)),
        ellipsis_(QFontMetricsF(font).horizontalAdvance(kEllipsis)) {}

  int characters() const { return static_cast<int>(bounds_.size()) - 1; }

  // The most characters kept whose cut text is at most `width` wide, by the widths of the parts.
  int keptWithin(qreal width) const {
    return mostKept(characters(), width, [this](int kept) { return widthKeeping(kept); });
  }

  MarkedCut cut(int kept, const QList<TextMark>& marks) const {
    const auto [head, tail] = parts(kept);
    return {text_.left(head) + kEllipsis + text_.mid(tail), marksAfterCut(marks, head, tail)};
  }

 private:
  std::pair<int, int> parts(int kept) const {
    return {bounds_[(kept + 1) / 2], bounds_[characters() - kept / 2]};
  }
  // The parts' widths as distances between cursor places: a right-to-left line starts at its
  // right edge, so a cursor's place alone is no width.
  qreal widthKeeping(int kept) const {
    const auto [head, tail] = parts(kept);
    const qreal start = whole_.line.cursorToX(0);
    const qreal end = whole_.line.cursorToX(static_cast<int>(text_.size()));
    return std::abs(whole_.line.cursorToX(head) - start) + ellipsis_ +
           std::abs(end - whole_.line.cursorToX(tail));
  }

  const QString& text_;
  const ShapedLine& whole_;
  QList<int> bounds_;
  qreal ellipsis_;
};

}  // namespace

MarkedCut elideMiddle(const QString& text, const QList<TextMark>& marks, const QFont& font,
                      qreal width) {
  const ShapedLine whole = shape(text, font);
  if (!whole.line.isValid() || whole.width <= width) return {text, marks};
  const Elision elision(text, whole, font);
  int kept = elision.keptWithin(width);
  MarkedCut elided = elision.cut(kept, marks);
  // Shaping across the cut may differ from the sum of the parts: check the result.
  while (kept > 0 && QFontMetricsF(font).horizontalAdvance(elided.text) > width) elided = elision.cut(--kept, marks);
  return elided;
}

struct MarkedLine::Prepared {
  QString text;
  QList<TextMark> marks;
  QFont font;
  qreal width = -1;
  // The glyphs of the line, each run with whether it is marked, and the marks' backgrounds.
  std::vector<std::pair<QGlyphRun, bool>> runs;
  std::vector<QRectF> backgrounds;
  QColor markBackground;
  QColor markText;
  qreal lineWidth = 0;
  qreal lineHeight = 0;
};

MarkedLine::MarkedLine() = default;
MarkedLine::~MarkedLine() = default;
MarkedLine::MarkedLine(MarkedLine&&) noexcept = default;
MarkedLine& MarkedLine::operator=(MarkedLine&&) noexcept = default;

void MarkedLine::prepare(const QString& text, const QList<TextMark>& marks, const QFont& font,
                         const MarkStyle& style, qreal width) {
  if (prepared_ && prepared_->text == text && prepared_->marks == marks && prepared_->font == font &&
      prepared_->width == width) {
    prepared_->markBackground = style.markBackground;
    prepared_->markText = style.markText;
    return;
  }
  prepared_ = std::make_unique<Prepared>();
  Prepared& line = *prepared_;
  line.text = text;
  line.marks = marks;
  line.font = font;
  line.width = width;
  line.markBackground = style.markBackground;
  line.markText = style.markText;
  if (width <= 0 || text.isEmpty()) return;

  if (preparePlain(text, marks, font, width)) return;

  // Shaped once when it fits; when it does not, once more as cut.
  ShapedLine shown = shape(text, font);
  if (!shown.line.isValid()) return;
  QString shownText = text;
  QList<TextMark> shownMarks = marks;
  if (shown.width > width) {
    const ShapedLine whole = std::move(shown);
    const Elision elision(text, whole, font);
    int kept = elision.keptWithin(width);
    do {
      MarkedCut elided = elision.cut(kept, marks);
      shownText = std::move(elided.text);
      shownMarks = std::move(elided.marks);
      shown = shape(shownText, font);
    } while (shown.width > width && kept-- > 0);
    if (!shown.line.isValid()) return;
  }
  line.lineWidth = shown.width;
  line.lineHeight = shown.line.height();

  // The text in runs of marked and unmarked characters, kept as glyphs ready to draw.
  std::vector<bool> marked(static_cast<std::size_t>(shownText.size()), false);
  for (const TextMark& mark : shownMarks) {
    for (int i = std::max(mark.start, 0); i < std::min<int>(mark.start + mark.length, shownText.size()); ++i) {
      marked[static_cast<std::size_t>(i)] = true;
    }
  }
  for (int start = 0; start < shownText.size();) {
    const bool on = marked[static_cast<std::size_t>(start)];
    int end = start;
    while (end < shownText.size() && marked[static_cast<std::size_t>(end)] == on) ++end;
    for (const QGlyphRun& run : shown.layout->glyphRuns(start, end - start)) line.runs.emplace_back(run, on);
    if (on) {
      const qreal left = shown.line.cursorToX(start);
      const qreal right = shown.line.cursorToX(end);
      line.backgrounds.emplace_back(std::min(left, right), shown.line.y(), std::abs(right - left), shown.line.height());
    }
    start = end;
  }
}

bool MarkedLine::preparePlain(const QString& text, const QList<TextMark>& marks, const QFont& font, qreal width) {
  const std::optional<PlainGlyphs> plain = plainGlyphs(text, font);
  if (!plain) return false;
  Prepared& line = *prepared_;
  const int count = static_cast<int>(text.size());
  const qreal full = plain->x.last();

  // The glyphs shown and where each starts: all of them, or a head and a tail around an ellipsis.
  QList<quint32> glyphs;
  QList<qreal> x;
  QList<TextMark> shownMarks = marks;
  if (full <= width) {
    glyphs = plain->glyphs;
    x = plain->x;
  } else {
    const auto parts = [count](int kept) { return std::pair{(kept + 1) / 2, count - kept / 2}; };
    const int kept = mostKept(count, width, [&](int k) {
      const auto [head, tail] = parts(k);
      return plain->x[head] + plain->ellipsisWidth + (full - plain->x[tail]);
    });
    const auto [head, tail] = parts(kept);
    glyphs = plain->glyphs.mid(0, head);
    x = plain->x.mid(0, head);
    glyphs.push_back(plain->ellipsis);
    x.push_back(plain->x[head]);
    const qreal shift = plain->x[head] + plain->ellipsisWidth - plain->x[tail];
    for (int i = tail; i <= count; ++i) {
      if (i < count) glyphs.push_back(plain->glyphs[i]);
      x.push_back(plain->x[i] + shift);
    }
    shownMarks = marksAfterCut(marks, head, tail);
  }

  const qreal ascent = plain->font.ascent();
  line.lineWidth = x.last();
  line.lineHeight = ascent + plain->font.descent();
  std::vector<bool> marked(static_cast<std::size_t>(glyphs.size()), false);
  for (const TextMark& mark : shownMarks) {
    for (int i = std::max(mark.start, 0); i < std::min<int>(mark.start + mark.length, glyphs.size()); ++i) {
      marked[static_cast<std::size_t>(i)] = true;
    }
  }
  for (int start = 0; start < glyphs.size();) {
    const bool on = marked[static_cast<std::size_t>(start)];
    int end = start;
    while (end < glyphs.size() && marked[static_cast<std::size_t>(end)] == on) ++end;
    QGlyphRun run;
    run.setRawFont(plain->font);
    run.setGlyphIndexes(glyphs.mid(start, end - start));
    QList<QPointF> positions;
    positions.reserve(end - start);
    for (int i = start; i < end; ++i) positions.push_back(QPointF(x[i], ascent));
    run.setPositions(positions);
    line.runs.emplace_back(std::move(run), on);
    if (on) line.backgrounds.emplace_back(x[start], 0, x[end] - x[start], line.lineHeight);
    start = end;
  }
  return true;
}

void MarkedLine::draw(QPainter& painter, const QRectF& box, const QColor& colour, bool centred) const {
  if (!prepared_ || prepared_->runs.empty()) return;
  const qreal x = centred ? box.left() + (box.width() - prepared_->lineWidth) / 2 : box.left();
  const QPointF origin(x, box.top() + (box.height() - prepared_->lineHeight) / 2);
  for (const QRectF& background : prepared_->backgrounds) {
    painter.fillRect(background.translated(origin), prepared_->markBackground);
  }
  painter.save();
  for (const auto& [run, marked] : prepared_->runs) {
    painter.setPen(marked ? prepared_->markText : colour);
    painter.drawGlyphRun(origin, run);
  }
  painter.restore();
}

void paintMarkedLine(QPainter& painter, const QRectF& box, const QString& text,
                     const QList<TextMark>& marks, const QFont& font, const MarkStyle& style,
                     bool centred) {
  MarkedLine line;
  line.prepare(text, marks, font, style, box.width());
  line.draw(painter, box, style.text, centred);
}

}  // namespace tarnwick
