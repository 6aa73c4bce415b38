/*
 * Checks the two steps that link a window to its surface in the window server. The first tests
 * take snapshots of a simulated desktop and look at which windows are listed, in what positions,
 * and how extra window numbers are added. The second tests the matching by title and frame on
 * hand-made surfaces, with no desktop at all, where an unclear case must give no match rather than
 * a guess.
 */
#include "services/switcher/WindowSurface.h"

#include <gtest/gtest.h>

#include "platform/runtime/ManualScheduler.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimWindowServer.h"
#include "support/SwitcherWorld.h"

namespace tarnwick {
namespace {

using test_support::simApplication;
using test_support::simWindow;

std::vector<std::uint32_t> ids(const std::vector<WindowSurface>& surfaces) {
  std::vector<std::uint32_t> list;
  for (const WindowSurface& s : surfaces) list.push_back(s.id);
  return list;
}
// Ranks are compared apart from the ids because they may have gaps where a window was left out.
std::vector<int> ranks(const std::vector<WindowSurface>& surfaces) {
  std::vector<int> list;
  for (const WindowSurface& s : surfaces) list.push_back(s.rank);
  return list;
}

TEST(WindowSurfaceSnapshotTest, ListsOrdinaryWindowsWithTheirListPositionsAndAsksForExtrasOnce) {
  ManualScheduler scheduler;
  SimDesktop desktop(scheduler);
  desktop.addDisplay({.id = 1,
                      .frame = {{0, 0}, {1440, 900}},
                      .visibleFrame = {{0, 0}, {1440, 900}},
                      .scale = 1,
                      .spaces = {{11}, {12}}});
  // A layer other than the ordinary one keeps the palette out of the result, yet it still takes a
  // place in the window server's list.
  SimWindow palette = simWindow(2, "Palette", {{0, 0}, {200, 200}});
  palette.layer = 3;
  SimWindow minimized = simWindow(3, "Old");
  minimized.minimized = true;
  SimWindow away = simWindow(4, "Away");
  away.spaces = {12};
  desktop.addApplication(
      simApplication(10, "Editor", {simWindow(1, "Notes"), palette, minimized, away}));

  // Away is on desktop 12, which is not shown, so it is missing here; the minimized window is
  // listed but not on screen.
  const auto all = WindowSurface::snapshot(desktop.windowServer(), false, {});
  EXPECT_EQ(ids(all), (std::vector<std::uint32_t>{1, 3}));
  EXPECT_EQ(ranks(all), (std::vector<int>{0, 2}));  // the palette used up position 1
  EXPECT_TRUE(all[0].onScreen);
  EXPECT_FALSE(all[1].onScreen);
  EXPECT_EQ(all[0].pid, 10);
  EXPECT_EQ(all[0].title, "Notes");
  EXPECT_EQ(all[0].rect, (Rect{{100, 100}, {600, 400}}));

  // Extras already listed are not asked for again; unknown ones add nothing.
  const auto withExtras = WindowSurface::snapshot(desktop.windowServer(), false, {1, 4, 999});
  EXPECT_EQ(ids(withExtras), (std::vector<std::uint32_t>{1, 3, 4}));
  EXPECT_EQ(withExtras.back().rank, 3);
  EXPECT_FALSE(withExtras.back().onScreen);

  // Asking for on-screen windows only also drops the minimized one.
  EXPECT_EQ(ids(WindowSurface::snapshot(desktop.windowServer(), true, {})),
            (std::vector<std::uint32_t>{1}));
  // Three snapshots made three list requests, so the one with extras did not need a second list.
  EXPECT_EQ(desktop.windowServer().windowListRequests(), 3);
}

TEST(WindowSurfaceMatchTest, MatchesAFrameWithinAPointAndTheOneFittingTitle) {
  const Rect frame{{100, 100}, {800, 600}};
  auto surface = [](std::uint32_t id, std::string title, Rect rect) {
    return WindowSurface{.id = id, .pid = 1, .rect = rect, .title = std::move(title)};
  };
  struct Case {
    const char* what;
    std::vector<WindowSurface> surfaces;
    std::string title;
    std::optional<Rect> rect;
    std::optional<std::uint32_t> matched;
  };
  // The first case differs by 0.5, 0.8 and exactly 1 point, so a difference of 1 still counts as
  // equal. Without a frame even the right title gives no match. Among surfaces with a fitting
  // frame the title must pick exactly one; an empty title on either side can be accepted when
  // there is a single candidate, but a different title rules even that one out.
  const std::vector<Case> cases = {
      {"within a point", {surface(1, "A", {{100.5, 99.2}, {801, 600}})}, "A", frame, 1},
      {"two points off", {surface(1, "A", {{100, 102}, {800, 600}})}, "A", frame, std::nullopt},
      {"no frame", {surface(1, "A", frame)}, "A", std::nullopt, std::nullopt},
      {"the title decides", {surface(1, "A", frame), surface(2, "B", frame)}, "A", frame, 1},
      {"two of that title",
       {surface(1, "A", frame), surface(2, "A", frame)},
       "A",
       frame,
       std::nullopt},
      {"no title, one candidate", {surface(1, "B", frame)}, "", frame, 1},
      {"no title, two candidates",
       {surface(1, "B", frame), surface(2, "C", frame)},
       "",
       frame,
       std::nullopt},
      {"an untitled candidate", {surface(1, "", frame)}, "A", frame, 1},
      {"another title", {surface(1, "B", frame)}, "A", frame, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto matched = WindowSurface::match(c.surfaces, c.title, c.rect);
    // Only the ids are compared, with no match turned into an empty optional, so a wrong surface
    // and a missing one both show up in the failure.
    EXPECT_EQ(matched ? std::optional(matched->id) : std::nullopt, c.matched) << c.what;
  }
}

}  // namespace
}  // namespace tarnwick
