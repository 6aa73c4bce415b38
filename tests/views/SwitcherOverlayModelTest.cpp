/*
 * Checks the arithmetic and wording behind the switcher's overlay without creating a widget. A
 * layout, mostly filled in by hand, goes into functions that split the windows into rows and place
 * the search bar, cards, caption, banner or empty message on the plate. Positions count from the
 * plate's top-left corner with y growing downwards. Parts that do not apply come back empty, and
 * the remaining ones move to fill or centre in the room left.
 */
#include "views/switcher/SwitcherOverlayModel.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

SwitcherLayout sized(Size panel, Size tile) {
  SwitcherLayout layout;
  layout.panel = panel;
  layout.tile = tile;
  return layout;
}

TEST(SwitcherOverlayModelTest, PlateCornerRadiusPerStyle) {
  EXPECT_DOUBLE_EQ(plateCornerRadius(SwitcherStyle::thumbnails, sized({600, 300}, {226, 156})), 40);
  // Half the panel's height caps the radius: 60 high gives 30 instead of 40, and the list at 30
  // high gives 15 instead of 23.
  EXPECT_DOUBLE_EQ(plateCornerRadius(SwitcherStyle::thumbnails, sized({600, 60}, {226, 156})), 30);
  EXPECT_DOUBLE_EQ(plateCornerRadius(SwitcherStyle::list, sized({300, 30}, {282, 40})), 15);
  EXPECT_DOUBLE_EQ(plateCornerRadius(SwitcherStyle::list, sized({300, 300}, {282, 40})), 23);
  EXPECT_DOUBLE_EQ(plateCornerRadius(SwitcherStyle::icons, sized({800, 400}, {128, 100})), 46);
  // Same panel and tile width as above; the taller tile alone raises the radius from 46 to 66.
  EXPECT_DOUBLE_EQ(plateCornerRadius(SwitcherStyle::icons, sized({800, 400}, {128, 200})), 66);
}

TEST(SwitcherOverlayModelTest, TextsOfTheSearchBarTheEmptyStateAndTheCaption) {
  EXPECT_EQ(searchCountText(3, 12), "3 of 12 windows");
  // The plural follows the total, not the number found, and a total of zero takes the plural.
  EXPECT_EQ(searchCountText(0, 1), "0 of 1 window");
  EXPECT_EQ(searchCountText(0, 0), "0 of 0 windows");
  EXPECT_EQ(emptyStateText(""), "No windows in this scope");
  EXPECT_EQ(emptyStateText("zz"), "No matching windows");

  SwitcherLayout layout;
  layout.captionHeight = 26;
  // One item for each fallback: the window title, then the application's name, then the fixed word
  // "Application".
  const std::vector<SwitchWindow> items = {
      {.app = {.localizedName = "Editor"}, .windowTitle = "Notes"},
      {.app = {.localizedName = "Editor"}},
      {},
  };
  EXPECT_EQ(captionText(items, 0, layout), "Notes");
  EXPECT_EQ(captionText(items, 1, layout), "Editor");
  EXPECT_EQ(captionText(items, 2, layout), "Application");
  EXPECT_EQ(captionText(items, -1, layout), std::nullopt) << "no selection, no caption";
  // Index 3 is one past the last item and must give no caption rather than read beyond the list.
  EXPECT_EQ(captionText(items, 3, layout), std::nullopt);
  layout.captionHeight = 0;
  EXPECT_EQ(captionText(items, 0, layout), std::nullopt) << "no caption row";
}

TEST(SwitcherOverlayModelTest, OnlyWindowsWithANumberOfTheirOwnShowThumbnails) {
  const WindowSurface surface{.id = 7};
  EXPECT_TRUE(mayShowThumbnail({.surface = surface}));
  EXPECT_TRUE(mayShowThumbnail({.accessibilityID = 9}));
  EXPECT_FALSE(mayShowThumbnail({}));
  // Sharing a surface overrules having one: the same surface was enough two cases earlier.
  EXPECT_FALSE(mayShowThumbnail({.surface = surface, .sharesWindowSurface = true}));
}

TEST(SwitcherOverlayModelTest, RowsFollowTheColumnsOrThePackedRows) {
  SwitcherLayout grid;
  grid.count = 7;
  grid.columns = 3;
  grid.rows = 3;
  using Rows = std::vector<SwitcherLayout::IndexRange>;
  // The ranges are half-open, so each end is the next start, and the last row holds just the
  // seventh window.
  EXPECT_EQ(overlayRows(grid), (Rows{{0, 3}, {3, 6}, {6, 7}}));
  SwitcherLayout packed = grid;
  // Once packed rows are set they win over the column count, which is still 3 here.
  packed.packedRows = Rows{{0, 4}, {4, 7}};
  EXPECT_EQ(overlayRows(packed), (Rows{{0, 4}, {4, 7}}));
  EXPECT_TRUE(overlayRows(SwitcherLayout{}).empty());
}

