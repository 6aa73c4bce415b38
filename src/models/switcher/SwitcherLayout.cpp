/*
 * Computes the overlay's geometry once, in the constructor, and answers row navigation from the
 * stored result. The constructor first reserves margins and bars, then either packs cards of
 * differing widths into rows or searches for the best grid of equal tiles. Packed layouts fill
 * packedRows and itemWidths; grids leave both empty, and that is how the navigation helpers tell
 * them apart. Vertical movement finds the current row, wraps to the target row and compares
 * horizontal centres there.
 */
#include "models/switcher/SwitcherLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarnwick {

namespace {

struct StyleMetrics {
  double width;
  double height;
  double spacing;
  double insetLimit;
};

// Sizes at scale 1. A style outside the enum gets the thumbnail numbers.
StyleMetrics metrics(SwitcherStyle style) {
  switch (style) {
    case SwitcherStyle::thumbnails: return {226, 156, 2, 26};
    case SwitcherStyle::icons: return {128, 110, 4, 26};
    case SwitcherStyle::list: return {282, 40, 2, 18};
  }
  return {226, 156, 2, 26};
}

// Below this scale, tiles are too small to show their own captions: one caption line is kept.
constexpr double kCaptionScale = 0.72;
// Bisection steps of the packed-card fit.
constexpr int kFitSteps = 18;

// A length of the screen, or 0 when the screen gives none usable.
double finiteOrZero(double value) { return std::isfinite(value) ? value : 0; }

struct Packing {
  std::vector<SwitcherLayout::IndexRange> rows;
  double widest = 0;
  std::int64_t longest = 0;
};

// Cards in order, a new row whenever the next card would make the row wider than `width`.
Packing pack(const std::vector<double>& cards, double scale, double spacing, double width) {
  Packing packing;
  std::int64_t start = 0;
  double rowWidth = 0;
  const auto close = [&](std::int64_t end) {
    packing.rows.push_back({start, end});
    packing.widest = std::max(packing.widest, rowWidth);
    packing.longest = std::max(packing.longest, end - start);
  };
  for (std::int64_t i = 0; i < static_cast<std::int64_t>(cards.size()); ++i) {
    const double card = cards[static_cast<std::size_t>(i)];
    // The first card of a row is accepted even if it is too wide, so no row is empty. With width
    // 500, gap 2 and cards 208, 330 and 108 at scale 1, 208 + 332 exceeds 500 and closes row
    // 0..<1; 330 + 110 = 440 fits as row 1..<3.
    if (i > start && rowWidth + scale * (spacing + card) > width) {
      close(i);
      start = i;
      rowWidth = 0;
    }
    rowWidth += scale * card + (i > start ? scale * spacing : 0);
  }
  // The loop closes a row only when the next card overflows it, so the last row is still open
  // here.
  if (!cards.empty()) close(static_cast<std::int64_t>(cards.size()));
  return packing;
}

// The largest scale, at most 1, at which the packed cards fit the area.
double fit(const std::vector<double>& cards, double height, double spacing, double width,
           double tileHeight) {
  // There is one gap fewer than rows: three rows of 156 with gap 2 stack to 3 * 158 - 2 = 472.
  const auto stacked = [&](const Packing& packing) {
    return static_cast<double>(packing.rows.size()) * (tileHeight + spacing) - spacing;
  };
  const auto whole = pack(cards, 1, spacing, width);
  if (whole.widest <= width && stacked(whole) <= height) return 1;
  // `low` only takes scales that were tested and fit, so returning it never overshoots the area;
  // it stays 0 if none fit. Width is tested too, because a single card can be wider than the area.
  double low = 0;
  double high = 1;
  for (int step = 0; step < kFitSteps; ++step) {
    const double middle = (low + high) / 2;
    const auto packing = pack(cards, middle, spacing, width);
    if (packing.widest <= width && middle * stacked(packing) <= height) {
      low = middle;
    } else {
      high = middle;
    }
  }
  return low;
}

}  // namespace

