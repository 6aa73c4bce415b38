/*
 * Works out the switcher overlay's geometry and short texts from plain values, without drawing.
 * The central step is placeOverlay, which takes the card rows from overlayRows and stacks search
 * bar, cards or message, caption and banner into one vertically centred block. The caption's text
 * and its place hang on the same test of caption height and selection, so the two have to change
 * together.
 */
#include "views/switcher/SwitcherOverlayModel.h"

#include <algorithm>

#include "views/switcher/WindowEntryModel.h"

namespace tarnwick {

// Half the panel's height is the last limit. For icons, a tile 100 high allows 46 and one 200 high
// stops at 66, but a panel 60 high brings either down to 30.
double plateCornerRadius(SwitcherStyle style, const SwitcherLayout& layout) {
  double most = 40;
  if (style == SwitcherStyle::icons) most = std::min(layout.tile.height * 0.46, 66.0);
  if (style == SwitcherStyle::list) most = 23;
  return std::min(layout.panel.height * 0.5, most);
}

// The total alone decides the plural: "1 of 5 windows", but "0 of 1 window".
std::string searchCountText(std::int64_t shown, std::int64_t total) {
  return std::to_string(shown) + " of " + std::to_string(total) + (total == 1 ? " window" : " windows");
}

std::string emptyStateText(std::string_view query) {
  return query.empty() ? "No windows in this scope" : "No matching windows";
}

bool mayShowThumbnail(const SwitchWindow& window) {
  return !window.sharesWindowSurface && window.windowNumber().has_value();
}

// With a count of zero no index passes, so callers may index right after this test.
bool isSelection(std::int64_t selection, std::size_t count) {
  return selection >= 0 && static_cast<std::size_t>(selection) < count;
}

std::optional<std::string> captionText(const std::vector<SwitchWindow>& items, std::int64_t selection,
                                       const SwitcherLayout& layout) {
  if (layout.captionHeight <= 0 || !isSelection(selection, items.size())) return std::nullopt;
  return entryTitle(items[static_cast<std::size_t>(selection)]);
}

// Ranges leave out their last index: 7 items in 3 columns and 3 rows give 0 to 3, 3 to 6 and 6 to
// 7. Packed rows are taken as they are.
std::vector<SwitcherLayout::IndexRange> overlayRows(const SwitcherLayout& layout) {
  if (layout.packedRows) return *layout.packedRows;
  std::vector<SwitcherLayout::IndexRange> rows;
  const std::int64_t columns = std::max<std::int64_t>(layout.columns, 1);
  for (std::int64_t k = 0; k < layout.rows; ++k) {
    const std::int64_t first = k * columns;
    if (first >= layout.count) break;
    rows.push_back({first, std::min(first + columns, layout.count)});
  }
  return rows;
}

namespace {

double cardWidth(const SwitcherLayout& layout, std::int64_t index) {
  if (layout.itemWidths && index < static_cast<std::int64_t>(layout.itemWidths->size())) {
    return (*layout.itemWidths)[static_cast<std::size_t>(index)];
  }
  return layout.tile.width;
}

}  // namespace

// Heights are summed first to find the top of the block, then the same heights are added again
// while placing. A part changed in one pass but not the other would push the block off centre.
OverlayPlacement placeOverlay(const SwitcherLayout& layout, std::size_t itemCount,
                              std::int64_t selection, std::string_view query,
                              double messageHeight) {
  OverlayPlacement placed;
  const Rect inner{{layout.inset, layout.inset},
                   {std::max(layout.panel.width - 2 * layout.inset, 0.0),
                    std::max(layout.panel.height - 2 * layout.inset, 0.0)}};
  const double search = query.empty() ? 0 : layout.searchHeight;
  const double banner = layout.accessHeight > 0 ? layout.accessHeight : 0;
  const auto rows = overlayRows(layout);

  double content = 0;
  if (itemCount == 0) {
    // The message takes the height left over, but at least its own, so a tall one can start above
    // the inset.
    content = std::max({inner.size.height - search - banner, messageHeight, 0.0});
  } else {
    const auto count = static_cast<double>(rows.size());
    // Without rows the sum would be minus one spacing; the floor makes it zero.
    content = std::max(count * layout.tile.height + (count - 1) * layout.spacing, 0.0);
    if (layout.captionHeight > 0 && isSelection(selection, itemCount)) content += layout.captionHeight;
  }
  // With 300 available and a block of 250, the block starts 25 below the inset.
  double y = inner.minY() + (inner.size.height - (search + content + banner)) / 2;

  if (search > 0) {
    placed.searchBar = Rect{{inner.minX(), y}, {inner.size.width, search}};
    y += search;
  }
  if (itemCount == 0) {
    placed.message = Rect{{inner.minX(), y}, {inner.size.width, content}};
    y += content;
  } else {
    // An item that no row covers keeps its empty rectangle, so the list still matches the items by
    // index.
    placed.cards.assign(itemCount, Rect{});
    for (const auto& row : rows) {
      // Rows come from the layout and may reach past the items given; without this limit the write
      // below would leave the list.
      const std::int64_t last = std::min(row.last, static_cast<std::int64_t>(itemCount));
      double width = 0;
      for (std::int64_t i = row.first; i < last; ++i) width += cardWidth(layout, i) + (i > row.first ? layout.spacing : 0);
      // Each row is centred by itself: cards of 100 and 150 with a spacing of 10 take 260, so in
      // 600 they start 170 in.
      double x = inner.minX() + (inner.size.width - width) / 2;
      for (std::int64_t i = row.first; i < last; ++i) {
        placed.cards[static_cast<std::size_t>(i)] = Rect{{x, y}, {cardWidth(layout, i), layout.tile.height}};
        x += cardWidth(layout, i) + layout.spacing;
      }
      y += layout.tile.height + layout.spacing;
    }
    // Takes back the gap added after the last row, which the summed height does not include.
    if (!rows.empty()) y -= layout.spacing;
    if (layout.captionHeight > 0 && isSelection(selection, itemCount)) {
      placed.caption = Rect{{inner.minX(), y}, {inner.size.width, layout.captionHeight}};
      y += layout.captionHeight;
    }
  }
  if (banner > 0) placed.banner = Rect{{inner.minX(), y}, {inner.size.width, banner}};
  return placed;
}

}  // namespace tarnwick
