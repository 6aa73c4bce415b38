/*
 * Turns a scene already read from the simulated desktop into QPainter calls, in world points. The
 * four paint functions keep no state between calls: each takes its geometry from the scene's
 * layout functions, the same ones hit testing uses, so what is drawn and what takes a click agree.
 * Text goes through two cuts, first by bytes in qt() and then by measured width in line(). Within
 * a window the order of drawing matters: shadow, clipped body, content, title bar over the
 * content, and the border last with the clip off.
 */
#include "desktop/DesktopPainter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainterPath>
#include <algorithm>

#include "desktop/DesktopDrawing.h"
#include "desktop/DesktopText.h"
#include "platform/qt/DisplayText.h"

namespace tarnwick {

namespace {

constexpr double kWindowCorner = 10;
// Reached by windows about 679 points wide or more. Below that the sidebar takes 28 percent of the
// frame: a 500 point window gets 140.
constexpr double kSidebarMax = 190;
constexpr double kLabelColumn = 70;
constexpr double kSelectedRow = 24;
constexpr double kSelectedRowWidth = 360;

// No vertical flip is needed: scene rectangles and Qt's both have their origin at the top left,
// with y growing downwards.
QRectF toQt(const Rect& rect) {
  return QRectF(rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
}

QColor buttonColour(WindowButton button) {
  switch (button) {
    case WindowButton::close: return QColor(255, 95, 87);
    case WindowButton::minimize: return QColor(254, 188, 46);
    case WindowButton::fullScreen: return QColor(40, 200, 64);
  }
  // Reached only by a value outside the three enumerators. The switch has no default, so a
  // compiler can warn when a button is added without a colour.
  return {};
}

// `amount` of `colour` over `base`.
QColor mixed(const QColor& colour, const QColor& base, double amount) {
  // The cast truncates: 0 over 251 at 0.22 is 195.78 and becomes 195. With an amount from 0 to 1
  // the result stays between the two channels.
  const auto mix = [amount](int over, int under) {
    return static_cast<int>(over * amount + under * (1 - amount));
  };
  return QColor(mix(colour.red(), base.red()), mix(colour.green(), base.green()),
                mix(colour.blue(), base.blue()));
}

// One line of plain text in `box`, cut with an ellipsis where it does not fit. Only the text's
// display prefix is ever measured, so a huge text costs no more than a line.
void line(QPainter& painter, const QRectF& box, const QString& text, const QFont& font,
          const QColor& colour, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter,
          Qt::TextElideMode elide = Qt::ElideRight) {
  painter.setFont(font);
  painter.setPen(colour);
  // The text is measured with the font that was just set on the painter. Measuring with another
  // would cut it too early or let it run past the box.
  const QString shown = elidedForDisplay(text, font, box.width(), elide);
  painter.drawText(box, static_cast<int>(alignment) | Qt::TextSingleLine, shown);
}

// The world's text as Qt's, cut in UTF-8 first to the side of it that `elide` keeps.
QString qt(const std::string& text, Qt::TextElideMode elide = Qt::ElideRight) {
  // The limit counts bytes, not characters. Longer text is cut before the conversion, so the
  // QString built here stays small however long the source is.
  if (text.size() <= kLineBytes) return QString::fromStdString(text);
  switch (elide) {
    case Qt::ElideLeft: return QString::fromStdString(utf8Tail(text));
    case Qt::ElideRight: return QString::fromStdString(utf8Head(text));
    case Qt::ElideMiddle:
    case Qt::ElideNone: break;
  }
  // Half the byte limit goes to each end. The first UTF-16 unit of the tail piece is dropped where
  // the two are joined.
  return QString::fromStdString(utf8Head(text, kLineBytes / 2)) +
         QString::fromStdString(utf8Tail(text, kLineBytes / 2)).mid(1);
}

}  // namespace

// Both text colours are translucent, so they take on some of what lies beneath: ink is about 85
// percent opaque, quiet about 50 to 55.
QColor DesktopLook::ink() const { return dark ? QColor(255, 255, 255, 217) : QColor(0, 0, 0, 217); }
QColor DesktopLook::quiet() const {
  return dark ? QColor(255, 255, 255, 140) : QColor(0, 0, 0, 128);
}

namespace DesktopPainter {

void paintWallpaper(QPainter& painter, const Rect& display, const DesktopLook& look) {
  const QRectF area = toQt(display);
  // The gradient is fixed to the display's corners, so each point keeps its colour even when only
  // part of the display is repainted.
  QLinearGradient gradient(area.topLeft(), area.bottomRight());
  gradient.setColorAt(0, look.dark ? QColor(24, 38, 64) : QColor(96, 140, 190));
  gradient.setColorAt(0.55, look.dark ? QColor(38, 44, 82) : QColor(128, 150, 206));
  gradient.setColorAt(1, look.dark ? QColor(62, 40, 76) : QColor(190, 156, 204));
  painter.fillRect(area, gradient);
}

void paintWindow(QPainter& painter, const SceneWindow& window, std::optional<Rect> titleBar,
                 const std::vector<ReceivedLine>& received, const DesktopLook& look) {
  const QRectF frame = toQt(window.frame);
  const double radius = window.fullScreen ? 0 : kWindowCorner;
  QPainterPath outline;
  outline.addRoundedRect(frame, radius, radius);

  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // A soft shadow: a few widening, fading outlines below the window.
  if (!window.fullScreen) {
    painter.setPen(Qt::NoPen);
    for (int step = 1; step <= 4; ++step) {
      const double spread = step * 3.0;
      // Steps 1 to 4 spread by 3, 6, 9 and 12 points, with alpha falling from 21 to 6 in light and
      // from 28 to 10 in dark. They overlap, so the shadow is deepest near the window. Their top
      // edges stay inside the frame and are covered by the body, which leaves the shadow showing
      // at the sides and below.
      painter.setBrush(QColor(0, 0, 0, look.dark ? 34 - step * 6 : 26 - step * 5));
      painter.drawRoundedRect(frame.adjusted(-spread / 2, -spread / 4 + 4, spread / 2, spread),
                              radius + spread / 2, radius + spread / 2);
    }
  }

  const QColor body = look.dark ? QColor(36, 36, 38) : QColor(251, 251, 250);
  const QColor colour = fromRgb(window.colour);
  // Set only after the shadow, which lies outside the outline and would be cut away. From here to
  // the title bar, everything is held inside the rounded corners.
  painter.setClipPath(outline);
  painter.fillRect(frame, body);

  // A title bar revealed over a full-screen window covers the content and does not push it down,
  // so nothing jumps as the pointer brings the bar in and out.
  const double top = window.fullScreen ? 0 : titleBar ? titleBar->size.height : 0;
  // The sidebar in the application's colour, with its name.
  const double sidebar = std::min(kSidebarMax, frame.width() * 0.28);
  const QRectF side(frame.left(), frame.top() + top, sidebar, frame.height() - top);
  painter.fillRect(side, mixed(colour, body, look.dark ? 0.32 : 0.22));
  line(painter, QRectF(side.left() + 14, side.top() + 10, sidebar - 24, 20), qt(window.application),
       interFont(12, QFont::DemiBold), look.dark ? colour.lighter(150) : colour.darker(160));
  painter.setPen(Qt::NoPen);
  painter.setBrush(look.dark ? QColor(255, 255, 255, 20) : QColor(0, 0, 0, 20));
  // Placeholder rows, 26 points apart and 50, 62, 74 and 86 percent of the inner width. A row that
  // would reach the frame's bottom ends the loop, so a low window shows fewer.
  for (int row = 0; row < 4 && side.top() + 48 + row * 26 + 8 < frame.bottom(); ++row) {
    painter.drawRoundedRect(QRectF(side.left() + 14, side.top() + 48 + row * 26,
                                   (sidebar - 28) * (0.5 + 0.12 * row), 8),
                            4, 4);
  }

  // The content: the title as a heading, the application and window number, then what the
  // application received (in its frontmost window) or lines standing for the window's text.
  const double left = frame.left() + sidebar + 20;
  // Clamped because a narrow frame leaves no room: 50 points wide gives a 14 point sidebar and 50
  // - 34 - 20 = -4, taken as 0.
  const double wide = std::max(0.0, frame.right() - left - 20);
  // The running top of the next block. Each block below moves it on by its own height and gap, so
  // a block added between them must do the same.
  double y = frame.top() + top + 16;
  line(painter, QRectF(left, y, wide, 24),
       qt(window.title.empty() ? window.application : window.title), interFont(18, QFont::Bold),
       look.ink());
  y += 26;
  line(painter, QRectF(left, y, wide, 18),
       QStringLiteral("%1 \u2014 window %2").arg(qt(window.application)).arg(window.number),
       interFont(12), look.quiet());
  y += 30;
  // The items it shows selected, as a file browser highlights them.
  for (const std::string& item : window.selection) {
    if (y + kSelectedRow > frame.bottom()) break;
    // The highlight starts 8 points left of the content and its text is inset by 8, so item names
    // line up with the heading.
    const QRectF row(left - 8, y, std::min(wide + 8, kSelectedRowWidth), kSelectedRow);
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.dark ? QColor(10, 132, 255) : QColor(0, 122, 255));
    painter.drawRoundedRect(row, 5, 5);
    line(painter, row.adjusted(8, 0, -8, 0), qt(item), interFont(13, QFont::Medium), Qt::white);
    y += kSelectedRow + 4;
  }
  if (!window.selection.empty()) y += 10;
  if (window.showsInput) {
    if (received.empty()) {
      // The front window says how to reach it.
      const QString empty = window.key ? QStringLiteral(
                                             "Nothing received yet. Type, scroll or click here.")
                                       : QStringLiteral("Nothing received yet");
      line(painter, QRectF(left, y, wide, 18), empty, interFont(13), look.quiet());
    }
    for (const ReceivedLine& shown : received) {
      if (y + 20 > frame.bottom()) break;
      line(painter, QRectF(left, y, kLabelColumn - 8, 20), qt(shown.label),
           interFont(12, QFont::DemiBold), look.quiet());
      // The newest part of typed text and keys is at its end: cut the start instead.
      const bool newestLast = shown.label == "Typed" || shown.label == "Keys";
      // The same side must be given to both cuts. If qt() kept the head of a long text while
      // line() cut the start, the newest characters would already be gone.
      line(painter, QRectF(left + kLabelColumn, y, std::max(0.0, wide - kLabelColumn), 20),
           qt(shown.value, newestLast ? Qt::ElideLeft : Qt::ElideRight), interFont(13), look.ink(),
           Qt::AlignLeft | Qt::AlignVCenter, newestLast ? Qt::ElideLeft : Qt::ElideRight);
      y += 24;
    }
  } else {
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.dark ? QColor(255, 255, 255, 22) : QColor(0, 0, 0, 22));
    for (int row = 0; row < 6 && y + 8 < frame.bottom(); ++row, y += 20) {
      // Each row takes its own four bits of the product, giving 55 to 95 percent of the width.
      // Window 1 has 1 and 11 in its first two rows, so about 58 and 84 percent. The lengths
      // depend only on the window's number and width, so they hold still between repaints.
      const double length =
          wide * (0.55 + 0.4 * ((window.number * 2654435761u >> (row * 4)) & 0xF) / 15.0);
      painter.drawRoundedRect(QRectF(left, y, length, 8), 4, 4);
    }
  }

