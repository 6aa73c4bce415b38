// Draws the switcher's overlay in both appearances, in every look and state a person should see,
// and saves the pictures under the build folder's screenshots/.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <set>

#include "SwitcherViewSupport.h"
#include "ViewTestSupport.h"
#include "desktop/SimApplicationIcons.h"
#include "platform/qt/ScreenMapping.h"
#include "platform/runtime/ManualScheduler.h"
#include "views/clipboard/ClipboardPickerPanel.h"
#include "views/switcher/SwitcherOverlayView.h"
#include "views/switcher/SwitcherPanelWindow.h"
#include "views/switcher/ThumbnailScaler.h"
#include "views/switcher/WindowEntry.h"

namespace tarnwick {
namespace {

using namespace viewtest;

// One picture to draw. The defaults describe a plain thumbnails panel, so a row in the table names
// only what differs, up to the last field it changes.
struct Shot {
  const char* name;
  int windows;
  SwitcherStyle style = SwitcherStyle::thumbnails;
  std::string query{};
  bool needsAccess = false;
  bool hoverSelected = false;  // the pointer rests on the selected card: its action pill shows
};

// The name becomes the picture's name, so it has to be unique in this table. The window counts run
// from none to sixty, to show the empty panel as well as the crowded one.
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
  // Declared outside the loops because the views' icon callbacks keep a reference to it.
  const SimApplicationIcons icons;
  for (const Shot& shot : kShots) {
    for (Appearance appearance : kAppearances) {
      // Made anew for each picture and before the view, so it outlives the view that reads from it
      // and no images carry over from the shot before.
      FakeThumbnails thumbnails;
      SwitcherOverlay overlay = sampleOverlay(sampleWindows(shot.windows), shot.style, shot.query, 1,
                                              shot.needsAccess, &thumbnails);
      // Thumbnails are made at the tile size the layout settled on, so the overlay has to come
      // first. Where access is missing none are set, as no window could be pictured then.
      if (!shot.needsAccess) thumbnails.set(sampleThumbnails(overlay.items, overlay.layout.tile));
      ManualScheduler scheduler;
      ThumbnailScaler scaler(scheduler);
      // The scaler and its scheduler are declared earlier and so are destroyed after the view that
      // uses them.
      SwitcherOverlayView view(&scaler);
      view.setApplicationIcon([&icons](const RunningApplication& app) { return icons.icon(app); });
      view.setOverlay(overlay);
      // An empty panel or a search without matches has no card to hover, and the selection would
      // index past the end.
      if (shot.hoverSelected && !view.cards().empty()) {
        WindowEntry* card = view.cards()[static_cast<std::size_t>(overlay.selection)];
        // A plain move with no button held, sent straight to the card: the view is not on the
        // screen, so no real pointer could reach it.
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), card->mapToGlobal(QPointF(5, 5)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(card, &move);
      }
      // The first drawing has the large thumbnails scaled in the background: let that finish,
      // then draw what a person sees a moment after the panel appears.
      saveScreenshot(view, shot.name, appearance, view.width());
      // The scheduler runs only when told to, so the scaling queued by the first drawing finishes
      // here at a known moment and not at some time on another thread.
      scheduler.runUntilIdle();
      // Saved under the same name and appearance as the first drawing, so the picture with the
      // finished thumbnails is the one that stays.
      const QImage image = saveScreenshot(view, shot.name, appearance, view.width());
      EXPECT_FALSE(image.isNull()) << shot.name;
    }
  }
}

// Windows whose titles share a card's title row with their badges, and titles written
// from right to left.
std::vector<SwitchWindow> crowdedWindows() {
  // Six of the eight are changed below. The last two keep the titles and states of the sample.
  std::vector<SwitchWindow> windows = sampleWindows(8);
  // Wipes the sample's states along with setting the names, so a window's badges come only from
  // the lines after its call. Setting a state before the call would lose it.
  const auto set = [&](std::size_t i, const char* app, const char* title) {
    windows[i].app.localizedName = app;
    windows[i].windowTitle = title;
    windows[i].minimized = windows[i].hidden = windows[i].fullScreen = false;
    windows[i].spaceNumbers.clear();
  };
  set(0, "Notes", "Release notes for version 2.4");
  windows[0].spaceNumbers = {4};
  set(1, "Finder", "Documents");
  windows[1].minimized = true;
  windows[1].spaceNumbers = {2};
  set(2, "Finder", "Applications");
  windows[2].hidden = true;
  // Two Spaces on top of being hidden: the badges now compete with the title for a narrow row.
  windows[2].spaceNumbers = {2, 3};
  set(3, "Music", "Music");
  windows[3].fullScreen = true;
  windows[3].spaceNumbers = {3};
  set(4, "Mail",
      "\u05de\u05e1\u05de\u05da \u05d7\u05d3\u05e9 \u05e9\u05dc \u05d4\u05e2\u05e8\u05d5\u05ea");
  windows[4].spaceNumbers = {2};
  set(5, "Notes",
      "\u0645\u0644\u0627\u062d\u0638\u0627\u062a "
      "\u0627\u0644\u0627\u062c\u062a\u0645\u0627\u0639");
  windows[5].minimized = true;
  return windows;
}

TEST(SwitcherScreenshotTest, CrowdedTitlesGiveWayToTheirBadges) {
  const SimApplicationIcons icons;
  struct Crowd {
    const char* name;
    SwitcherStyle style;
    // With 3 copies of 8 windows the panel holds 24 cards, which have to be smaller to fit.
    int copies;  // the crowd repeated: more, smaller cards
  };
  for (const Crowd crowd : {Crowd{"switcher-crowded", SwitcherStyle::thumbnails, 1},
                            Crowd{"switcher-crowded-small", SwitcherStyle::thumbnails, 3},
                            Crowd{"switcher-crowded-icons", SwitcherStyle::icons, 1},
                            Crowd{"switcher-crowded-list", SwitcherStyle::list, 1}}) {
    std::vector<SwitchWindow> windows;
    for (int copy = 0; copy < crowd.copies; ++copy) {
      for (SwitchWindow window : crowdedWindows()) {
        // Cards are looked up by window id, so the copies need ids of their own. Copy 0 keeps the
        // sample's, copy 1 adds 100 and copy 2 adds 200.
        window.id.low += static_cast<std::uint64_t>(copy) * 100;
        windows.push_back(std::move(window));
      }
    }
    for (Appearance appearance : kAppearances) {
      FakeThumbnails thumbnails;
      // Selects the fourth window, the full-screen one that also has a Space badge, so the
      // selected card is drawn with a crowded title row.
      SwitcherOverlay overlay = sampleOverlay(windows, crowd.style, "", 3, false, &thumbnails);
      thumbnails.set(sampleThumbnails(overlay.items, overlay.layout.tile));
      ManualScheduler scheduler;
      ThumbnailScaler scaler(scheduler);
      SwitcherOverlayView view(&scaler);
      view.setApplicationIcon([&icons](const RunningApplication& app) { return icons.icon(app); });
      view.setOverlay(overlay);
      saveScreenshot(view, crowd.name, appearance, view.width());
      // As in the test above, the first drawing queues the scaling and this finishes it before the
      // picture that counts.
      scheduler.runUntilIdle();
      EXPECT_FALSE(saveScreenshot(view, crowd.name, appearance, view.width()).isNull());
    }
  }
}

// Windows of the default desktop's shapes and states, with long, right-to-left and emoji titles.
std::vector<SwitchWindow> unpicturedWindows() {
  std::vector<SwitchWindow> windows = sampleWindows(8);
  // Resets the states as well, so badges are given after the call. The window's frame and surface
  // must both be present, as they are written through without a check.
  const auto set = [&](std::size_t i, const char* title, Size size) {
    windows[i].windowTitle = title;
    windows[i].frame->size = size;
    // Kept equal to the frame, so the window has a single shape whichever of the two the layout
    // reads.
    windows[i].surface->rect.size = size;
    windows[i].minimized = windows[i].hidden = windows[i].fullScreen = false;
    windows[i].spaceNumbers.clear();
  };
  set(0, "Downloads", {900, 560});
  set(1, "Applications", {900, 560});
  windows[1].minimized = true;
  set(2, "Reading List of every article saved for a long flight next week", {1000, 700});
  windows[2].spaceNumbers = {2};
  set(3, "Letter.rtf", {640, 480});
  windows[3].spaceNumbers = {2};
  set(4, "\u05de\u05e1\u05de\u05da \u05d7\u05d3\u05e9 \u05e9\u05dc \u05d4\u05e2\u05e8\u05d5\u05ea", {640, 480});
  windows[4].minimized = true;
  windows[4].spaceNumbers = {2};
  set(5, "\U0001F389 Launch party \U0001F680 guest list \U0001F468\u200D\U0001F469\u200D\U0001F467",
      {1200, 800});
  windows[5].minimized = true;
  windows[5].spaceNumbers = {2};
  set(6, "~ \u2014 zsh \u2014 80\u00d724", {740, 480});
  set(7, "Holiday.jpg", {800, 600});
  windows[7].hidden = true;
  return windows;
}

// Without Screen Recording every card shows an icon: the panel's cards are alike, and their badges
// sit in one place in one form (a Space reads "Space 2" on every card, or "2" on every card).
TEST(SwitcherScreenshotTest, WithoutPreviewsEveryCardsBadgesTakeOnePlaceAndForm) {
  const SimApplicationIcons icons;
  for (Appearance appearance : kAppearances) {
    // Asks for the overlay without access and hands it no thumbnails, so the cards have only icons
    // to show.
    SwitcherOverlay overlay = sampleOverlay(unpicturedWindows(), SwitcherStyle::thumbnails, "", 0,
                                            true);
    // No scaler is needed because there are no pictures to scale.
    SwitcherOverlayView view(nullptr);
    view.setApplicationIcon([&icons](const RunningApplication& app) { return icons.icon(app); });
    view.setOverlay(overlay);
    // Drawing comes first because the badges are read back from what was drawn. If it fails, the
    // measurements below would mean nothing, so the test stops.
    ASSERT_FALSE(saveScreenshot(view, "switcher-no-previews", appearance, view.width()).isNull());

    // Sets keep distinct values only, so their size tells in how many different ways the cards
    // were drawn.
    std::set<int> widths;
    std::set<int> badgeHeights;  // the badges' centre line, within each card
    std::set<int> spaceBadgeWidths;
    for (WindowEntry* card : view.cards()) {
      widths.insert(card->width());
      const auto drawn = card->drawnBadges();
      // One badge for each state of the window: a card must not gain its common form by leaving a
      // badge out.
      EXPECT_EQ(drawn.size(), card->window().states().size()) << card->window().windowTitle;
      for (const auto& [box, label] : drawn) {
        // Rounded to whole pixels, so tiny differences between fractional positions do not count
        // as different places.
        badgeHeights.insert(static_cast<int>(std::lround(box.center().y())));
        // Every Space in this set is number 2, so badges in the long form should have the same
        // width.
        if (label == "Space 2") spaceBadgeWidths.insert(static_cast<int>(std::lround(box.width())));
      }
    }
    // Cards placed at fractional positions may round to widths a pixel apart, such as 180 and 181.
    // Reading both ends of the set needs at least one card, which the unfiltered windows provide.
    EXPECT_LE(*widths.rbegin() - *widths.begin(), 1) << "cards of one width, to the pixel placed";
    EXPECT_EQ(badgeHeights.size(), 1u) << "beside every title, or under every icon";
    // Exactly one, so this also fails if no card uses the long form, since the short "2" is not
    // collected.
    EXPECT_EQ(spaceBadgeWidths.size(), 1u) << "one form of the Space badge";
  }
}

// A panel's window as the screen shows it over a desktop: only what its mask keeps, if it has one.
class OnTheDesktop final : public QWidget {
 public:
  // Keeps a reference, so the window must outlive this widget. The size is taken once, here: a 600
  // by 400 window gives a 648 by 448 picture with the border of 24 on both sides.
  explicit OnTheDesktop(QWidget& window) : window_(window) {
    setFixedSize(window.size() + QSize(2 * kBorder, 2 * kBorder));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QLinearGradient desktop(0, 0, width(), height());
    desktop.setColorAt(0, QColor(0x4A, 0x7B, 0x9D));
    desktop.setColorAt(1, QColor(0xC8, 0x8B, 0x5A));
    painter.fillRect(rect(), desktop);
    // Qt reports an empty mask for a window that has none. Taken literally, that would draw
    // nothing, so it stands for the whole window.
    const QRegion shown = window_.mask().isEmpty() ? QRegion(window_.rect()) : window_.mask();
    // A painter's own translation places what it renders.
    painter.translate(kBorder, kBorder);
    // Only the masked region is rendered, so the desktop's gradient stays visible at the cut
    // corners. The region is in the window's own coordinates, and the offset is zero because the
    // painter has already been moved.
    window_.render(&painter, QPoint(), shown);
  }

