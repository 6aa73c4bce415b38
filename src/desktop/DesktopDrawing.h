#pragma once

#include <QColor>
#include <QFont>
#include <algorithm>
#include <cstdint>

namespace tarnwick {

// Small pieces both painters of the desktop window draw with.

// A colour written as 0xRRGGBB.
inline QColor fromRgb(std::uint32_t rgb) {
  return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// The interface font at a pixel size.
inline QFont interFont(double size, QFont::Weight weight = QFont::Normal) {
  QFont made(QStringLiteral("Inter"));
  made.setStyleHint(QFont::SansSerif);
  made.setPixelSize(std::max(1, static_cast<int>(size)));
  made.setWeight(weight);
  return made;
}

}  // namespace tarnwick
