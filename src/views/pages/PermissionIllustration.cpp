/*
 * Paints a "before" and an "after" picture side by side with an arrow between them, on a faint
 * rounded panel. pictureSize feeds both the size hint and paintEvent, so the room asked for and
 * the room used stay equal. paintEvent calls paintPicture twice, and that places the mini windows
 * by moving the painter, since paintMiniWindow draws at the origin. The step is the widget's only
 * state here; colours are looked up from the theme at each paint, so a change of appearance needs
 * no more than a repaint.
 */
#include "views/pages/PermissionIllustration.h"

#include <QPainter>
#include <cmath>

#include "views/kit/Accessibility.h"
#include "views/kit/ContinuousCorners.h"
#include "views/kit/Fonts.h"
#include "views/kit/Symbols.h"
#include "views/kit/Theme.h"

namespace tarnwick {

namespace {

constexpr qreal kPermissionIllustrationPadding = 10;
constexpr qreal kPermissionIllustrationSpacing = 12;
constexpr int kPermissionIllustrationArrowSize = 13;
constexpr qreal kPanelRadius = 8;
constexpr QSizeF kMiniWindow(71, 44);
// Holds two mini windows shifted by 12 and 7 either way from the centre: together they take 71 +
// 24 = 95 by 44 + 14 = 58, which leaves 2.5 at the sides and 4.5 above and below for the shadows.
constexpr QSizeF kWindowsPicture(100, 67);
constexpr QSizeF kTile(47, 34);
constexpr qreal kTileSpacing = 5;
constexpr qreal kTilesPadding = 4;
constexpr qreal kTilesHeight = 67;

// Multiplies the alpha the colour already has instead of replacing it: 0.5 faded by 0.4 gives 0.2.
QColor fadedBy(QColor colour, qreal opacity) {
  colour.setAlphaF(static_cast<float>(colour.alphaF() * opacity));
  return colour;
}

QColor appColour(PermissionIllustration::MiniApp app, Appearance appearance) {
  return app == PermissionIllustration::MiniApp::calendar ? Theme::systemIndigo(appearance)
                                                          : Theme::systemBrown(appearance);
}

// A soft shadow of radius 2 under a rounded shape, one point lower: rings of black that fade
// outwards, as a blur does, and add up to the shadow's 33 % where all three overlap
// (1 - 0.95 × 0.90 × 0.78).
void paintShadow(QPainter& painter, const QRectF& rect, qreal radius) {
  constexpr qreal kOpacities[] = {0.05, 0.10, 0.22};  // outermost first
  // The rings grow by 1.5, 0.75 and 0 points, so the last has the shape's own size. The corner
  // radius grows with them, 5.5, 4.75 and 4 for a radius of 4, which keeps the curves evenly
  // spaced.
  qreal grow = 1.5;
  for (qreal opacity : kOpacities) {
    fillContinuous(painter, rect.adjusted(-grow, -grow, grow, grow).translated(0, 1), radius + grow,
                   QColor::fromRgbF(0, 0, 0, static_cast<float>(opacity)));
    grow -= 0.75;
  }
}

}  // namespace

PermissionIllustration::PermissionIllustration(AccessStep step, QWidget* parent)
    : QWidget(parent), step_(step) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  markDecorative(*this);
  // The widget may be wider than its hint but keeps the hint's height; paintEvent centres the
  // pictures in the spare width.
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSizeF PermissionIllustration::pictureSize() const {
  if (step_ == AccessStep::accessibility) return kWindowsPicture;
  // Two tiles, the gap and the padding on both sides: 94 + 5 + 8 = 107 wide.
  return {2 * kTile.width() + kTileSpacing + 2 * kTilesPadding, kTilesHeight};
}

QSize PermissionIllustration::minimumSizeHint() const {
  const QSizeF picture = pictureSize();
  const qreal arrow = symbolExtent(kPermissionIllustrationArrowSize);
  // Rounded up, so that a fractional arrow width never cuts into the padding. For Accessibility
  // this is 200 + 24 + 20 = 244 plus the arrow, by 67 + 20 = 87.
  return {static_cast<int>(std::ceil(2 * picture.width() + 2 * kPermissionIllustrationSpacing +
                                     arrow + 2 * kPermissionIllustrationPadding)),
          static_cast<int>(std::ceil(picture.height() + 2 * kPermissionIllustrationPadding))};
}

QSize PermissionIllustration::sizeHint() const { return minimumSizeHint(); }

void PermissionIllustration::paintMiniWindow(QPainter& painter, MiniApp app,
                                             Appearance appearance) {
  const bool calendar = app == MiniApp::calendar;
  const QColor colour = appColour(app, appearance);
  const QRectF frame(QPointF(0, 0), kMiniWindow);
  // Comes before the clip is set, because the shadow reaches past the frame and would be cut off.
  paintShadow(painter, frame, 4);
  painter.save();
  painter.setClipPath(continuousRoundedRect(frame, 4));
  painter.fillRect(frame, Theme::card(appearance));

  // Title bar: symbol and name, white on the application's colour.
  const QRectF bar(0, 0, frame.width(), 13);
  painter.fillRect(bar, colour);
  const QFont font = Fonts::system(7, QFont::DemiBold);
  const qreal symbol = symbolExtent(7);
  paintSymbol(painter, QRectF(4, (bar.height() - symbol) / 2, symbol, symbol),
              calendar ? "calendar" : "note.text", 7, QFont::DemiBold, Qt::white);
  painter.setFont(font);
  painter.setPen(Qt::white);
  // The text starts 3 points after the symbol and ends 4 points before the bar's right edge,
  // matching the margin on the left.
  painter.drawText(QRectF(4 + symbol + 3, 0, bar.width() - 8 - symbol - 3, bar.height()),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   calendar ? "Calendar" : "Notes");

  const qreal top = bar.bottom() + 3;
  painter.setPen(Qt::NoPen);
  if (calendar) {
    // Two rows of six days.
    constexpr int kColumns = 6;
    constexpr qreal kPermissionIllustrationGap = 2;
    // The width left after 4 points at each side and five gaps, shared by six: (71 - 8 - 10) / 6,
    // about 8.8.
    const qreal cell = (frame.width() - 8 - (kColumns - 1) * kPermissionIllustrationGap) / kColumns;
    for (int row = 0; row < 2; ++row) {
      for (int column = 0; column < kColumns; ++column) {
        fillContinuous(painter,
                       QRectF(4 + column * (cell + kPermissionIllustrationGap),
                              top + row * (6 + kPermissionIllustrationGap), cell, 6),
                       1, fadedBy(colour, 0.28));
      }
    }
  } else {
    // Three lines of text.
    const qreal widths[] = {44, 53, 34};
    // The lines lie at 20, 25 and 30, each 2 high, so the last ends at 32 of the window's 44.
    qreal y = top + 4;
    for (qreal width : widths) {
      painter.setBrush(fadedBy(colour, 0.4));
      painter.drawRoundedRect(QRectF(4, y, width, 2), 1, 1);
      y += 2 + 3;
    }
  }
  // Lifts the clip and puts back the caller's pen, brush and font. The outline comes after it, so
  // that it lies over the title bar and the contents.
  painter.restore();
  strokeContinuousInside(painter, frame, 4, Theme::line(appearance), 1);
}

void PermissionIllustration::paintPicture(QPainter& painter, const QRectF& frame, bool after,
                                          Appearance appearance) const {
  if (step_ == AccessStep::accessibility) {
    // Two overlapping windows; the chosen one comes to the front.
    const MiniApp back = after ? MiniApp::calendar : MiniApp::notes;
    const MiniApp front = after ? MiniApp::notes : MiniApp::calendar;
    const QPointF centre = frame.center();
    const QPointF origin = centre - QPointF(kMiniWindow.width() / 2, kMiniWindow.height() / 2);
    painter.save();
    // The back window goes up and to the left and is painted first, so the front one covers it
    // where they overlap.
    painter.translate(origin + QPointF(-12, -7));
    paintMiniWindow(painter, back, appearance);
    painter.restore();
    painter.save();
    painter.translate(origin + QPointF(12, 7));
    paintMiniWindow(painter, front, appearance);
    painter.restore();
    return;
  }
  // The switcher's tiles: symbols before, the windows' contents after.
  const QRectF tray(frame.left(), frame.center().y() - (kTile.height() + 2 * kTilesPadding) / 2,
                    frame.width(), kTile.height() + 2 * kTilesPadding);
  // The tray is 34 + 8 = 42 high, less than the picture's 67, so it is centred with 12.5 free
  // above and below.
  fillContinuous(painter, tray, 7, Theme::regularMaterial(appearance));
  const MiniApp apps[] = {MiniApp::notes, MiniApp::calendar};
  for (int i = 0; i < 2; ++i) {
    // The second tile starts 4 + 52 = 56 from the tray's left and ends at 103 of 107, which leaves
    // the same padding on the right.
    const QRectF tile(tray.left() + kTilesPadding + i * (kTile.width() + kTileSpacing),
                      tray.top() + kTilesPadding, kTile.width(), kTile.height());
    if (!after) {
      const bool calendar = apps[i] == MiniApp::calendar;
      paintSymbol(painter, tile, calendar ? "calendar" : "note.text", 19, QFont::Normal,
                  calendar ? Theme::systemIndigo(appearance) : Theme::systemOrange(appearance));
      continue;
    }
    // Shrinks the 71 by 44 window to about 47.6 by 29.5, close to the tile's width of 47.
    constexpr qreal kPermissionIllustrationScale = 0.67;
    painter.save();
    painter.translate(tile.center());
    painter.scale(kPermissionIllustrationScale, kPermissionIllustrationScale);
    // Painter transforms apply to the drawing last to first: the window's centre moves to the
    // origin, is scaled there, and then lands on the tile's centre. In another order the window
    // would sit off centre.
    painter.translate(-kMiniWindow.width() / 2, -kMiniWindow.height() / 2);
    paintMiniWindow(painter, apps[i], appearance);
    painter.restore();
  }
}

void PermissionIllustration::paintEvent(QPaintEvent*) {
  const Appearance appearance = Theme::appearance(*this);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  fillContinuous(painter, rect(), kPanelRadius, Theme::foreground(appearance, 0.04));

  const QSizeF picture = pictureSize();
  const qreal arrow = symbolExtent(kPermissionIllustrationArrowSize);
  const qreal content = 2 * picture.width() + 2 * kPermissionIllustrationSpacing + arrow;
  // Spare width is split evenly; at the minimum width this leaves at least the padding of 10.
  const qreal left = (width() - content) / 2;
  const qreal top = (height() - picture.height()) / 2;
  paintPicture(painter, QRectF(QPointF(left, top), picture), false, appearance);
  paintSymbol(painter,
              QRectF(left + picture.width() + kPermissionIllustrationSpacing,
                     (height() - arrow) / 2, arrow, arrow),
              "arrow.right", kPermissionIllustrationArrowSize, QFont::Normal,
              Theme::secondaryText(appearance));
  paintPicture(
      painter,
      QRectF(QPointF(left + picture.width() + 2 * kPermissionIllustrationSpacing + arrow, top),
             picture),
      true, appearance);
}

}  // namespace tarnwick
