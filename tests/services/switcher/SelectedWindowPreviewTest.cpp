#include "services/switcher/SelectedWindowPreview.h"

#include <gtest/gtest.h>

#include "platform/runtime/ManualScheduler.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimScenario.h"
#include "platform/sim/SimScreenCapture.h"
#include "services/switcher/SwitchWindowLoader.h"
#include "support/FakeSwitcherPanels.h"
#include "support/SwitcherWorld.h"

namespace tarnwick {
namespace {

using std::chrono::milliseconds;
using test_support::FakeSelectedWindowPanel;
using test_support::FakeSwitcherPanel;

// A Retina main display (982 high) and a plain one to its right, desktops 11 (shown) and 12.
// The editor: Notes, Away (desktop 12), Old (minimized), Straddle (half on each display), Lost
// (beyond every display) and Top (partly under the menu bar).
constexpr const char* kSelectedWindowPreviewWorld = R"({
  "displays": [{"id": 1, "frame": [0, 0, 1512, 982], "visibleFrame": [0, 0, 1512, 950], "scale": 2,
                "spaces": [{"id": 11}, {"id": 12}]},
               {"id": 2, "frame": [1512, 0, 1512, 982], "scale": 1}],
  "applications": [
    {"pid": 10, "bundle": "com.example.editor", "name": "Editor",
     "windows": [
       {"number": 100, "title": "Notes", "frame": [100, 100, 600, 400]},
       {"number": 101, "title": "Away", "frame": [120, 120, 600, 400], "spaces": [12]},
       {"number": 102, "title": "Old", "frame": [140, 140, 600, 400], "minimized": true},
       {"number": 103, "title": "Straddle", "frame": [1212, 100, 600, 400]},
       {"number": 104, "title": "Lost", "frame": [5000, 5000, 600, 400]},
       {"number": 105, "title": "Top", "frame": [300, -10, 600, 400]}
     ]}
  ],
  "front": 10,
  "permissions": {"screenRecording": true}
})";

class SelectedWindowPreviewTest : public ::testing::Test {
 protected:
  SelectedWindowPreviewTest() {
    SimScenario::load(desktop, kSelectedWindowPreviewWorld);
    WindowCatalog catalog(desktop.platform());
    list = test_support::inBackground(scheduler,
                                      [&] { return SwitchWindowLoader(catalog).load(10, {}); });
    preview.setPixelDensity([this] { return density; });
    preview.setMakePanel([this] {
      auto made = std::make_unique<FakeSelectedWindowPanel>();
      panel = made.get();
      return made;
    });
    switcherPanel.present({}, {{500, 500}, {400, 300}});
  }

  const SwitchWindow& titled(const std::string& title) const {
    for (const SwitchWindow& w : list) {
      if (w.windowTitle == title) return w;
    }
    throw std::logic_error("no window " + title);
  }
  void show(const std::string& title) { preview.show(titled(title), switcherPanel, previews); }
  std::size_t shown() const { return panel ? panel->shown.size() : 0; }

  ManualScheduler scheduler;
  SimDesktop desktop{scheduler};
  std::vector<SwitchWindow> list;
  WindowPreviews previews{desktop.platform()};
  FakeSwitcherPanel switcherPanel;
  FakeSelectedWindowPanel* panel = nullptr;
  double density = 0;  // what the preview's screen shows per point; none: no limit
  SelectedWindowPreview preview{desktop.platform()};
};

TEST_F(SelectedWindowPreviewTest, CapturesAtTheDensityOfTheScreenHoldingMostOfTheWindowUpTo4096) {
  EXPECT_EQ(SelectedWindowPreview::pixelSize({{0, 0}, {1000, 800}}, 2), (Size{2000, 1600}));
  EXPECT_EQ(SelectedWindowPreview::pixelSize({{0, 0}, {5120, 2880}}, 2), (Size{4096, 2304}));

  show("Straddle");  // equal halves: the first screen's density, 2
  scheduler.advance(milliseconds(75));
  ASSERT_EQ(shown(), 1u);
  EXPECT_EQ(panel->shown.back().image->width, 1200);
  EXPECT_EQ(panel->shown.back().frame, (Rect{{1212, 482}, {600, 400}}))
      << "bottom-left coordinates";
  EXPECT_TRUE(panel->belowVisible);
}

TEST_F(SelectedWindowPreviewTest, CapturesNoMorePixelsThanItsScreenShowsTheDisplayWith) {
  // The display (density 2) shown at 0.9 of its size on a screen of one pixel a point.
  density = 0.9;
  show("Notes");
  scheduler.advance(milliseconds(75));
  ASSERT_EQ(shown(), 1u);
  EXPECT_EQ(panel->shown.back().image->width, 540);
  EXPECT_EQ(panel->shown.back().image->height, 360);
  // A screen sharper than the display: the display's own density.
  preview.clear();
  density = 3;
  show("Notes");
  scheduler.advance(milliseconds(75));
  ASSERT_EQ(shown(), 2u);
  EXPECT_EQ(panel->shown.back().image->width, 1200);
}

