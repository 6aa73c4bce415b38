// A window card's painting: the card in each look, its title row and its preview.

#include "views/switcher/WindowEntry.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "platform/qt/DisplayText.h"
#include "views/kit/ContinuousCorners.h"
#include "views/kit/Fonts.h"
#include "views/kit/Symbols.h"
#include "views/kit/Text.h"
#include "views/kit/Theme.h"
#include "views/switcher/BitmapImage.h"
#include "views/switcher/EntryActionPill.h"
#include "views/switcher/ThumbnailScaler.h"
#include "views/switcher/WindowEntryDrawing.h"

namespace tarnwick {

using namespace entry;

// Paints one card from back to front: the accent fill, then the content, then the selection
// border. Sizes and opacities come from look(), and the style chooses between three content paths
// that share the helpers for icon and title row. The thumbnail path ends in paintPreview, which
// draws from scaledThumbnail_, a scaled copy described by sharp_, and renews that copy only when
// what the card wants differs from it. The row heights and previewArea are worked out in one
// place, because the card also scales thumbnails ahead of a paint and must arrive at the same
// size.
void WindowEntry::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const Appearance appearance = Theme::appearance(*this);
  const EntryLook look = this->look();
  const QRectF frame(rect());
  // The inset narrows the sides only: a frame 200 wide with an inset of 40 gets a selection 120
  // wide at full height. Fill and border both use this rectangle, so they must not be computed
  // apart.
  const QRectF selection = frame.adjusted(look.iconInset, 0, -look.iconInset, 0);
  const QColor accent = Theme::controlAccent(appearance);

  // The content stays inside the padding, well within the rounded corners: no clipping needed.
  if (look.fillOpacity > 0) {
    QColor fill = accent;
    fill.setAlphaF(static_cast<float>(look.fillOpacity));
    fillContinuous(painter, selection, look.cornerRadius, fill);
  }

  // Emptied before any content is drawn, so that badges of an earlier paint do not linger when
  // this one shows fewer or none.
  drawnBadges_.clear();
  const QRectF content = frame.adjusted(look.padding, look.padding, -look.padding, -look.padding);
  switch (fields_.style) {
    case SwitcherStyle::thumbnails: paintThumbnailCard(painter, look, content); break;
    case SwitcherStyle::icons: paintIconTile(painter, look, content); break;
    case SwitcherStyle::list: {
      // The list look has one row, centred in the height: in content 40 high, a row of 20 starts
      // 10 below the top.
      const qreal height = titleRowHeight(look);
      paintTitleRow(
          painter, look,
          QRectF(content.left(), content.center().y() - height / 2, content.width(), height));
      break;
    }
  }

  // The border comes last, so content that reaches the edge of the selection cannot cover it.
  if (look.borderOpacity > 0) {
    QColor border = accent;
    border.setAlphaF(static_cast<float>(look.borderOpacity));
    strokeContinuousInside(painter, selection, look.cornerRadius, border, look.borderWidth);
  }
}

// The taller of icon and text line decides: an icon of 16 beside a line of 19 gives 19.
// previewArea uses the same value, so a change here moves the preview along with the row.
qreal WindowEntry::titleRowHeight(const EntryLook& look) const {
  return std::max<qreal>(look.titleIconSide,
                         QFontMetricsF(sizedFont(look.titleFontSize, QFont::Medium)).height());
}

void WindowEntry::paintThumbnailCard(QPainter& painter, const EntryLook& look,
                                     const QRectF& content) {
  if (look.titleRow) {
    paintTitleRow(painter, look,
                  QRectF(content.left(), content.top(), content.width(), titleRowHeight(look)));
  }
  // The badges hang from the bottom edge, and the point handed over lies on the row's centre line,
  // hence half the height. previewArea must keep the same height free, plus the spacing.
  if (look.badges == BadgePlace::belowPreview) {
    const qreal height = QFontMetricsF(sizedFont(look.badgeFontSize)).height();
    const auto [badges, shown] = fittedBadges(look, content.width());
    // Only the badges that fit are measured, so the row stays centred when some are dropped.
    const qreal width = badges->width(shown);
    paintBadges(painter, look,
                QPointF(content.center().x() - width / 2, content.bottom() - height / 2), *badges,
                shown);
  }
  paintPreview(painter, look, previewArea(look, content));
}

// What the rows leave of the content. With content from 0 to 200, a title row of 20, badges of 14
// and a spacing of 6, the preview runs from 26 to 180. A card too low for its rows gets a height
// of 0, never a negative one.
QRectF WindowEntry::previewArea(const EntryLook& look, const QRectF& content) const {
  qreal top = content.top();
  qreal bottom = content.bottom();
  if (look.titleRow) top += titleRowHeight(look) + look.spacing;
  if (look.badges == BadgePlace::belowPreview) {
    bottom -= QFontMetricsF(sizedFont(look.badgeFontSize)).height() + look.spacing;
  }
  return QRectF(content.left(), top, content.width(), std::max<qreal>(bottom - top, 0));
}

void WindowEntry::paintIconTile(QPainter& painter, const EntryLook& look, const QRectF& content) {
  const bool badges = look.badges == BadgePlace::belowIcon;
  const qreal badgeHeight = badges ? QFontMetricsF(sizedFont(look.badgeFontSize)).height() : 0;
  // Icon and badges are centred as one block: an icon of 64, a spacing of 6 and badges of 14 make
  // 84, so the icon starts 42 above the centre. Without badges the icon alone is centred.
  const qreal stack = look.iconSide + (badges ? look.spacing + badgeHeight : 0);
  const qreal top = content.center().y() - stack / 2;
  paintIcon(painter,
            QRectF(content.center().x() - look.iconSide / 2, top, look.iconSide, look.iconSide));
  if (badges) {
    const auto [row, shown] = fittedBadges(look, content.width());
    const qreal width = row->width(shown);
    paintBadges(painter, look,
                QPointF(content.center().x() - width / 2,
                        top + look.iconSide + look.spacing + badgeHeight / 2),
                *row, shown);
  }
}

