#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models/switcher/SwitcherLayout.h"
#include "models/switcher/SwitcherOptions.h"
#include "platform/Geometry.h"
#include "services/switcher/SwitchWindow.h"

namespace tarnwick {

// What the switcher overlay shows and where, from the session's list, selection, query and
// layout. Plain functions; the SwitcherOverlay widget places and draws what they say.

// The plate's corner radius: at most half its height; 40 for thumbnails, 23 for the list, and for
// icons 0.46 of the tile's height up to 66.
double plateCornerRadius(SwitcherStyle style, const SwitcherLayout& layout);

// The search bar's count: "3 of 12 windows", "0 of 1 window".
std::string searchCountText(std::int64_t shown, std::int64_t total);

// The message shown instead of the cards when nothing is listed.
std::string emptyStateText(std::string_view query);

// Whether a window's card may show a thumbnail: it has a window number of its own.
bool mayShowThumbnail(const SwitchWindow& window);

// Whether `selection` is a position in a list of `count`.
bool isSelection(std::int64_t selection, std::size_t count);

// The caption under the cards: the selected window's title (its fallbacks as on the card); none
// without a caption row or without a selection.
std::optional<std::string> captionText(const std::vector<SwitchWindow>& items, std::int64_t selection,
                                       const SwitcherLayout& layout);

// The windows of each row, `first ..< last`: the packed rows when the layout has them, else
// `columns` at a time.
std::vector<SwitcherLayout::IndexRange> overlayRows(const SwitcherLayout& layout);

// Where everything goes on the plate, in points from its top-left corner. The plate's rows
// (search bar, cards or message, caption, banner) are stacked without gaps and centred in the
// plate less its inset; each row of cards is centred across. The message gets at least
// `messageHeight`: an empty plate under a search bar leaves it less than a line, and the stack then
// reaches into the inset evenly rather than setting the text against the search bar.
struct OverlayPlacement {
  std::optional<Rect> searchBar;  // the whole row; the capsule is 5 points lower
  std::optional<Rect> message;    // the empty-state message's area
  std::vector<Rect> cards;        // one per item; empty rectangles for items the layout lacks
  std::optional<Rect> caption;
  std::optional<Rect> banner;
};

OverlayPlacement placeOverlay(const SwitcherLayout& layout, std::size_t itemCount,
                              std::int64_t selection, std::string_view query,
                              double messageHeight = 0);

}  // namespace tarnwick