TEST(SwitcherOverlayModelTest, PlacesRowsCentredBetweenSearchBarCaptionAndBanner) {
  // Five windows in rows of three: a full row and a centred row of two.
  SwitcherLayout layout;
  layout.count = 5;
  layout.columns = 3;
  layout.rows = 2;
  layout.tile = {100, 80};
  layout.spacing = 2;
  layout.inset = 20;
  layout.searchHeight = 32;
  layout.captionHeight = 26;
  layout.accessHeight = 31;
  // Height: search bar 32, two insets 40, banner 31, caption 26, and two rows of 80 with a gap of
  // 2, 291 in all. Width: three tiles, two gaps and two insets, 344.
  layout.panel = {344, 32 + 40 + 31 + 26 + 162};

  const OverlayPlacement placed = placeOverlay(layout, 5, 1, "te");
  // Reading an empty optional is undefined, so the assertion has to stop the test before the next
  // line.
  ASSERT_TRUE(placed.searchBar);
  EXPECT_EQ(*placed.searchBar, (Rect{{20, 20}, {304, 32}}));
  ASSERT_EQ(placed.cards.size(), 5u);
  EXPECT_EQ(placed.cards[0], (Rect{{20, 52}, {100, 80}}));
  EXPECT_EQ(placed.cards[2], (Rect{{224, 52}, {100, 80}}));
  // The short row is 202 wide, so it starts at (344 - 202) / 2 = 71, and the second card follows
  // 102 later at 173. The row's top is 52 + 80 + 2 = 134.
  EXPECT_EQ(placed.cards[3], (Rect{{71, 134}, {100, 80}}));
  EXPECT_EQ(placed.cards[4], (Rect{{173, 134}, {100, 80}}));
  ASSERT_TRUE(placed.caption);
  EXPECT_EQ(*placed.caption, (Rect{{20, 214}, {304, 26}}));
  ASSERT_TRUE(placed.banner);
  EXPECT_EQ(*placed.banner, (Rect{{20, 240}, {304, 31}}));
  EXPECT_FALSE(placed.message);

  // Without a query there is no search bar and without a selection no caption: what is left is
  // centred in the plate.
  const OverlayPlacement bare = placeOverlay(layout, 5, -1, "");
  EXPECT_FALSE(bare.searchBar);
  EXPECT_FALSE(bare.caption);
  // Inside the insets 251 points remain. The rows and the banner, which stays, take 193, so half
  // of the spare 58 goes above: the first card starts at 20 + 29 = 49.
  EXPECT_DOUBLE_EQ(bare.cards[0].minY(), 20 + (251 - (162 + 31)) / 2.0);
}

TEST(SwitcherOverlayModelTest, PackedCardsTakeTheirOwnWidths) {
  SwitcherLayout layout;
  layout.count = 3;
  layout.rows = 1;
  layout.columns = 3;
  layout.tile = {150, 100};
  layout.spacing = 4;
  layout.inset = 10;
  layout.panel = {400, 120};
  layout.packedRows = std::vector<SwitcherLayout::IndexRange>{{0, 3}};
  layout.itemWidths = std::vector<double>{150, 90, 120};
  const OverlayPlacement placed = placeOverlay(layout, 3, 0, "");
  // The cards and gaps take 150 + 90 + 120 + 8 = 368 of 400, which leaves 16 on each side. Each
  // next card starts at the previous one's own width plus 4: 16 + 154 = 170, then 170 + 94 = 264.
  EXPECT_EQ(placed.cards[0], (Rect{{16, 10}, {150, 100}}));
  EXPECT_EQ(placed.cards[1], (Rect{{170, 10}, {90, 100}}));
  EXPECT_EQ(placed.cards[2], (Rect{{264, 10}, {120, 100}}));
}

TEST(SwitcherOverlayModelTest, AnEmptyListGivesTheMessageTheRoomLeft) {
  const SwitcherLayout layout(SwitcherStyle::thumbnails, 0, {1440, 900}, true, true, {}, false);
  const OverlayPlacement placed = placeOverlay(layout, 0, 0, "zz");
  ASSERT_TRUE(placed.searchBar);
  ASSERT_TRUE(placed.message);
  EXPECT_TRUE(placed.cards.empty());
  // The selection is 0, yet there is no item at that index, so no caption appears.
  EXPECT_FALSE(placed.caption);
  EXPECT_DOUBLE_EQ(placed.message->minY(), placed.searchBar->maxY());
  EXPECT_DOUBLE_EQ(placed.message->maxY(), layout.panel.height - layout.inset);
  // A message of 23 points on 12 points left: the stack grows evenly into the inset.
  const OverlayPlacement roomy = placeOverlay(layout, 0, 0, "zz", 23);
  EXPECT_DOUBLE_EQ(roomy.message->size.height, 23);
  // The 11 points that do not fit are shared, 5.5 at the top and 5.5 at the bottom, so the margins
  // above the search bar and below the message stay equal.
  EXPECT_DOUBLE_EQ(roomy.searchBar->minY(), layout.panel.height - roomy.message->maxY());
  // A layout made for fewer windows than shown places what it has and leaves the rest empty.
  EXPECT_EQ(placeOverlay(layout, 2, 0, "").cards, (std::vector<Rect>{{}, {}}));
}

}  // namespace
}  // namespace tarnwick
