/*
 * Paints a section's symbol over a faint rounded tile, both coloured from one tint looked up by
 * the section. The tint is resolved again in each paint, so a repaint after a change of appearance
 * needs no stored colour to be refreshed.
 */
#include "views/kit/FeatureIcon.h"

#include <QPainter>

#include "views/kit/ContinuousCorners.h"
#include "views/kit/SectionStyleModel.h"
#include "views/kit/Symbols.h"
#include "views/kit/Text.h"
#include "views/kit/Theme.h"

namespace tarnwick {

namespace {

constexpr int kSide = 39;
constexpr qreal kFeatureIconCornerRadius = 10;
constexpr int kFeatureIconSymbolSize = 18;
constexpr qreal kTileOpacity = 0.105;

}  // namespace

FeatureIcon::FeatureIcon(Section page, QWidget* parent) : QWidget(parent), page_(page) {
  setFixedSize(kSide, kSide);
  setAccessibleName(qtText(rawValue(page)));
}

QSize FeatureIcon::sizeHint() const { return {kSide, kSide}; }

void FeatureIcon::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor tint = Theme::tint(featureTint(page_), Theme::appearance(*this));
  // A copy, so that only the tile is faded and the symbol painted over it keeps the tint's own
  // alpha.
  QColor tile = tint;
  tile.setAlphaF(static_cast<float>(kTileOpacity));
  fillContinuous(painter, rect(), kFeatureIconCornerRadius, tile);
  paintSymbol(painter, rect(), symbolName(page_), kFeatureIconSymbolSize, QFont::Medium, tint);
}

}  // namespace tarnwick
