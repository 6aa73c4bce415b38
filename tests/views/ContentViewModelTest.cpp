/*
 * Checks the plain functions that decide what the settings window and the menu bar menu show. They
 * take a page, a setup flag, an engine status or a geometry and return values that compare with
 * ==, so these tests create no application or window. Most tests walk a table of cases and append
 * the case's inputs or name to a failed expectation, which tells the rows of a table apart.
 */
#include "views/settings/ContentViewModel.h"

#include <gtest/gtest.h>

#include <optional>

#include "views/app/MenuBarMenuModel.h"

namespace tarnwick {
namespace {

TEST(ContentViewModelTest, TheAccessRowShowsWhileSetupIsNeededOrItsPageIsShown) {
  struct Case {
    Section page;
    bool needsSetup;
    std::vector<Section> system;
  };
  const Case cases[] = {
      {Section::overview, true, {Section::access, Section::preferences}},
      {Section::overview, false, {Section::preferences}},
      {Section::access, false, {Section::access, Section::preferences}},
      {Section::preferences, false, {Section::preferences}},
  };
  for (const Case& c : cases) {
    const auto groups = sidebarGroups(c.page, c.needsSetup);
    // A wrong group count ends the test here, before groups[0] and groups[1] are indexed.
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].heading, "WORKSPACE");
    EXPECT_EQ(groups[0].rows, (std::vector{Section::overview, Section::mappings, Section::mouse,
                                           Section::switcher, Section::snapping, Section::clipboard}));
    EXPECT_EQ(groups[1].heading, "SYSTEM");
    EXPECT_EQ(groups[1].rows, c.system) << rawValue(c.page) << " " << c.needsSetup;
  }
}

TEST(ContentViewModelTest, RoutesToTheGuideWhileSetupIsNeededExceptFromPreferences) {
  struct Case {
    Section page;
    bool needsSetup;
    Section shown;
  };
  // The access page swaps roles with the flag: while setup is needed it replaces overview and
  // snapping, and once setup is done asking for it gives overview. Preferences stays reachable in
  // both states.
  const Case cases[] = {
      {Section::overview, true, Section::access},     {Section::snapping, true, Section::access},
      {Section::preferences, true, Section::preferences}, {Section::access, true, Section::access},
      {Section::access, false, Section::overview},    {Section::mouse, false, Section::mouse},
      {Section::preferences, false, Section::preferences},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(routedPage(c.page, c.needsSetup), c.shown) << rawValue(c.page) << " " << c.needsSetup;
  }
}

TEST(ContentViewModelTest, OnlyARunningEngineWearsTheAccentDot) {
  EXPECT_EQ(statusDot(EngineStatus::running), StatusDot::accent);
  for (EngineStatus status : {EngineStatus::paused, EngineStatus::permission, EngineStatus::unavailable}) {
    EXPECT_EQ(statusDot(status), StatusDot::orange) << rawValue(status);
  }
}

// The page area of a window 966 by 696, its column 706 wide from x 230; a notice 37 high.
TEST(ContentViewModelTest, TheNotSavedNoticeFloatsAtTheFootUnlessThePointerRestsThere) {
  const Rect area{{200, 0}, {766, 696}};
  // The notice's lower edge lies kNoticeMargin above the window's bottom of 696, and the top
  // placement mirrors that gap.
  const Rect foot{{230, 696 - kNoticeMargin - 37}, {706, 37}};
  const Rect top{{230, kNoticeMargin}, {706, 37}};
  // The column spans x 230 to 936, so a pointer at 888 is over it and one at 960 is beside it
  // though still inside the area, which ends at 966. Two points above the notice already counts as
  // resting on it. The flag in the placement is true in just the rows where the notice moves to
  // the top.
  const struct {
    const char* name;
    std::optional<Point> pointer;
    NoticePlacement placed;
  } cases[] = {
      {"no pointer over the window", std::nullopt, {foot, false}},
      {"the pointer higher up", Point{888, 548}, {foot, false}},
      {"the pointer where the notice would come", Point{888, 676}, {top, true}},
      {"the pointer a hair above it", Point{888, foot.minY() - 2}, {top, true}},
      {"the pointer on the page's side, clear of the column", Point{960, 676}, {foot, false}},
      {"the pointer below it, at the window's edge", Point{888, 695}, {foot, false}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(noticePlacement(area, 230, 706, 37, c.pointer), c.placed) << c.name;
  }
}

TEST(MenuBarMenuModelTest, FollowsThePausedSwitchAndTheEngineStatus) {
  EXPECT_EQ(menuBarMenuFace(false, EngineStatus::running),
            (MenuBarMenuFace{"Tarnwick", "keyboard", "Engine running", "Pause behaviors"}));
  EXPECT_EQ(menuBarMenuFace(true, EngineStatus::paused),
            (MenuBarMenuFace{"Tarnwick", "pause.rectangle", "Engine paused", "Resume behaviors"}));
  EXPECT_EQ(menuBarMenuFace(false, EngineStatus::permission).status, "Accessibility needed");
  EXPECT_EQ(menuBarMenuFace(false, EngineStatus::unavailable).status, "Input unavailable");
}

}  // namespace
}  // namespace tarnwick
