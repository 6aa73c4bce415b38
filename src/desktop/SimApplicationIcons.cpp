#include "desktop/SimApplicationIcons.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>

#include "desktop/DesktopText.h"
#include "platform/sim/SimScreenCapture.h"

namespace tarnwick {

namespace {

// The tile fills the middle of the icon's square, leaving room for its shadow, as the platform's
// icons do; its corners are rounded by a fifth of its side.
constexpr double kTile = 0.8;
constexpr double kIconCornerShare = 0.225;
constexpr double kLetter = 0.46;

QImage paintIcon(const QString& name, std::uint32_t rgb) {
  QImage image(SimApplicationIcons::kPixels, SimApplicationIcons::kPixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);

  const double side = image.width() * kTile;
  const QRectF tile((image.width() - side) / 2, (image.height() - side) / 2 - side * 0.01, side, side);
  const QColor colour((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);

  // A soft shadow beneath the tile.
  for (int ring = 4; ring >= 1; --ring) {
    QPainterPath shadow;
    const double grow = ring * side * 0.012;
    shadow.addRoundedRect(tile.translated(0, side * 0.02).adjusted(-grow, -grow, grow, grow),
                          side * kIconCornerShare + grow, side * kIconCornerShare + grow);
    painter.fillPath(shadow, QColor(0, 0, 0, 14));
  }

  QPainterPath shape;
  shape.addRoundedRect(tile, side * kIconCornerShare, side * kIconCornerShare);
  QLinearGradient fill(tile.topLeft(), tile.bottomLeft());
  fill.setColorAt(0, colour.lighter(125));
  fill.setColorAt(1, colour.darker(110));
  painter.fillPath(shape, fill);
  painter.setPen(QPen(QColor(0, 0, 0, 30), side * 0.008));
  painter.drawPath(shape);

  QTextBoundaryFinder first(QTextBoundaryFinder::Grapheme, name);
  const qsizetype end = first.toNextBoundary();
  const QString letter = name.left(end > 0 ? end : 0).toUpper();
  QFont font(QStringLiteral("Inter"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(static_cast<int>(side * kLetter));
  font.setWeight(QFont::Bold);
  painter.setFont(font);
  painter.setPen(QColor(255, 255, 255, 240));
  painter.drawText(tile, Qt::AlignCenter, letter);
  return image;
}

}  // namespace

QImage SimApplicationIcons::icon(const RunningApplication& application) const {
  const std::string bundle = application.bundleIdentifier.value_or("");
  // Only the name's first letter is drawn; a huge name is cut before it is converted or kept.
  const std::string name = utf8Head(application.localizedName.value_or(""), 64);
  if (bundle.empty() && name.empty()) return {};
  const std::string key = bundle + '\n' + name;
  std::lock_guard lock(mutex_);
  auto found = icons_.find(key);
  if (found == icons_.end()) {
    found = icons_.emplace(key, paintIcon(QString::fromStdString(name), SimScreenCapture::colourFor(bundle))).first;
  }
  return found->second;
}

}  // namespace tarnwick
