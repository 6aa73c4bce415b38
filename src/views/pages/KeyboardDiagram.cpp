#include "views/pages/KeyboardDiagram.h"

#include <QFontMetricsF>
#include <QPainter>

#include "views/kit/ContinuousCorners.h"
#include "views/kit/Fonts.h"
#include "views/kit/Theme.h"
#include "views/pages/KeyboardDiagramModel.h"

namespace tarnwick {

namespace {

constexpr qreal kKeyboardDiagramCornerRadius = 3.8;
constexpr qreal kBorderWidth = 0.8;
constexpr qreal kShadowOffset = 1;
constexpr int kGlowRadius = 4;
// On a narrow card a legend shrinks to fit its cap, keeping this much room either side, down to
// the smallest size still legible; a legend too long even then is cut with an ellipsis.
constexpr qreal kLegendMargin = 1.5;
constexpr int kSmallestLegend = 5;

// The legend's font: its size in the row, or smaller where the cap is too narrow for it.
QFont legendFont(const DiagramCap& cap, const QString& legend) {
  const QFont::Weight weight = cap.lit ? QFont::Bold : QFont::Medium;
  const qreal room = cap.width - 2 * kLegendMargin;
  for (int size = cap.row == 0 ? 8 : 10; size > kSmallestLegend; --size) {
    const QFont font = Fonts::monospaced(size, weight);
    if (QFontMetricsF(font).horizontalAdvance(legend) <= room) return font;
  }
  return Fonts::monospaced(kSmallestLegend, weight);
}

// A soft glow of `radius` points around the cap: rings of the glow colour, fading outwards.
void paintGlow(QPainter& painter, const QRectF& cap, QColor colour) {
  const qreal full = colour.alphaF();
  for (int ring = kGlowRadius; ring >= 1; --ring) {
    const qreal weight = 1.0 - static_cast<qreal>(ring) / (kGlowRadius + 1);
    colour.setAlphaF(static_cast<float>(full * weight * 0.5));
    const QRectF grown = cap.adjusted(-ring, -ring, ring, ring);
    fillContinuous(painter, grown, kKeyboardDiagramCornerRadius + ring, colour);
  }
}

void paintCap(QPainter& painter, const DiagramCap& cap, const QPointF& origin) {
  const KeyboardPreviewColours& colours = Theme::keyboardPreview();
  const QRectF rect(origin.x() + cap.x, origin.y() + cap.y, cap.width, cap.height);
  const QRectF shadow = rect.translated(0, kShadowOffset);
  if (cap.lit) {
    paintGlow(painter, shadow, colours.litGlow);
  } else {
    fillContinuous(painter, shadow, kKeyboardDiagramCornerRadius, colours.capShadow);
  }
  fillContinuous(painter, rect, kKeyboardDiagramCornerRadius,
                 cap.lit ? Theme::mint() : colours.capFill);
  strokeContinuousInside(painter, rect, kKeyboardDiagramCornerRadius,
                         cap.lit ? colours.litBorder : colours.capBorder, kBorderWidth);
  const QString legend = QString::fromStdString(cap.legend);
  const QFont font = legendFont(cap, legend);
  painter.setFont(font);
  painter.setPen(cap.lit ? colours.litLegend : colours.capLegend);
  const QRectF room = rect.adjusted(kLegendMargin, 0, -kLegendMargin, 0);
  painter.drawText(room, Qt::AlignCenter | Qt::TextSingleLine,
                   QFontMetricsF(font).elidedText(legend, Qt::ElideRight, room.width()));
}

}  // namespace

void paintKeyboardDiagram(QPainter& painter, const QRectF& area, KeyboardKeycaps keycaps,
                          const std::optional<Shortcut>& chord) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setClipRect(area);
  for (const DiagramCap& cap : layoutDiagram(keycaps, chord, area.width(), area.height())) {
    paintCap(painter, cap, area.topLeft());
  }
  painter.restore();
}

}  // namespace tarnwick
