#include "views/settings/ContentViewModel.h"

#include <gtest/gtest.h>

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
