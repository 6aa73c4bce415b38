#include "services/switcher/WindowSpaces.h"

#include <gtest/gtest.h>

#include "platform/runtime/ManualScheduler.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimWindowServer.h"
#include "support/SwitcherWorld.h"

namespace tarnwick {
namespace {

using test_support::simApplication;
using test_support::simWindow;

PlistValue space(std::uint64_t id, int type = 0) {
  return PlistValue::Dictionary{{"id64", static_cast<std::int64_t>(id)}, {"type", type}};
}
PlistValue display(PlistValue::Array spaces, std::optional<PlistValue> current) {
  PlistValue::Dictionary d{{"Spaces", std::move(spaces)}};
  if (current) d.emplace_back("Current Space", std::move(*current));
  return d;
}

TEST(WindowSpacesNumberingTest, NumbersSpacesAcrossDisplaysAndFindsTheDesktopsNotShown) {
  // Display 1: a (current) and b; display 2: c (current).
  const PlistValue::Array displays = {display({space(0xA), space(0xB)}, space(0xA)),
                                      display({space(0xC)}, space(0xC))};
  EXPECT_EQ(WindowSpaces::numbering(displays),
            (WindowSpaces::Numbering{{0xA, 1}, {0xB, 2}, {0xC, 3}}));
  EXPECT_EQ(WindowSpaces::desktopsToDiscover(displays), (std::set<std::uint64_t>{0xB}));

  // An id listed again keeps its first number; full-screen Spaces are not desktops; a display
  // without a readable current Space gives none of its own.
  const PlistValue::Array odd = {
      display({space(0xA), space(0xF, 4), space(0xA), space(0xB)}, space(0xA)),
      display({space(0xD), space(0xE)}, std::nullopt),
      PlistValue::Dictionary{{"Spaces", PlistValue::Array{space(0x9)}}, {"Current Space", 7}}};
  EXPECT_EQ(WindowSpaces::numbering(odd),
            (WindowSpaces::Numbering{{0xA, 1}, {0xF, 2}, {0xB, 3}, {0xD, 4}, {0xE, 5}, {0x9, 6}}));
  EXPECT_EQ(WindowSpaces::desktopsToDiscover(odd), (std::set<std::uint64_t>{0xB}));
}

// The main display shows desktop 11 of 11, 12 and the full-screen Space 13, which is the one
// a second display shows; window 1 is on 11, 2 on 12, 3 in full screen on 13, 4 on 12 and 11, 5 on
// a Space no display lists.
class WindowSpacesTest : public ::testing::Test {
 protected:
  WindowSpacesTest() {
    desktop.addDisplay({.id = 1,
                        .frame = {{0, 0}, {1440, 900}},
                        .visibleFrame = {{0, 0}, {1440, 900}},
                        .scale = 1,
                        .spaces = {{11}, {12}},
                        .currentSpace = 11});
    desktop.addDisplay({.id = 2,
                        .frame = {{1440, 0}, {1440, 900}},
                        .visibleFrame = {{1440, 0}, {1440, 900}},
                        .scale = 1,
                        .spaces = {{13, true}}});
    auto on = [](std::uint32_t number, std::vector<std::uint64_t> spaces) {
      SimWindow w = simWindow(number, std::to_string(number));
      w.spaces = std::move(spaces);
      return w;
    };
    desktop.addApplication(simApplication(
        10, "Editor", {on(1, {11}), on(2, {12}), on(3, {13}), on(4, {12, 11}), on(5, {99})}));
  }

  ManualScheduler scheduler;
  SimDesktop desktop{scheduler};
};

TEST_F(WindowSpacesTest, AnswersWhereWindowsAreAndWhichToDiscover) {
  const auto spaces = WindowSpaces::make(desktop.windowServer());
  ASSERT_TRUE(spaces);
  EXPECT_EQ(spaces->numbers(4), (std::vector<int>{1, 2}));
  EXPECT_EQ(spaces->numbers(3), (std::vector<int>{3}));
  EXPECT_TRUE(spaces->numbers(5).empty());  // a Space the numbering never saw
  EXPECT_TRUE(spaces->numbers(777).empty());
  // The shown full-screen Space is still one to discover.
  EXPECT_TRUE(spaces->isFullScreenSpace(3));
  EXPECT_TRUE(spaces->isDiscoverySpace(3));
  EXPECT_TRUE(spaces->isDiscoverySpace(2));
  EXPECT_FALSE(spaces->isDiscoverySpace(1));
  EXPECT_FALSE(spaces->isFullScreenSpace(2));
  EXPECT_FALSE(spaces->isFullScreenSpace(9));
  EXPECT_EQ(spaces->discoveryWindows(), (std::set<std::uint32_t>{2, 3, 4}));
}

TEST_F(WindowSpacesTest, ExistsOnlyWithItsFunctionsAndTwoSpaces) {
  for (const char* name :
       {"CGSMainConnectionID", "CGSCopyManagedDisplaySpaces", "CGSCopySpacesForWindows"}) {
    desktop.windowServer().setFunctionAvailable(name, false);
    EXPECT_FALSE(WindowSpaces::make(desktop.windowServer())) << name;
    desktop.windowServer().setFunctionAvailable(name, true);
  }
  desktop.windowServer().setFunctionAvailable("CGSCopyWindowsWithOptionsAndTags", false);
  const auto spaces = WindowSpaces::make(desktop.windowServer());
  ASSERT_TRUE(spaces);
  EXPECT_TRUE(spaces->discoveryWindows().empty());

  SimDesktop single(scheduler);
  single.addDisplay(
      {.id = 1, .frame = {{0, 0}, {1440, 900}}, .visibleFrame = {{0, 0}, {1440, 900}}, .scale = 1});
  EXPECT_FALSE(WindowSpaces::make(single.windowServer()));
}

}  // namespace
}  // namespace tarnwick
