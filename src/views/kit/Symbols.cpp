/*
 * Draws named symbols as glyphs of a symbol font. A name is looked up in the symbol table, and
 * paintSymbol turns the entry it finds into a centred, turned and perhaps outlined drawing.
 * symbolIcon runs it on a pixmap and SymbolView from its paint event, so both show a symbol alike.
 * symbolText gives only the bare character, without the entry's turn or outline.
 */
#include "views/kit/Symbols.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <algorithm>
#include <cmath>

#include "views/kit/Fonts.h"
#include "views/kit/SymbolTable.h"

namespace tarnwick {

QString symbolText(std::string_view name) {
  const std::optional<char32_t> codePoint = symbolCodePoint(name);
  if (!codePoint) return {};
  return QString::fromUcs4(&*codePoint, 1);
}

// QFont::pixelSize is -1 for a font sized in points, so this relies on Fonts::symbols setting its
// size in pixels.
qreal symbolExtent(int size) { return Fonts::symbols(size).pixelSize(); }

void paintSymbol(QPainter& painter, const QRectF& box, std::string_view name, int size,
                 QFont::Weight weight, const QColor& color) {
  const SymbolGlyph* symbol = findSymbol(name);
  if (!symbol) return;
  const QString text = QString::fromUcs4(&symbol->codePoint, 1);
  const QFont font = Fonts::symbols(size, weight);
  const QFontMetricsF metrics(font);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  // With the box's centre as the origin, the rotation turns the glyph in place, and the text
  // origin below is counted from that centre.
  painter.translate(box.center());
  painter.rotate(90.0 * symbol->quarterTurns);
  // The glyphs fill the font's em square, which stands on the baseline: centre that square.
  const QPointF origin(-metrics.horizontalAdvance(text) / 2,
                       (metrics.ascent() - metrics.descent()) / 2);
  if (symbol->outlined) {
    // The glyph's contour, stroked on its inner side only (the clip) about as thin as the font's
    // strokes.
    QPainterPath glyph;
    glyph.addText(origin, font, text);
    painter.setClipPath(glyph);
    // The pen straddles the contour and the clip drops its outer half: at 24 pixels the pen is 4
    // wide and 2 show.
    painter.strokePath(glyph, QPen(color, std::max<qreal>(2.0, font.pixelSize() / 6.0)));
  } else {
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(origin, text);
  }
  painter.restore();
}

ThemeColor secondaryTextColour() {
  return [](Appearance appearance) { return Theme::secondaryText(appearance); };
}

QIcon symbolIcon(std::string_view name, int size, const QColor& color) {
  constexpr qreal kScale = 2;
  const qreal extent = symbolExtent(size);
  // The pixmap is sized in device pixels: an extent of 17 gives 34 a side. With the ratio set
  // before the painter opens, drawing still uses coordinates from 0 to 17.
  QPixmap pixmap(QSize(static_cast<int>(std::ceil(extent * kScale)),
                       static_cast<int>(std::ceil(extent * kScale))));
  pixmap.setDevicePixelRatio(kScale);
  // A new pixmap holds undefined pixels until it is filled.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  paintSymbol(painter, QRectF(0, 0, extent, extent), name, size, QFont::Normal, color);
  painter.end();
  return QIcon(pixmap);
}

SymbolView::SymbolView(std::string_view name, int size, QFont::Weight weight, ThemeColor color,
                       QWidget* parent)
    : QWidget(parent), name_(name), size_(size), weight_(weight), color_(std::move(color)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SymbolView::setSymbol(std::string_view name) {
  name_ = name;
  // The size hint depends on the size alone, so a new name needs a repaint but no new layout.
  update();
}

QSize SymbolView::sizeHint() const {
  const int side = static_cast<int>(std::ceil(symbolExtent(size_)));
  return {side, side};
}

void SymbolView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The colour is asked for at each paint, so a change of appearance needs no call here; color_
  // must hold a callable.
  paintSymbol(painter, rect(), name_, size_, weight_, color_(Theme::appearance(*this)));
}

}  // namespace tarnwick
