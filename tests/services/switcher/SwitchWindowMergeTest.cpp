#include <gtest/gtest.h>

#include "services/switcher/SwitchWindowLoader.h"

namespace tarnwick {
namespace {

constexpr std::int32_t kPid = 7;
const Rect kFrame{{100, 100}, {800, 600}};
const Rect kOtherFrame{{300, 200}, {500, 400}};

// An accessibility window as the scan makes it: element `token`, optional number.
SwitchWindow axWindow(std::uint64_t token, std::string title,
                      std::optional<std::uint32_t> number = std::nullopt, Rect frame = kFrame) {
  return SwitchWindow{.id = Uuid::random(),
                      .element = AXElement(kPid, token),
                      .app = {.pid = kPid},
                      .windowTitle = std::move(title),
                      .frame = frame,
                      .accessibilityID = number};
}
WindowMenuEntry entry(std::uint64_t token, std::string title, bool checked = false,
                      bool minimized = false) {
  return WindowMenuEntry{.item = AXElement(kPid, 1000 + token),
                         .title = std::move(title),
                         .minimized = minimized,
                         .checked = checked};
}
WindowSurface surface(std::uint32_t id, std::string title, Rect rect = kFrame,
                      bool onScreen = true) {
  return WindowSurface{
      .id = id, .pid = kPid, .rect = rect, .title = std::move(title), .onScreen = onScreen};
}

std::vector<SwitchWindow> merge(std::vector<SwitchWindow> windows,
                                const std::vector<WindowMenuEntry>& entries,
                                const std::vector<WindowSurface>& surfaces = {}) {
  return SwitchWindowLoader::supplement(std::move(windows), entries, {.pid = kPid}, false,
                                        surfaces);
}

// What each window of a merged list is: "ax:<token>" or "menu:<title>", with the menu entry's
// token when one is attached to an accessibility window.
std::vector<std::string> kinds(const std::vector<SwitchWindow>& windows) {
  std::vector<std::string> list;
  for (const SwitchWindow& w : windows) {
    std::string kind = w.element ? "ax:" : "menu:";
    kind += w.element ? std::to_string(w.element->token()) : w.windowTitle;
    if (w.element && w.menuEntry) {
      kind += '+';
      kind += std::to_string(w.menuEntry->item.token() - 1000);
    }
    list.push_back(kind);
  }
  return list;
}

TEST(SwitchWindowMergeTest, AttachesAMenuEntryOnlyWhenOneItemAndOneWindowBearTheTitle) {
  const auto one = merge({axWindow(1, "A")}, {entry(1, "A")});
  EXPECT_EQ(kinds(one), (std::vector<std::string>{"ax:1+1"}));
  EXPECT_TRUE(one[0].menuEntry->uniqueTitle);

  // Two numbered windows and two items of one title: not ambiguous, nothing attached or added.
  const auto two = merge({axWindow(1, "A", 11), axWindow(2, "A", 12)},
                         {entry(1, "A"), entry(2, "A")});
  EXPECT_EQ(kinds(two), (std::vector<std::string>{"ax:1", "ax:2"}));

  // An item no window bears is a window of its own.
  const auto menuOnly = merge({axWindow(1, "A")}, {entry(1, "A"), entry(2, "B", false, true)});
  EXPECT_EQ(kinds(menuOnly), (std::vector<std::string>{"ax:1+1", "menu:B"}));
  EXPECT_TRUE(menuOnly[1].minimized);
  EXPECT_TRUE(menuOnly[1].menuEntry->uniqueTitle);
  EXPECT_FALSE(menuOnly[1].frame);
  EXPECT_NE(menuOnly[1].id, Uuid{});
}

TEST(SwitchWindowMergeTest, AnAmbiguousTitleKeepsTheMenusWindowsAndTheFocusedOneItsCheckedItem) {
  // The menu lists A three times, accessibility once.
  SwitchWindow focused = axWindow(1, "A");
  focused.focused = true;
  const auto checked = merge({focused}, {entry(1, "A"), entry(2, "A", true), entry(3, "A")});
  EXPECT_EQ(kinds(checked), (std::vector<std::string>{"ax:1+2", "menu:A", "menu:A"}));
  EXPECT_TRUE(checked[0].menuEntry->checked);
  EXPECT_FALSE(checked[0].menuEntry->uniqueTitle);

  const auto unchecked = merge({focused}, {entry(1, "A"), entry(2, "A"), entry(3, "A")});
  EXPECT_EQ(kinds(unchecked), (std::vector<std::string>{"menu:A", "menu:A", "menu:A"}));

  // As many items as windows, but an unnumbered window in full screen: ambiguous too.
  SwitchWindow fullScreen = axWindow(2, "A", std::nullopt);
  fullScreen.fullScreen = true;
  const auto hiddenAway = merge({axWindow(1, "A", 11), fullScreen}, {entry(1, "A"), entry(2, "A")});
  EXPECT_EQ(kinds(hiddenAway), (std::vector<std::string>{"menu:A", "menu:A"}));
  // ... or an unnumbered window and a surface of that title off screen.
  const auto offScreen = merge({axWindow(1, "A", 11), axWindow(2, "A")},
                               {entry(1, "A"), entry(2, "A")},
                               {surface(50, "A", kOtherFrame, false)});
  EXPECT_EQ(kinds(offScreen), (std::vector<std::string>{"menu:A", "menu:A"}));
}

TEST(SwitchWindowMergeTest, MenuOnlyWindowsTakeTheOneSurfaceOfTheirTitle) {
  const auto merged = merge({}, {entry(1, "B")},
                            {surface(50, "B", kOtherFrame, false), surface(51, "C")});
  ASSERT_EQ(merged.size(), 1u);
  EXPECT_EQ(merged[0].frame, kOtherFrame);
  ASSERT_TRUE(merged[0].surface);
  EXPECT_EQ(merged[0].surface->id, 50u);
  EXPECT_EQ(merged[0].windowNumber(), 50u);

  // A title the menu lists twice gets no frame.
  const auto twice = merge({}, {entry(1, "B"), entry(2, "B")}, {surface(50, "B")});
  EXPECT_FALSE(twice[0].frame);
  EXPECT_FALSE(twice[0].surface);
}

TEST(SwitchWindowMergeTest, SurfacesGoByNumberElseByFrameAndTitleAndNeverToTwoWindows) {
  // Numbered: by number. Unnumbered: by frame and title.
  auto attached = merge({axWindow(1, "A", 50), axWindow(2, "B", std::nullopt, kOtherFrame)}, {},
                        {surface(50, "A"), surface(51, "B", kOtherFrame)});
  EXPECT_EQ(attached[0].surface->id, 50u);
  EXPECT_EQ(attached[1].surface->id, 51u);
  EXPECT_FALSE(attached[0].sharesWindowSurface);

  // Two windows reporting one number share it and keep no surface.
  auto shared = merge({axWindow(1, "A", 50), axWindow(2, "B", 50)}, {}, {surface(50, "A")});
  EXPECT_FALSE(shared[0].surface);
  EXPECT_FALSE(shared[1].surface);
  EXPECT_TRUE(shared[0].sharesWindowSurface && shared[1].sharesWindowSurface);
  EXPECT_EQ(shared[0].windowNumber(), 50u);

  // Two unnumbered windows matching one surface: neither keeps it, and the lone window of its
  // title does not get it back, as it was claimed.
  auto claimed = merge({axWindow(1, "T"), axWindow(2, "")}, {}, {surface(50, "T")});
  EXPECT_FALSE(claimed[0].surface);
  EXPECT_FALSE(claimed[1].surface);

  // A lone unnumbered window takes the one unclaimed surface of its title, wherever it is.
  auto lone = merge({axWindow(1, "T", std::nullopt, kOtherFrame)}, {}, {surface(50, "T")});
  EXPECT_EQ(lone[0].surface->id, 50u);
}

TEST(SwitchWindowMergeTest, AFocusedWindowInSightMatchesOnlySurfacesOnScreen) {
  SwitchWindow focused = axWindow(1, "A");
  focused.focused = true;
  const std::vector<WindowSurface> offScreen = {surface(50, "A", kFrame, false),
                                                surface(51, "Z", kOtherFrame)};
  // Step 7 gives the lone window the surface of its title anyway; so compare against a
  // second window of the same title that keeps step 7 out.
  SwitchWindow twin = axWindow(2, "A", std::nullopt, kOtherFrame);
  EXPECT_FALSE(merge({focused, twin}, {}, offScreen)[0].surface);
  SwitchWindow minimized = focused;
  minimized.minimized = true;
  EXPECT_EQ(merge({minimized, twin}, {}, offScreen)[0].surface->id, 50u);
}

}  // namespace
}  // namespace tarnwick