SwitcherLayout::SwitcherLayout(SwitcherStyle style, std::int64_t count, Size screen, bool searching,
                               bool autoSize, const std::vector<std::optional<Size>>& windowSizes,
                               bool needsPreviewAccess)
    : count(count) {
  const auto base = metrics(style);
  // The minimum of 1 keeps later lengths and divisors positive for an empty or non-finite screen.
  // Margins, search bar and banner are shares of these limits, together at most 43% of the height,
  // so room for tiles remains.
  const double maxWidth = std::max(0.94 * finiteOrZero(screen.width), 1.0);
  const double maxHeight = std::max(0.9 * finiteOrZero(screen.height), 1.0);
  inset = std::min(0.05 * std::min(maxWidth, maxHeight), base.insetLimit);
  searchHeight = searching ? std::min(0.18 * maxHeight, 32.0) : 0;
  accessHeight = needsPreviewAccess && style == SwitcherStyle::thumbnails && count >= 1
                     ? std::min(0.15 * maxHeight, 31.0)
                     : 0;

  // Leaving here keeps a zero count out of the division and the row arithmetic below.
  if (count < 1) {
    columns = 1;
    rows = 0;
    scale = 1;
    tile = {0, 0};
    spacing = 0;
    captionHeight = 0;
    panel = {std::min(maxWidth, 300.0), std::min(maxHeight, searchHeight + 64)};
    return;
  }

  const double availableWidth = maxWidth - 2 * inset;
  const double availableHeight = maxHeight - 2 * inset - searchHeight - accessHeight;
  const double captionSize = std::min(0.18 * availableHeight, 26.0);

  double factor = 1;
  if (autoSize && style != SwitcherStyle::list) {
    // Few windows get larger tiles: 4 give sqrt(2.5), about 1.58, up to 3 reach the cap of 1.65,
    // and 10 or more stay at 1.
    const double f = std::sqrt(10.0 / static_cast<double>(count));
    factor = f < 1 ? 1 : std::min(f, 1.65);
  }
  const double tileWidth = base.width * factor;
  const double tileHeight = base.height * factor;
  const double gap = base.spacing;

  // Cards take their windows' proportions to fit their pictures. Without Screen Recording there
  // are none: every card shows an icon, so all are one tile wide and lay out their titles and
  // badges alike.
  const bool packed = style == SwitcherStyle::thumbnails && !needsPreviewAccess &&
                      static_cast<std::int64_t>(windowSizes.size()) == count &&
                      std::any_of(windowSizes.begin(), windowSizes.end(),
                                  [](const auto& size) { return size.has_value(); });

  if (packed) {
    std::vector<double> cards;
    cards.reserve(windowSizes.size());
    for (const auto& size : windowSizes) {
      const bool usable = size && std::isfinite(size->width) && std::isfinite(size->height) &&
                          size->width > 0 && size->height > 0;
      // The fallback tileWidth already includes the factor, unlike the proportional width below.
      if (!usable) {
        cards.push_back(tileWidth);
        continue;
      }
      // 120 is the base tile height less its 36-point label.
      const double proportional = std::clamp(120 * size->width / size->height + 16, 108.0, 330.0);
      // A 1600 by 1000 window gives 120 * 1.6 + 16 = 208; a 400 by 1000 one gives 64, raised to
      // 108.
      cards.push_back(proportional * factor);
    }
    scale = fit(cards, availableHeight, gap, availableWidth, tileHeight);
    captionHeight = scale < kCaptionScale ? captionSize : 0;
    // The caption takes height from the cards, so they are fitted again in what is left. Less
    // height cannot raise the scale, so the caption decision still holds.
    if (captionHeight != 0)
      scale = fit(cards, availableHeight - captionSize, gap, availableWidth, tileHeight);

    // fit returns only a scale, so the rows are rebuilt at the final one.
    auto packing = pack(cards, scale, gap, availableWidth);
    rows = static_cast<std::int64_t>(packing.rows.size());
    columns = packing.longest;
    packedRows = std::move(packing.rows);
    std::vector<double> widths;
    widths.reserve(cards.size());
    for (double card : cards) widths.push_back(card * scale);
    itemWidths = std::move(widths);
    tile = {scale * *std::max_element(cards.begin(), cards.end()), scale * tileHeight};
    spacing = scale * gap;

    const double floor = searching || captionHeight != 0 || accessHeight != 0 ? 260 : 0;
    panel.width = std::min(std::max(floor, 2 * inset + packing.widest), maxWidth);
    panel.height = searchHeight + 2 * inset + accessHeight + captionHeight +
                   static_cast<double>(rows) * tile.height +
                   static_cast<double>(rows - 1) * spacing;
    return;
  }

  double bestScale = 0;
  std::int64_t bestColumns = 1;
  std::int64_t bestRows = count;
  // Tries each column count. Six 226 by 156 tiles with gap 2 in 1301.6 by 758 reach scale 1 at 2
  // columns; 3 columns tie with fewer rows and win; 6 columns allow only 0.95 and end the search.
  for (std::int64_t c = 1; c <= count; ++c) {
    const double widthScale = availableWidth / (static_cast<double>(c) * (tileWidth + gap) - gap);
    // More columns only lower the width scale, so no later count can win.
    if (widthScale < bestScale) break;
    const std::int64_t r = (count + c - 1) / c;
    const double stacked = static_cast<double>(r) * (tileHeight + gap) - gap;
    double s = std::min({widthScale, availableHeight / stacked, 1.0});
    // This is the same condition that sets captionHeight after the loop, so the room reserved
    // matches the caption shown.
    if (style == SwitcherStyle::icons || s < kCaptionScale)
      s = std::min(s, (availableHeight - captionSize) / stacked);
    // On a tie fewer rows win, except in a list, which keeps the fewest columns.
    if (s > bestScale || (s == bestScale && style != SwitcherStyle::list && r < bestRows)) {
      bestScale = s;
      bestColumns = c;
      bestRows = r;
    }
  }
  scale = bestScale;
  columns = bestColumns;
  rows = bestRows;
  captionHeight = style == SwitcherStyle::icons || scale < kCaptionScale ? captionSize : 0;
  tile = {tileWidth * scale, tileHeight * scale};
  spacing = gap * scale;
  const double floor = searching || accessHeight != 0 || captionHeight != 0 ? 260 : 0;
  panel.width = std::min(std::max(floor, 2 * inset + static_cast<double>(columns) * tile.width +
                                             static_cast<double>(columns - 1) * spacing),
                         maxWidth);
  panel.height = std::min(searchHeight + 2 * inset + accessHeight + captionHeight +
                              static_cast<double>(rows) * tile.height +
                              static_cast<double>(rows - 1) * spacing,
                          maxHeight);
}

