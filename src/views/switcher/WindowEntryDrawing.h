#pragma once

// What the parts of a window card (WindowEntry*.cpp) draw with: sizes, cached fonts, icons and
// symbols, and the sharp thumbnail. Internal to those files.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <algorithm>
#include <cmath>
#include <map>
#include <string_view>
#include <tuple>

#include "views/kit/ContinuousCorners.h"
#include "views/kit/Fonts.h"
#include "views/kit/Symbols.h"
#include "views/kit/Theme.h"

namespace tarnwick::entry {

constexpr qreal kMarkOpacity = 0.65;
constexpr qreal kShadowOpacity = 0.23;
// The room between the title and what ends its row: the row's spacing on both sides of the
// flexible space between them.
constexpr qreal kTrailingGaps = 2;

// The interface font at a size in points, rounded to whole points. Made once per size and weight:
// the cards of a large panel ask for the same few fonts on every paint.
inline const QFont& sizedFont(double size, QFont::Weight weight = QFont::Normal) {
  static std::map<std::pair<int, int>, QFont> fonts;
  const int points = std::max(1, static_cast<int>(std::lround(size)));
  auto found = fonts.find({points, weight});
  if (found == fonts.end())
    found = fonts
                .emplace(std::pair{points, static_cast<int>(weight)}, Fonts::system(points, weight))
                .first;
  return found->second;
}

// Icons scaled once per picture and size for all cards: a panel shows many windows of few
// applications. Main thread only; forgotten wholesale when it grows large.
inline QPixmap scaledIcon(const QImage& icon, QSize pixels, qreal density) {
  static std::map<std::pair<qint64, std::pair<int, int>>, QPixmap> icons;
  constexpr std::size_t kMostIcons = 256;
  const auto key = std::pair{icon.cacheKey(), std::pair{pixels.width(), pixels.height()}};
  if (auto found = icons.find(key); found != icons.end()) return found->second;
  if (icons.size() >= kMostIcons) icons.clear();
  QPixmap pixmap = QPixmap::fromImage(
      icon.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  pixmap.setDevicePixelRatio(density);
  icons.emplace(key, pixmap);
  return pixmap;
}

// A system symbol drawn once per name, size, colour and density for all cards.
inline QPixmap symbolPixmap(std::string_view name, int size, const QColor& colour, qreal density) {
  static std::map<std::tuple<std::string, int, QRgb, qreal>, QPixmap> symbols;
  const auto key = std::tuple{std::string(name), size, colour.rgba(), density};
  if (auto found = symbols.find(key); found != symbols.end()) return found->second;
  const qreal side = symbolExtent(size);
  QPixmap pixmap((QSizeF(side, side) * density).toSize());
  pixmap.setDevicePixelRatio(density);
  pixmap.fill(Qt::transparent);
  {
    QPainter painter(&pixmap);
    paintSymbol(painter, QRectF(0, 0, side, side), name, size, QFont::Normal, colour);
  }
  symbols.emplace(key, pixmap);
  return pixmap;
}

// A point moved onto the device's pixel grid, so that a picture drawn there is copied, not
// resampled.
inline QPointF onPixels(QPointF point, qreal density) {
  return QPointF(std::round(point.x() * density) / density,
                 std::round(point.y() * density) / density);
}

// The thumbnail scaled with a good filter to `pixels`, with its rounded corners on its soft
// shadow, in a margin of `margin` points. Pure: runs on any thread.
inline QImage sharpThumbnail(const QImage& source, QSize pixels, qreal density, qreal radius,
                             qreal shadowRadius, qreal shadowOffset, qreal margin) {
  const QSizeF points = QSizeF(pixels) / density;
  QImage picture((QSizeF(pixels) + QSizeF(2 * margin, 2 * margin) * density).toSize(),
                 QImage::Format_ARGB32_Premultiplied);
  picture.setDevicePixelRatio(density);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF image(QPointF(margin, margin), points);
  // A soft shadow under the image: rings of fading black, lower by the offset.
  const QRectF shadow = image.translated(0, shadowOffset);
  constexpr int kRings = 3;
  for (int ring = kRings; ring >= 1; --ring) {
    const qreal grow = shadowRadius * ring / kRings;
    QColor colour(0, 0, 0);
    colour.setAlphaF(static_cast<float>(kShadowOpacity / kRings));
    fillContinuous(painter, shadow.adjusted(-grow, -grow, grow, grow), radius + grow, colour);
  }
  painter.setClipPath(continuousRoundedRect(image, radius));
  QImage scaled = source.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  scaled.setDevicePixelRatio(density);
  painter.drawImage(image.topLeft(), scaled);
  painter.end();
  return picture;
}

inline int symbolSizeFor(qreal side) {
  return std::max(1, static_cast<int>(std::lround(side / 1.2)));
}

// A rectangle of `size` scaled to fit `area`, centred in it.
inline QRectF fitted(QSizeF size, const QRectF& area) {
  if (size.isEmpty() || area.isEmpty()) return {};
  size.scale(area.size(), Qt::KeepAspectRatio);
  return QRectF(area.center().x() - size.width() / 2, area.center().y() - size.height() / 2,
                size.width(), size.height());
}

}  // namespace tarnwick::entry