void WindowEntry::paintTitleRow(QPainter& painter, const EntryLook& look, const QRectF& row) {
  const Appearance appearance = Theme::appearance(*this);
  const qreal gap = 4 * fields_.scale;
  const qreal side = look.titleIconSide;
  paintIcon(painter, QRectF(row.left(), row.center().y() - side / 2, side, side));

  const QFont& font = sizedFont(look.titleFontSize, QFont::Medium);
  // The title starts here whether or not an icon image exists, since paintIcon fills the same
  // square with a symbol instead.
  const qreal titleLeft = row.left() + side + gap;
  qreal trailing = 0;
  if (look.badges == BadgePlace::titleRow) {
    // The badges say where the window is: the title gives way to them.
    const auto [badges, shown] =
        fittedBadges(look, row.right() - titleLeft - kTrailingGaps * gap);
    trailing = badges->width(shown);
    paintBadges(painter, look, QPointF(row.right() - trailing, row.center().y()), *badges, shown);
  }
  // The room kept for the action pill replaces the badges' width as the title's limit; the two are
  // not added up.
  if (look.actionsPlaceholder > 0) trailing = look.actionsPlaceholder;
  // The gap is taken off only when something follows the title; otherwise the title runs to the
  // row's end.
  const qreal titleRight = row.right() - (trailing > 0 ? trailing + kTrailingGaps * gap : 0);

  QColor mark = Theme::systemYellow(appearance);
  mark.setAlphaF(static_cast<float>(kMarkOpacity));
  const QRectF titleBox(titleLeft, row.top(), titleRight - titleLeft, row.height());
  titleLine_.prepare(title_, marks_, font, {.markBackground = mark, .markText = Qt::black},
                     titleBox.width());
  titleLine_.draw(painter, titleBox, Theme::primaryText(appearance));
}

void WindowEntry::paintIcon(QPainter& painter, const QRectF& box) {
  if (!icon_.isNull()) {
    const QRectF place = fitted(icon_.size(), box);
    const qreal density = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    // The icon is scaled to device pixels, not points: a place 32 points wide on a display of
    // density 2 needs 64 pixels, and fewer would look blurred.
    const QSize pixels = (place.size() * density).toSize();
    if (!pixels.isEmpty())
      painter.drawPixmap(onPixels(place.topLeft(), density), scaledIcon(icon_, pixels, density));
    return;
  }
  paintSymbol(painter, box, "macwindow", symbolSizeFor(box.width()), QFont::Normal,
              Theme::primaryText(Theme::appearance(*this)));
}

void WindowEntry::paintPreview(QPainter& painter, const EntryLook& look, const QRectF& area) {
  const auto placeholder = [&] {
    paintedPicture_ = false;
    const qreal side = 52 * fields_.scale;
    paintIcon(painter,
              QRectF(area.center().x() - side / 2, area.center().y() - side / 2, side, side));
  };
  if (thumbnail_.isNull()) return placeholder();
  const QRectF image = fitted(thumbnail_.size(), area);
  if (image.isEmpty()) return;
  paintedPicture_ = true;

  // Drawn from a copy scaled with a good filter to the pixels it covers, with its rounded corners
  // and its shadow, so that repainting it costs one copy.
  const qreal density = painter.device() ? painter.device()->devicePixelRatioF() : 1;
  const QSize pixels = (image.size() * density).toSize();
  if (pixels.isEmpty()) return;
  const PreviewShape shape{look.previewRadius, look.previewShadowRadius, look.previewShadowOffset};
  const qreal margin = shadowMargin(shape);
  // The copy carries room for its shadow on every side, so it is placed that much further up and
  // left: an image at 10, 10 with a margin of 6 is drawn from 4, 4.
  const QPointF at = onPixels(image.topLeft() - QPointF(margin, margin), density);
  // Everything the copy depends on. A new capture, another size, a move to a display of another
  // density or a changed shape makes it differ from sharp_.
  const Sharp wanted{thumbnailBitmap_.get(), pixels, density, shape};
  if (!(sharp_ == wanted)) {
    // Without a scaler the work is done within this paint, and takeSharp has set sharp_ by the
    // time the copy is drawn below.
    if (!scaler_) {
      takeSharp(wanted, sharpThumbnail(thumbnail_, pixels, density, shape.radius,
                                       shape.shadowRadius, shape.shadowOffset, margin));
    } else if (const ThumbnailScaler::Scaled* kept = keptPicture(wanted)) {
      // Scaling never holds up a paint: the window's last picture at this size stands in for a
      // newer capture until the workers have scaled it.
      if (kept->isOf(thumbnailBitmap_)) {
        // Made from the current capture, so the card adopts it, and later paints skip the lookup.
        scaledThumbnail_ = kept->picture;
        sharp_ = wanted;
      } else {
        requestSharp(wanted);
        painter.drawPixmap(at, kept->picture);
        return;
      }
    } else {
      requestSharp(wanted);
      // Until it comes: the picture the card showed before, stretched, or the icon.
      if (scaledThumbnail_.isNull()) return placeholder();
      // The old copy includes its shadow margin, so it is stretched over the image grown by the
      // margin. Stretching it over the image alone would shrink the picture inside its place.
      painter.drawPixmap(image.adjusted(-margin, -margin, margin, margin), scaledThumbnail_,
                         scaledThumbnail_.rect());
      return;
    }
  }
  painter.drawPixmap(at, scaledThumbnail_);
}

}  // namespace tarnwick