SwitcherLayout::IndexRange SwitcherLayout::rowRange(std::int64_t row) const {
  if (packedRows) {
    if (row < 0 || row >= static_cast<std::int64_t>(packedRows->size())) return {};
    return (*packedRows)[static_cast<std::size_t>(row)];
  }
  const std::int64_t perRow = std::max<std::int64_t>(columns, 1);
  // A row just past a full grid passes this test but comes out empty: 6 windows in 3 columns give
  // 6..<6 for row 2.
  if (row < 0 || row > count / perRow) return {};
  return {row * perRow, std::min((row + 1) * perRow, count)};
}

std::vector<std::pair<std::int64_t, double>> SwitcherLayout::centers(IndexRange row) const {
  std::vector<std::pair<std::int64_t, double>> result;
  if (row.last <= row.first) return result;
  const auto width = [this](std::int64_t i) {
    if (itemWidths && i >= 0 && i < static_cast<std::int64_t>(itemWidths->size())) {
      return (*itemWidths)[static_cast<std::size_t>(i)];
    }
    return tile.width;
  };
  // Each row is centred by itself. Two tiles of 100 with gap 2 in a panel of 500 start at 149,
  // with centres 199 and 301.
  double rowWidth = static_cast<double>(row.last - row.first - 1) * spacing;
  for (std::int64_t i = row.first; i < row.last; ++i) rowWidth += width(i);
  double x = (panel.width - rowWidth) / 2;
  for (std::int64_t i = row.first; i < row.last; ++i) {
    result.emplace_back(i, x + width(i) / 2);
    x += width(i) + spacing;
  }
  return result;
}

std::int64_t SwitcherLayout::vertical(std::int64_t from, std::int64_t delta) const {
  if (rows < 1 || from < 0 || from >= count) return 0;

  std::optional<std::int64_t> current;
  // Packed rows differ in length, so the row must be looked up, not divided out.
  if (packedRows) {
    for (std::size_t k = 0; k < packedRows->size(); ++k) {
      if (from >= (*packedRows)[k].first && from < (*packedRows)[k].last) {
        current = static_cast<std::int64_t>(k);
        break;
      }
    }
  }
  // An index in no row of its own counts to the last row rather than to one that is not there.
  if (!current) current = std::min(from / std::max<std::int64_t>(columns, 1), rows - 1);

  // Wraps by any delta, however large or negative, without leaving 0 ..< rows.
  const std::int64_t target = ((*current + delta % rows) % rows + rows) % rows;

  const auto here = centers(rowRange(*current));
  double x = panel.width / 2;
  for (const auto& [index, centre] : here) {
    if (index == from) x = centre;
  }
  const auto there = centers(rowRange(target));
  if (there.empty()) return from;
  std::int64_t best = there.front().first;
  double bestDistance = std::numeric_limits<double>::infinity();
  // The strict comparison keeps the earlier window on a tie: from centre 250, centres 199 and 301
  // are both 51 away, and 199 wins.
  for (const auto& [index, centre] : there) {
    const double distance = std::abs(centre - x);
    if (distance < bestDistance) {
      best = index;
      bestDistance = distance;
    }
  }
  return best;
}

}  // namespace tarnwick
