#include "desktop/QtSimWindowPainter.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "desktop/DesktopDrawing.h"
#include "desktop/DesktopText.h"
#include "platform/qt/DisplayText.h"

namespace tarnwick {

namespace {

// The window is designed 960 units wide; every length below is in those units.
constexpr double kDesignWidth = 960;
constexpr double kTitleBar = 30;
constexpr double kSidebar = 210;
constexpr double kMargin = 28;

// The application's colour mixed toward white: `amount` of the colour is kept.
QColor tinted(const QColor& colour, double amount) {
  const auto mix = [amount](int channel) { return static_cast<int>(channel * amount + 255 * (1 - amount)); };
  return QColor(mix(colour.red()), mix(colour.green()), mix(colour.blue()));
}

void text(QPainter& painter, const QRectF& box, const QString& line, double size, QFont::Weight weight,
          const QColor& colour, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) {
  const QFont face = interFont(size, weight);
  painter.setFont(face);
  painter.setPen(colour);
  const QString shown = elidedForDisplay(line, face, box.width());
  painter.drawText(box, alignment | Qt::TextSingleLine, shown);
}

// Grey bars standing for lines of body text, of varying lengths.
void bodyLines(QPainter& painter, double left, double top, double width, double unit, int count, std::uint32_t seed) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 0, 0, 26));
  for (int line = 0; line < count; ++line) {
    const double length = width * (0.55 + 0.4 * ((seed >> (line % 8 * 4)) & 0xF) / 15.0);
    painter.drawRoundedRect(QRectF(left, top + line * 22 * unit, length, 9 * unit), 4.5 * unit, 4.5 * unit);
  }
}

}  // namespace

Bitmap QtSimWindowPainter::paint(const SimWindowLook& look, int width, int height) const {
  width = std::max(width, 1);
  height = std::max(height, 1);
  // Painted straight into the bitmap's pixels, which have the image's layout: a window's picture
  // is megabytes of fresh memory, and a second buffer and a copy doubled what it cost.
  Bitmap bitmap{width, height,
                std::vector<std::uint32_t>(static_cast<std::size_t>(width) *
                                           static_cast<std::size_t>(height))};
  QImage image(reinterpret_cast<uchar*>(bitmap.pixels.data()), width, height,
               width * static_cast<int>(sizeof(std::uint32_t)),
               QImage::Format_ARGB32_Premultiplied);
  image.fill(QColor(251, 251, 250));
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const double u = width / kDesignWidth;
    const QColor colour = fromRgb(look.colour);
    const QColor ink(34, 34, 36);
    const QColor quiet(110, 110, 115);
    // Titles and names are the world's: cut before they are converted and measured.
    const QString title = QString::fromStdString(utf8Head(look.title));
    const QString application = QString::fromStdString(utf8Head(look.application));

    const double top = look.fullScreen ? 0 : kTitleBar * u;
    // The sidebar in the application's colour, with a few rows and the selected one.
    const double sidebar = std::min(kSidebar * u, width * 0.3);
    painter.fillRect(QRectF(0, 0, sidebar, height), tinted(colour, 0.22));
    painter.setPen(Qt::NoPen);
    painter.setBrush(tinted(colour, 0.55));
    painter.drawRoundedRect(QRectF(10 * u, top + 46 * u, sidebar - 20 * u, 26 * u), 6 * u, 6 * u);
    text(painter, QRectF(22 * u, top + 12 * u, sidebar - 30 * u, 26 * u), application, 13 * u, QFont::DemiBold,
         colour.darker(160));
    painter.setBrush(QColor(0, 0, 0, 22));
    for (int row = 0; row < 5; ++row) {
      painter.drawRoundedRect(QRectF(22 * u, top + (88 + row * 30) * u, (sidebar - 44 * u) * (0.5 + 0.1 * row), 9 * u),
                              4.5 * u, 4.5 * u);
    }

    // The window's own content: its title as a heading, a line naming it, and body text.
    const double left = sidebar + kMargin * u;
    const double wide = width - left - kMargin * u;
    text(painter, QRectF(left, top + 24 * u, wide, 40 * u), title.isEmpty() ? application : title, 28 * u,
         QFont::Bold, ink);
    text(painter, QRectF(left, top + 66 * u, wide, 22 * u),
         QStringLiteral("%1 \u2014 window %2").arg(application).arg(look.number), 14 * u, QFont::Normal, quiet);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(left, top + 104 * u, 120 * u, 6 * u), 3 * u, 3 * u);
    bodyLines(painter, left, top + 134 * u, wide, u, 9, look.number * 2654435761u);

    if (!look.fullScreen) {
      // The title bar with the three window buttons and the centred title.
      painter.fillRect(QRectF(0, 0, width, top), QColor(236, 236, 236));
      painter.fillRect(QRectF(0, top - std::max(u, 0.5), width, std::max(u, 0.5)), QColor(0, 0, 0, 30));
      const QColor buttons[] = {QColor(255, 95, 87), QColor(254, 188, 46), QColor(40, 200, 64)};
      for (int i = 0; i < 3; ++i) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(buttons[i]);
        painter.drawEllipse(QPointF((20 + i * 20) * u, top / 2), 6 * u, 6 * u);
      }
      text(painter, QRectF(80 * u, 0, width - 160 * u, top), title, 13 * u, QFont::DemiBold, ink,
           Qt::AlignCenter);
    }
  }

  return bitmap;
}

}  // namespace tarnwick
