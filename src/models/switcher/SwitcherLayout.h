#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "models/switcher/SwitcherOptions.h"
#include "platform/Geometry.h"

namespace tarnwick {

// The geometry of the switcher's overlay panel on one screen, all lengths in points: tile size,
// columns and rows, a common scale, the panel's size and margins and the heights kept for the
// search bar, the screen-recording banner and the caption line. Thumbnails of windows whose
// sizes are known are cards as wide as their windows' proportions, packed into rows.
struct SwitcherLayout {
  // Windows `first ..< last` of one packed row.
  struct IndexRange {
    std::int64_t first = 0;
    std::int64_t last = 0;
    friend bool operator==(const IndexRange&, const IndexRange&) = default;
  };

  std::int64_t count = 0;
  std::int64_t columns = 1;  // packed rows: the length of the longest row
  std::int64_t rows = 0;
  double scale = 1;  // at most 1
  Size tile;         // at the final scale; packed rows: the widest card
  Size panel;
  double inset = 0;
  double spacing = 0;
  double searchHeight = 0;
  double accessHeight = 0;
  double captionHeight = 0;
  std::optional<std::vector<IndexRange>> packedRows;
  std::optional<std::vector<double>> itemWidths;  // per window, at the final scale

  SwitcherLayout() = default;
  // `screen` is the screen area available to the panel; `windowSizes` has one size per window
  // when the switcher knows them, in display order. They shape the thumbnail cards only while
  // there can be thumbnails: with `needsPreviewAccess` the cards are a grid of equal tiles.
  SwitcherLayout(SwitcherStyle style, std::int64_t count, Size screen, bool searching,
                 bool autoSize, const std::vector<std::optional<Size>>& windowSizes,
                 bool needsPreviewAccess);

  // The window selected after moving `delta` rows from window `from`, wrapping around at the
  // first and last rows; the one whose centre is nearest the start's, the leftmost of two.
  std::int64_t vertical(std::int64_t from, std::int64_t delta) const;

 private:
  // (index, horizontal centre) of each window of one row.
  std::vector<std::pair<std::int64_t, double>> centers(IndexRange row) const;
  IndexRange rowRange(std::int64_t row) const;
};

}  // namespace tarnwick
