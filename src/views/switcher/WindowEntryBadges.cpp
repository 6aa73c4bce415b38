// A window card's badges: in the card's own form wherever they fit, and what they read out.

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

// Each item's `end` is measured from the row's start and so already includes the spacing before
// it, which makes the last shown item's end the whole width. A count beyond the row is clamped to
// its last item.
qreal WindowEntry::BadgeRow::width(std::size_t shown) const {
  if (shown == 0 || items.empty()) return 0;
  return items[std::min(shown, items.size()) - 1].end;
}

const WindowEntry::BadgeRow& WindowEntry::badgeRow(const EntryLook& look, bool compact) {
  // New badges empty both forms at once, and the reset font size of -1 makes the comparison below
  // fail, so each form is measured again when next asked for.
  if (badgesChanged_) {
    badgesChanged_ = false;
    badgeRows_[0] = {};
    badgeRows_[1] = {};
  }
  BadgeRow& cached = badgeRows_[compact ? 1 : 0];
  if (cached.fontSize == look.badgeFontSize && cached.scale == fields_.scale) return cached;
  const std::vector<EntryBadge>& badges = compact ? compactBadges_ : badges_;
  BadgeRow row;
  row.fontSize = look.badgeFontSize;
  row.scale = fields_.scale;
  const QFontMetricsF metrics(sizedFont(look.badgeFontSize));
  // Framed badges are painted in demi-bold, so they are measured in it too; with the normal weight
  // the frame would not match its text.
  const QFontMetricsF framedMetrics(sizedFont(look.badgeFontSize, QFont::DemiBold));
  row.height = metrics.height();
  // Rounded just as in paintBadges, so that the room kept for a symbol is the size it is drawn at.
  const qreal symbolSide = symbolExtent(
      std::max(1, static_cast<int>(std::lround(look.badgeFontSize))));
  qreal x = 0;
  for (std::size_t i = 0; i < badges.size(); ++i) {
    const EntryBadge& badge = badges[i];
    if (i > 0) x += look.badgeSpacing;
    BadgeRow::Item item;
    item.start = x;
    item.text = qtText(badge.text);
    item.help = qtText(badge.help);
    item.label = qtText(badge.accessibleLabel);
    item.symbol = badge.symbol;
    item.framed = badge.framed;
    // The text is centred in its frame, so the 6 points leave 3 on either side: at scale 1 a text
    // 7 wide makes a badge 13 wide.
    if (badge.framed) {
      x += framedMetrics.horizontalAdvance(item.text) + 6 * fields_.scale;
    } else {
      x += symbolSide;
      if (!item.text.isEmpty()) {
        x += 3 * fields_.scale;
        // Kept relative to the row, like `start`. It stays 0 for framed badges and for bare
        // symbols, which paintBadges never reads it for.
        item.textStart = x;
        x += metrics.horizontalAdvance(item.text);
      }
    }
    item.end = x;
    row.items.push_back(std::move(item));
  }
  cached = std::move(row);
  return cached;
}

std::pair<const WindowEntry::BadgeRow*, std::size_t> WindowEntry::fittedBadges(
    const EntryLook& look, qreal width) {
  // The first call uses up badgesChanged_ and resets both rows, so the second cannot wipe the row
  // that `own` refers to.
  const BadgeRow& own = badgeRow(look, false);
  const BadgeRow& compact = badgeRow(look, true);
  // Widths go out without the gaps between badges, because fitBadges adds the spacing itself.
  const auto widths = [](const BadgeRow& row) {
    std::vector<double> list;
    for (const BadgeRow::Item& item : row.items) list.push_back(item.end - item.start);
    return list;
  };
  const BadgeFit fit = fitBadges({.width = width,
                                  .spacing = look.badgeSpacing,
                                  .ownWidths = widths(own),
                                  .compactWidths = widths(compact)});
  // Points into badgeRows_, so the result holds until the badges, the font size or the scale
  // change and the row is measured anew.
  return {fit.compact ? &compact : &own, fit.shown};
}

void WindowEntry::paintBadges(QPainter& painter, const EntryLook& look, QPointF origin,
                              const BadgeRow& row, std::size_t shown) {
  const QColor colour = Theme::secondaryText(Theme::appearance(*this));
  const int symbolSize = std::max(1, static_cast<int>(std::lround(look.badgeFontSize)));
  const qreal symbolSide = symbolExtent(symbolSize);
  const qreal top = origin.y() - row.height / 2;
  painter.setPen(colour);
  for (std::size_t i = 0; i < shown && i < row.items.size(); ++i) {
    const BadgeRow::Item& item = row.items[i];
    const qreal left = origin.x() + item.start;
    const QRectF box(left, top, item.end - item.start, row.height);
    if (item.framed) {
      painter.setFont(sizedFont(look.badgeFontSize, QFont::DemiBold));
      painter.setPen(colour);
      painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, item.text);
      strokeContinuousInside(painter, box, 2, colour, 1);
    } else {
      const qreal density = painter.device() ? painter.device()->devicePixelRatioF() : 1;
      painter.drawPixmap(onPixels(QPointF(left, origin.y() - symbolSide / 2), density),
                         symbolPixmap(item.symbol, symbolSize, colour, density));
      if (!item.text.isEmpty()) {
        painter.setFont(sizedFont(look.badgeFontSize));
        painter.setPen(colour);
        // One point wider than the measured advance, which leaves slack where the drawn text
        // rounds up.
        painter.drawText(
            QRectF(origin.x() + item.textStart, top, item.end - item.textStart + 1, row.height),
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, item.text);
      }
    }
    // Only appends, so boxes of an earlier paint must be cleared before this runs. Badges past
    // `shown` get no box, and with it neither a tooltip nor an accessible child.
    drawnBadges_.push_back({box, item.help, item.label});
  }
}

QString WindowEntry::badgeHelpAt(QPoint position) const {
  for (const DrawnBadge& badge : drawnBadges_) {
    if (badge.box.contains(position) && !badge.help.isEmpty()) return badge.help;
  }
  return {};
}

// The order is that of painting; the accessible children find their badge by its index here.
std::vector<std::pair<QRectF, QString>> WindowEntry::drawnBadges() const {
  std::vector<std::pair<QRectF, QString>> badges;
  for (const DrawnBadge& badge : drawnBadges_) badges.emplace_back(badge.box, badge.label);
  return badges;
}

}  // namespace tarnwick
