// Draws the switcher's overlay in both appearances, in every look and state a person should see,
// and saves the pictures under the build folder's screenshots/.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEnterEvent>

#include "SwitcherViewSupport.h"
#include "desktop/SimApplicationIcons.h"
#include "platform/ManualScheduler.h"
#include "ViewTestSupport.h"
#include "views/switcher/SwitcherOverlayView.h"
#include "views/switcher/WindowEntry.h"

namespace tarnwick {
namespace {

using namespace viewtest;

struct Shot {
  const char* name;
  int windows;
  SwitcherStyle style = SwitcherStyle::thumbnails;
  std::string query{};
  bool needsAccess = false;
  bool hoverSelected = false;  // the pointer rests on the selected card: its action pill shows
};

const Shot kShots[] = {
    {"switcher-empty", 0},
    {"switcher-1", 1},
    {"switcher-12", 12},
    {"switcher-60", 60},
    {"switcher-no-match", 12, SwitcherStyle::thumbnails, "zzq"},
    {"switcher-search", 12, SwitcherStyle::thumbnails, "re no"},
    {"switcher-banner", 12, SwitcherStyle::thumbnails, "", true},
    {"switcher-hover", 5, SwitcherStyle::thumbnails, "", false, true},
    {"switcher-icons-12", 12, SwitcherStyle::icons},
    {"switcher-icons-60", 60, SwitcherStyle::icons},
    {"switcher-list-12", 12, SwitcherStyle::list, "", false, true},
};

TEST(SwitcherScreenshotTest, OverlayInEveryLookAndBothAppearances) {
  const SimApplicationIcons icons;
  for (const Shot& shot : kShots) {
    for (Appearance appearance : kAppearances) {
      FakeThumbnails thumbnails;
      SwitcherOverlay overlay = sampleOverlay(sampleWindows(shot.windows), shot.style, shot.query, 1,
                                              shot.needsAccess, &thumbnails);
      if (!shot.needsAccess) thumbnails.set(sampleThumbnails(overlay.items, overlay.layout.tile));
      ManualScheduler scheduler;
      SwitcherOverlayView view(&scheduler);
      view.setApplicationIcon([&icons](const RunningApplication& app) { return icons.icon(app); });
      view.setOverlay(overlay);
      if (shot.hoverSelected && !view.cards().empty()) {
        WindowEntry* card = view.cards()[static_cast<std::size_t>(overlay.selection)];
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(card, &enter);
      }
      // The first drawing has the large thumbnails scaled in the background: let that finish,
      // then draw what a person sees a moment after the panel appears.
      saveScreenshot(view, shot.name, appearance, view.width());
      scheduler.runUntilIdle();
      const QImage image = saveScreenshot(view, shot.name, appearance, view.width());
      EXPECT_FALSE(image.isNull()) << shot.name;
    }
  }
}

}  // namespace
}  // namespace tarnwick
