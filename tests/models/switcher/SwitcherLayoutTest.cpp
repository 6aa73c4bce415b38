#include "models/switcher/SwitcherLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tarnwick {
namespace {

const Size kScreen{1440, 900};

using Sizes = std::vector<std::optional<Size>>;

SwitcherLayout layout(SwitcherStyle style, std::int64_t count, bool autoSize = false,
                      Sizes sizes = {}, bool searching = false, bool access = false,
                      Size screen = kScreen) {
  return SwitcherLayout(style, count, screen, searching, autoSize, sizes, access);
}

TEST(SwitcherLayoutTest, EmptyList) {
  const auto empty = layout(SwitcherStyle::thumbnails, 0, false, {}, false, true);
  EXPECT_EQ(empty.panel, (Size{300, 64}));
  EXPECT_EQ(empty.inset, 26);
  EXPECT_EQ(empty.rows, 0);
  EXPECT_EQ(empty.columns, 1);
  EXPECT_EQ(empty.accessHeight, 0);  // no banner without windows
  EXPECT_EQ(empty.tile, (Size{0, 0}));
  EXPECT_FALSE(empty.packedRows);

  const auto searching = layout(SwitcherStyle::list, 0, false, {}, true);
  EXPECT_EQ(searching.searchHeight, 32);
  EXPECT_EQ(searching.panel, (Size{300, 96}));

  // A screen too low for 64 points: the panel stops at the maximum height.
  const auto low = layout(SwitcherStyle::list, 0, false, {}, false, false, {1440, 50});
  EXPECT_DOUBLE_EQ(low.panel.height, 0.9 * 50);
  EXPECT_DOUBLE_EQ(low.panel.width, 300);
}

TEST(SwitcherLayoutTest, GridExamples) {
  struct Case {
    const char* name;
    SwitcherLayout result;
    std::int64_t columns;
    std::int64_t rows;
    double scale;
    Size tile;
    Size panel;
    double inset;
    double captionHeight;
  };
  const double root2 = std::sqrt(2.0);
  const Case cases[] = {
      {"list, 12 windows", layout(SwitcherStyle::list, 12), 1, 12, 1, {282, 40}, {318, 538}, 18, 0},
      {"icons, 5 windows, auto size",
       layout(SwitcherStyle::icons, 5, true),
       5,
       1,
       1,
       {128 * root2, 110 * root2},
       {52 + 5 * 128 * root2 + 4 * 4, 52 + 26 + 110 * root2},
       26,
       26},
      {"thumbnails, 4 windows without sizes",
       layout(SwitcherStyle::thumbnails, 4, false, Sizes(4)),
       4,
       1,
       1,
       {226, 156},
       {962, 208},
       26,
       0},
      {"icons, 1 window: panel at least 260 for the caption",
       layout(SwitcherStyle::icons, 1),
       1,
       1,
       1,
       {128, 110},
       {260, 52 + 26 + 110},
       26,
       26},
      {"auto size never enlarges the list",
       layout(SwitcherStyle::list, 1, true),
       1,
       1,
       1,
       {282, 40},
       {318, 76},
       18,
       0},
      {"auto size never shrinks below the base size",
       layout(SwitcherStyle::icons, 20, true),
       7,
       3,
       1,
       {128, 110},
       {972, 416},
       26,
       26},
      // Eight columns give 1301.6 / 1822, just under 0.72: a caption line is kept.
      {"thumbnails, 45 windows",
       layout(SwitcherStyle::thumbnails, 45),
       8,
       6,
       1301.6 / 1822,
       {226 * 1301.6 / 1822, 156 * 1301.6 / 1822},
       {1353.6, 78 + 946 * 1301.6 / 1822},
       26,
       26},
      // Icons always keep their caption, and it costs them height: (121.5 - 21.87) / 110.
      {"icons on a low screen",
       layout(SwitcherStyle::icons, 1, false, {}, false, false, {1440, 150}),
       1,
       1,
       99.63 / 110,
       {128 * 99.63 / 110, 99.63},
       {260, 135},
       6.75,
       0.18 * 121.5},
      {"a screen narrower than 260 points limits the panel",
       layout(SwitcherStyle::icons, 1, false, {}, false, false, {200, 900}),
       1,
       1,
       1,
       {128, 110},
       {188, 18.8 + 26 + 110},
       9.4,
       26},
      {"searching keeps the panel at least 260 wide",
       layout(SwitcherStyle::thumbnails, 1, false, {}, true, false, {1440, 250}),
       1,
       1,
       1,
       {226, 156},
       {260, 32 + 22.5 + 156},
       11.25,
       0},
      {"the access banner keeps the panel at least 260 wide",
       layout(SwitcherStyle::thumbnails, 1, false, {}, false, true, {1440, 250}),
       1,
       1,
       1,
       {226, 156},
       {260, 22.5 + 31 + 156},
       11.25,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.result.columns, c.columns);
    EXPECT_EQ(c.result.rows, c.rows);
    EXPECT_DOUBLE_EQ(c.result.scale, c.scale);
    EXPECT_DOUBLE_EQ(c.result.tile.width, c.tile.width);
    EXPECT_DOUBLE_EQ(c.result.tile.height, c.tile.height);
    EXPECT_DOUBLE_EQ(c.result.panel.width, c.panel.width);
    EXPECT_DOUBLE_EQ(c.result.panel.height, c.panel.height);
    EXPECT_DOUBLE_EQ(c.result.inset, c.inset);
    EXPECT_DOUBLE_EQ(c.result.captionHeight, c.captionHeight);
    EXPECT_FALSE(c.result.packedRows);
    EXPECT_FALSE(c.result.itemWidths);
  }
}

TEST(SwitcherLayoutTest, ManyWindowsShrinkTheGridAndKeepACaption) {
  const auto crowded = layout(SwitcherStyle::thumbnails, 120);
  EXPECT_LT(crowded.scale, 0.72);
  EXPECT_EQ(crowded.captionHeight, 26);
  EXPECT_GE(crowded.columns * crowded.rows, 120);
  EXPECT_LE(crowded.panel.width, 0.94 * 1440);
  EXPECT_LE(crowded.panel.height, 0.9 * 900);
  EXPECT_DOUBLE_EQ(crowded.tile.width, 226 * crowded.scale);
  EXPECT_DOUBLE_EQ(crowded.spacing, 2 * crowded.scale);
}

TEST(SwitcherLayoutTest, SearchBarAndAccessBannerTakeTheirHeights) {
  const auto thumbnails = layout(SwitcherStyle::thumbnails, 2, false, {}, true, true);
  EXPECT_EQ(thumbnails.searchHeight, 32);
  EXPECT_EQ(thumbnails.accessHeight, 31);
  EXPECT_DOUBLE_EQ(thumbnails.panel.height, 32 + 52 + 31 + 156);
  const auto icons = layout(SwitcherStyle::icons, 2, false, {}, false, true);
  EXPECT_EQ(icons.accessHeight, 0);  // only thumbnails need the access
  const auto small = layout(SwitcherStyle::list, 1, false, {}, true, false, {100, 100});
  EXPECT_DOUBLE_EQ(small.searchHeight, 0.18 * 90);
  EXPECT_DOUBLE_EQ(small.inset, 0.05 * 90);

  // On a low screen the banner and the caption take their shares of the height.
  const auto low = layout(SwitcherStyle::thumbnails, 1, false, {}, false, true, {400, 150});
  EXPECT_DOUBLE_EQ(low.accessHeight, 0.15 * 135);
  EXPECT_DOUBLE_EQ(low.captionHeight, 0.18 * (135 - 13.5 - 20.25));
  EXPECT_DOUBLE_EQ(low.scale, (135 - 13.5 - 20.25 - low.captionHeight) / 156);
}

TEST(SwitcherLayoutTest, CardsFollowTheWindowsProportions) {
  const double inf = std::numeric_limits<double>::infinity();
  const auto cards = layout(SwitcherStyle::thumbnails, 6, false,
                            {Size{1600, 1000}, Size{100, 1000}, Size{4000, 1000}, std::nullopt,
                             Size{0, 500}, Size{inf, 400}},
                            false, false, {1600, 900});
  ASSERT_TRUE(cards.itemWidths);
  EXPECT_EQ(*cards.itemWidths, (std::vector<double>{208, 108, 330, 226, 226, 226}));
  EXPECT_EQ(cards.scale, 1);
  EXPECT_EQ(*cards.packedRows, (std::vector<SwitcherLayout::IndexRange>{{0, 6}}));
  EXPECT_EQ(cards.columns, 6);
  EXPECT_EQ(cards.tile, (Size{330, 156}));
  EXPECT_DOUBLE_EQ(cards.panel.width, 52 + 208 + 108 + 330 + 3 * 226 + 5 * 2);
  EXPECT_DOUBLE_EQ(cards.panel.height, 52 + 156);

  // Auto size enlarges cards and tiles alike.
  const auto few = layout(SwitcherStyle::thumbnails, 2, true, {Size{1600, 1000}, std::nullopt});
  const double factor = std::min(std::sqrt(5.0), 1.65);
  EXPECT_DOUBLE_EQ((*few.itemWidths)[0], 208 * factor * few.scale);
  EXPECT_DOUBLE_EQ((*few.itemWidths)[1], 226 * factor * few.scale);

  // Sizes that do not cover every window, or that are all unknown, fall back to the grid.
  EXPECT_FALSE(layout(SwitcherStyle::thumbnails, 3, false, {Size{1600, 1000}}).packedRows);
  EXPECT_FALSE(layout(SwitcherStyle::thumbnails, 2, false, Sizes(2)).packedRows);
  EXPECT_FALSE(layout(SwitcherStyle::icons, 1, false, {Size{1600, 1000}}).packedRows);
}

// Without Screen Recording no card shows its window's picture: the cards are equal tiles, so the
// panel's cards put their badges in one place and one form.
TEST(SwitcherLayoutTest, WithoutPreviewsEveryThumbnailCardIsOneTileWide) {
  const Sizes sizes{Size{800, 800}, Size{1600, 1000}, Size{4000, 1000}, Size{500, 1200}};
  const auto shaped = layout(SwitcherStyle::thumbnails, 4, false, sizes);
  ASSERT_TRUE(shaped.itemWidths) << "with previews the cards follow their windows";
  const auto equal = layout(SwitcherStyle::thumbnails, 4, false, sizes, false, true);
  EXPECT_FALSE(equal.itemWidths);
  EXPECT_FALSE(equal.packedRows);
  const auto grid = layout(SwitcherStyle::thumbnails, 4, false, Sizes(4), false, true);
  EXPECT_EQ(equal.tile, grid.tile);
  EXPECT_EQ(equal.columns, grid.columns);
  EXPECT_EQ(equal.panel, grid.panel) << "the grid of windows of unknown sizes";
}

TEST(SwitcherLayoutTest, PackedRowsWrapAndShrinkToFit) {
  const auto wide = layout(SwitcherStyle::thumbnails, 40, false, Sizes(40, Size{4000, 1000}));
  ASSERT_TRUE(wide.packedRows);
  std::int64_t next = 0;
  for (const auto& row : *wide.packedRows) {
    EXPECT_EQ(row.first, next);
    EXPECT_GT(row.last, row.first);
    next = row.last;
  }
  EXPECT_EQ(next, 40);
  EXPECT_EQ(wide.rows, static_cast<std::int64_t>(wide.packedRows->size()));
  EXPECT_GT(wide.rows, 1);
  EXPECT_LT(wide.scale, 0.72);
  EXPECT_EQ(wide.captionHeight, 26);  // reserved once the scale fell
  // Everything fits the screen's available area.
  const double available = 0.9 * 900 - 2 * wide.inset - wide.captionHeight;
  EXPECT_LE(wide.rows * wide.tile.height + (wide.rows - 1) * wide.spacing, available + 1e-9);
  EXPECT_LE(wide.panel.width, 0.94 * 1440);
  EXPECT_DOUBLE_EQ(wide.panel.height,
                   52 + 26 + wide.rows * wide.tile.height + (wide.rows - 1) * wide.spacing);
  // The bisection's 18 halvings, refitted under the caption, land on 171460 / 2^18.
  EXPECT_EQ(wide.scale, 171460.0 / (1 << 18));
  EXPECT_EQ(wide.rows, 7);
  EXPECT_EQ(wide.columns, 6);
}

TEST(SwitcherLayoutTest, PackedRowsExamples) {
  // The sixth card of 215.5 fits a row of 1301.6 only without its gap: rows of five.
  const auto spaced = layout(SwitcherStyle::thumbnails, 12, false, Sizes(12, Size{1662.5, 1000}));
  EXPECT_EQ(*spaced.packedRows,
            (std::vector<SwitcherLayout::IndexRange>{{0, 5}, {5, 10}, {10, 12}}));
  EXPECT_EQ(spaced.scale, 1);
  EXPECT_EQ(spaced.columns, 5);
  EXPECT_DOUBLE_EQ(spaced.panel.width, 52 + 5 * 215.5 + 4 * 2);
  EXPECT_DOUBLE_EQ(spaced.panel.height, 52 + 3 * 156 + 2 * 2);

  // One narrow card on a low screen: too small without a caption, refitted below it.
  const auto low = layout(SwitcherStyle::thumbnails, 1, false, {Size{100, 1000}}, false, false,
                          {1440, 120});
  EXPECT_DOUBLE_EQ(low.captionHeight, 0.18 * 97.2);
  EXPECT_EQ(low.scale, 133935.0 / (1 << 18));
  EXPECT_DOUBLE_EQ(low.tile.height, 156 * low.scale);
  EXPECT_DOUBLE_EQ(low.panel.width, 260);  // the caption asks for the minimum width
  EXPECT_DOUBLE_EQ(low.panel.height, 10.8 + low.captionHeight + low.tile.height);

  const auto searching = layout(SwitcherStyle::thumbnails, 1, false, {Size{100, 1000}}, true);
  EXPECT_EQ(searching.scale, 1);
  EXPECT_EQ(searching.panel, (Size{260, 32 + 52 + 156}));

  // The minimum width never exceeds the screen's maximum width.
  const auto narrow = layout(SwitcherStyle::thumbnails, 1, false, {Size{1600, 1000}}, true, false,
                             {200, 900});
  EXPECT_DOUBLE_EQ(narrow.panel.width, 188);
}

// Seven windows in three columns: rows 0–2, 3–5 and 6, each centred in the panel.
SwitcherLayout sevenInThreeColumns() {
  SwitcherLayout grid;
  grid.count = 7;
  grid.columns = 3;
  grid.rows = 3;
  grid.tile = {100, 80};
  grid.spacing = 10;
  grid.panel = {400, 300};
  return grid;
}

TEST(SwitcherLayoutTest, MovesByRowsToTheNearestCentre) {
  const auto grid = sevenInThreeColumns();
  struct Case {
    std::int64_t from;
    std::int64_t delta;
    std::int64_t expected;
  };
  const Case cases[] = {
      {4, 1, 6},   // the last row's only window
      {6, 1, 1},   // wraps to the first row, under the panel's centre
      {0, -1, 6},  // wraps to the last row
      {3, -1, 0}, {5, 1, 6}, {6, -1, 4}, {1, 0, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(grid.vertical(c.from, c.delta), c.expected) << c.from << " by " << c.delta;
  }
}

TEST(SwitcherLayoutTest, MovingStaysInsideTheRowsWhateverTheDelta) {
  const auto grid = sevenInThreeColumns();
  const std::int64_t extremes[] = {-4,
                                   -7,
                                   -300,
                                   299,
                                   std::numeric_limits<std::int64_t>::min(),
                                   std::numeric_limits<std::int64_t>::max()};
  for (std::int64_t from = 0; from < grid.count; ++from) {
    for (const auto delta : extremes) {
      const auto to = grid.vertical(from, delta);
      EXPECT_GE(to, 0) << from << " by " << delta;
      EXPECT_LT(to, grid.count) << from << " by " << delta;
    }
  }
  EXPECT_EQ(grid.vertical(0, -4), grid.vertical(0, -1));
  EXPECT_EQ(grid.vertical(4, 7), grid.vertical(4, 1));
}

TEST(SwitcherLayoutTest, MovingFromNowhereOrInAnEmptyLayout) {
  const auto grid = sevenInThreeColumns();
  EXPECT_EQ(grid.vertical(-1, 1), 0);
  EXPECT_EQ(grid.vertical(7, 1), 0);
  EXPECT_EQ(SwitcherLayout().vertical(0, 1), 0);

  // A row without windows: the selection stays where it is.
  auto shortLast = grid;
  shortLast.count = 6;
  EXPECT_EQ(shortLast.vertical(1, 1), 4);
  EXPECT_EQ(shortLast.vertical(1, 2), 1);

  // A hand-made value without columns does not divide by zero.
  auto noColumns = grid;
  noColumns.columns = 0;
  const auto to = noColumns.vertical(2, 1);
  EXPECT_GE(to, 0);
  EXPECT_LT(to, noColumns.count);
}

TEST(SwitcherLayoutTest, RowCentresCountTheGaps) {
  // Five windows in three columns with wide gaps: centres 100, 250, 400 over 175, 325.
  SwitcherLayout grid;
  grid.count = 5;
  grid.columns = 3;
  grid.rows = 2;
  grid.tile = {100, 80};
  grid.spacing = 50;
  grid.panel = {500, 300};
  EXPECT_EQ(grid.vertical(3, -1), 0);  // 100 and 250 are equally near 175: the leftmost
  EXPECT_EQ(grid.vertical(4, -1), 1);
  EXPECT_EQ(grid.vertical(1, 1), 3);
  EXPECT_EQ(grid.vertical(2, 1), 4);
}

TEST(SwitcherLayoutTest, PackedRowsMoveByCardCentres) {
  SwitcherLayout packed;
  packed.count = 5;
  packed.rows = 2;
  packed.columns = 3;
  packed.spacing = 0;
  packed.panel = {300, 200};
  packed.packedRows = std::vector<SwitcherLayout::IndexRange>{{0, 3}, {3, 5}};
  packed.itemWidths = std::vector<double>{100, 100, 100, 150, 150};
  // Row 0 centres 50, 150, 250; row 1 centres 75, 225.
  EXPECT_EQ(packed.vertical(0, 1), 3);
  EXPECT_EQ(packed.vertical(2, 1), 4);
  EXPECT_EQ(packed.vertical(1, 1), 3);  // 75 and 225 are equally near 150: the leftmost
  EXPECT_EQ(packed.vertical(4, -1), 2);
  EXPECT_EQ(packed.vertical(3, 1), 0);

  // An index that no packed row holds is moved from the last row.
  auto gap = packed;
  gap.packedRows = std::vector<SwitcherLayout::IndexRange>{{0, 3}};
  const auto to = gap.vertical(4, 1);
  EXPECT_GE(to, 0);
  EXPECT_LT(to, gap.count);
}

}  // namespace
}  // namespace tarnwick