  if (titleBar) {
    // The title bar with the three window buttons (lit on the key window, where they work) and
    // the title.
    const QRectF bar = toQt(*titleBar);
    painter.fillRect(bar, look.dark ? QColor(54, 54, 56) : QColor(236, 236, 236));
    painter.fillRect(QRectF(bar.left(), bar.bottom() - 1, bar.width(), 1),
                     look.dark ? QColor(0, 0, 0, 120) : QColor(0, 0, 0, 30));
    const QColor unlit = look.dark ? QColor(86, 86, 88) : QColor(206, 206, 206);
    painter.setPen(Qt::NoPen);
    for (const WindowButtonPlace& place : windowButtons(*titleBar)) {
      // On a full-screen window minimize stays unlit even when the window is key, since
      // buttonEnabled() refuses it there.
      const bool lit = window.key && buttonEnabled(window, place.button);
      painter.setBrush(lit ? buttonColour(place.button) : unlit);
      painter.drawEllipse(QPointF(place.centre.x, place.centre.y), place.radius, place.radius);
    }
    // The last button ends 62 points from the left edge, so 76 clears it. The same inset on the
    // right keeps the title centred on the window.
    line(painter, bar.adjusted(76, 0, -76, 0), qt(window.title), interFont(13, QFont::DemiBold),
         window.key ? look.ink() : look.quiet(), Qt::AlignCenter);
  }
  // The border runs along the clip's own edge, and with the clip on its outer half would be lost.
  painter.setClipping(false);
  painter.setPen(QPen(look.dark ? QColor(255, 255, 255, 40) : QColor(0, 0, 0, 50), 0));
  // Without this the path would be filled with whatever brush was last set, over the finished
  // window.
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(outline);
  painter.restore();
}

void paintMenuBar(QPainter& painter, const DesktopScene& scene, const DesktopLook& look) {
  const QRectF bar = toQt(menuBarFrame(scene));
  // Over the desktop it lets the wallpaper through; revealed over a full-screen window it is
  // solid, as the window's own content would show through it otherwise.
  const bool solid = scene.fullScreenInFront;
  painter.fillRect(bar, look.dark ? QColor(30, 30, 32, solid ? 255 : 210)
                                  : QColor(246, 246, 246, solid ? 255 : 215));
  double x = bar.left() + 20;
  auto item = [&](const std::string& text, QFont::Weight weight) {
    const QFont shown = interFont(13, weight);
    const QString title = displayPrefix(qt(text));
    // The prefix that is measured is also the one drawn. The extra point in the box below keeps
    // rounding from cutting a title that fits exactly.
    const double width = QFontMetricsF(shown).horizontalAdvance(title);
    line(painter, QRectF(x, bar.top(), width + 1, bar.height()), title, shown, look.ink());
    x += width + 20;
  };
  // With no front application nothing is drawn and x does not move, so the first menu title starts
  // at the left inset.
  if (!scene.frontApplication.empty()) item(scene.frontApplication, QFont::Bold);
  for (const std::string& title : scene.menuTitles) item(title, QFont::Normal);
}

void paintDock(QPainter& painter, const DesktopScene& scene, const DesktopLook& look,
               const std::function<QImage(const SceneDockItem&)>& icon) {
  const auto layout = dockLayout(scene);
  // There is no layout when the dock's strip is under 30 points high or no application is in it.
  if (!layout) return;
  const QRectF plate = toQt(layout->plate);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setPen(QPen(look.dark ? QColor(255, 255, 255, 40) : QColor(255, 255, 255, 120), 0));
  painter.setBrush(look.dark ? QColor(40, 40, 44, 170) : QColor(255, 255, 255, 90));
  painter.drawRoundedRect(plate, 16, 16);
  for (std::size_t i = 0; i < scene.dock.size(); ++i) {
    const QImage image = icon(scene.dock[i]);
    // Safe to index alike: dockLayout() adds one icon frame for each dock item, in the same order.
    const QRectF place = toQt(layout->icons[i]);
    if (!image.isNull()) painter.drawImage(place, image);
    // Every application in it runs: each has its dot.
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.ink());
    // Icons end 8 points above the plate's bottom, so a dot of radius 2 centred 4 above it sits in
    // that gap. It is drawn even when the icon image is null.
    painter.drawEllipse(QPointF(place.center().x(), plate.bottom() - 4), 2, 2);
  }
  painter.restore();
}

}  // namespace DesktopPainter
}  // namespace tarnwick