 private:
  static constexpr int kBorder = 24;
  QWidget& window_;
};

TEST(SwitcherScreenshotTest, WithoutCompositingThePanelsAreCutToTheirRoundedShape) {
  // Describes a screen without compositing: corners cannot be blended with what lies behind, so
  // the window's shape has to be cut instead.
  const PanelSurface masked{.translucent = false, .masked = true};
  // The simulated and real sizes are equal, so the mapping neither scales nor moves anything.
  const ScreenMapping mapping({{0, 0}, {1440, 900}}, QRect(0, 0, 1440, 900));
  for (Appearance appearance : kAppearances) {
    // Set before the panels are made, so they are built in the appearance they will be pictured
    // in.
    setAppearance(appearance);
    FakeThumbnails thumbnails;
    SwitcherOverlay overlay = sampleOverlay(sampleWindows(5), SwitcherStyle::thumbnails, "", 1,
                                            false, &thumbnails);
    thumbnails.set(sampleThumbnails(overlay.items, overlay.layout.tile));
    ManualScheduler scheduler;
    SwitcherPanelWindow panel(mapping, &scheduler, {}, {}, masked);
    const Size size = overlay.layout.panel;
    // Half of 1440 by 900 is (720, 450), so the panel is centred. The overlay is used by name and
    // not moved, as its layout was read just above.
    panel.present(overlay, {{720 - size.width / 2, 450 - size.height / 2}, size});
    // Lets the thumbnail scaling finish before the picture is taken.
    scheduler.runUntilIdle();
    EXPECT_FALSE(panel.window().mask().isEmpty()) << "cut to its plate";
    EXPECT_FALSE(panel.window().testAttribute(Qt::WA_TranslucentBackground));
    // Made after presenting, because it copies the window's size when constructed.
    OnTheDesktop switcher(panel.window());
    saveScreenshot(switcher, "switcher-no-compositor", appearance, switcher.width());
    panel.close();

    // The picker is never shown here: its mask has to be in place as soon as it is constructed.
    ClipboardPickerPanel picker(mapping, masked);
    EXPECT_FALSE(picker.mask().isEmpty());
    OnTheDesktop shown(picker);
    saveScreenshot(shown, "picker-no-compositor", appearance, shown.width());
  }
}

}  // namespace
}  // namespace tarnwick