TEST_F(SelectedWindowPreviewTest, ALiveWindowIsRecapturedEverySecondFromItsFirstCaptureAt75ms) {
  show("Notes");
  scheduler.advance(milliseconds(74));
  EXPECT_EQ(shown(), 0u);
  scheduler.advance(milliseconds(1));
  EXPECT_EQ(shown(), 1u);
  scheduler.advance(milliseconds(2000));
  EXPECT_EQ(shown(), 3u);
  // Shown again, unchanged, on every keystroke: the loop goes on undisturbed.
  show("Notes");
  scheduler.advance(milliseconds(1000));
  EXPECT_EQ(shown(), 4u);
}

TEST_F(SelectedWindowPreviewTest, AWindowNotOnScreenIsShownOnceNeverRefreshed) {
  for (const char* title : {"Away", "Old"}) {
    show(title);
    scheduler.advance(milliseconds(3000));
    EXPECT_EQ(shown(), 1u) << title;
    preview.clear();
    panel->shown.clear();
  }
  // With its thumbnail held: shown at once, then a capture as sharp as the display, once; a
  // thumbnail shown full size would be blurred.
  previews.show({titled("Away")}, {200, 150}, std::nullopt);
  scheduler.runUntilIdle();
  const auto captures = desktop.screenCapture().captures().size();
  show("Away");
  ASSERT_EQ(shown(), 1u);
  EXPECT_EQ(panel->shown.front().image, previews.images().at(101));
  scheduler.advance(milliseconds(3000));
  ASSERT_EQ(shown(), 2u);
  EXPECT_EQ(panel->shown.back().image->width, 1200) << "600 points at density 2";
  EXPECT_EQ(panel->shown.back().image->height, 800);
  EXPECT_EQ(desktop.screenCapture().captures().size(), captures + 1);
  EXPECT_TRUE(preview.selectedID());

  // A held image as large as the preview shows it is enough: no capture.
  preview.clear();
  panel->shown.clear();
  density = 1;
  previews.clear();
  previews.show({titled("Away")}, {320, 210}, std::nullopt);  // a 630 by 420 thumbnail
  scheduler.runUntilIdle();
  const auto before = desktop.screenCapture().captures().size();
  show("Away");
  scheduler.advance(milliseconds(3000));
  ASSERT_EQ(shown(), 2u);
  EXPECT_EQ(panel->shown.back().image, previews.images().at(101));
  EXPECT_EQ(desktop.screenCapture().captures().size(), before);

  // Without one, and a capture that fails: nothing, and the next show starts over.
  panel->shown.clear();
  desktop.screenCapture().setCaptureFails({102});
  show("Old");
  scheduler.advance(milliseconds(3000));
  EXPECT_EQ(shown(), 0u);
  EXPECT_FALSE(preview.selectedID());
}

TEST_F(SelectedWindowPreviewTest, WindowsThatCannotBeShownClearThePreview) {
  show("Notes");
  scheduler.advance(milliseconds(75));
  ASSERT_TRUE(panel->isVisible());
  show("Lost");
  EXPECT_FALSE(panel->isVisible()) << "a window on no screen";
  EXPECT_FALSE(preview.selectedID());

  SwitchWindow shared = titled("Notes");
  shared.sharesWindowSurface = true;
  preview.show(shared, switcherPanel, previews);
  EXPECT_FALSE(preview.selectedID());

  desktop.setPermissions({.screenRecording = false});
  show("Notes");
  EXPECT_FALSE(preview.selectedID());
  scheduler.advance(milliseconds(3000));
  EXPECT_EQ(shown(), 1u);
}

TEST_F(SelectedWindowPreviewTest, MovingTheSelectionDropsTheCaptureOfTheWindowLeft) {
  desktop.screenCapture().setAnswerDelay(0.2);
  show("Notes");
  scheduler.advance(milliseconds(100));  // Notes' capture under way
  show("Top");
  scheduler.advance(milliseconds(400));
  ASSERT_GE(shown(), 1u);
  for (const auto& s : panel->shown) EXPECT_EQ(s.frame.origin.x, 300) << "only Top's pictures";
  // Top reaches under the menu bar: the preview covers exactly its rectangle.
  EXPECT_EQ(panel->shown.back().frame, (Rect{{300, 592}, {600, 400}}));
}

TEST_F(SelectedWindowPreviewTest, AMovedWindowIsShownAtItsNewPlace) {
  show("Notes");
  scheduler.advance(milliseconds(75));
  SwitchWindow moved = titled("Notes");
  moved.frame->origin.x += 50;
  moved.surface->rect.origin.x += 50;
  preview.show(moved, switcherPanel, previews);
  EXPECT_EQ(preview.selectedFrame()->origin.x, 150);
  scheduler.advance(milliseconds(75));
  EXPECT_EQ(shown(), 2u) << "captured afresh";
  EXPECT_EQ(panel->shown.back().frame.origin.x, 150);
}

TEST_F(SelectedWindowPreviewTest, ACaptureThatEndsAfterTheSwitcherClosedIsDropped) {
  desktop.screenCapture().setAnswerDelay(0.2);
  show("Notes");
  scheduler.advance(milliseconds(100));
  switcherPanel.close();
  preview.clear();
  scheduler.advance(milliseconds(3000));
  EXPECT_EQ(shown(), 0u);
  EXPECT_EQ(panel, nullptr) << "never made: nothing was shown";
}

}  // namespace
}  // namespace tarnwick
