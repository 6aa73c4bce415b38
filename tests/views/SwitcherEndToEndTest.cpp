// The window switcher end to end on the simulated desktop, shown in its real panel: the
// controller driven as the input engine drives it (Option+Tab is cycle, Tab again is cycle, a typed
// key is a type command), the panel's widgets driven as a person would, on virtual time.

#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <QWindow>

#include "ViewTestSupport.h"
#include "desktop/QtSimWindowPainter.h"
#include "desktop/SimApplicationIcons.h"
#include "platform/qt/ScreenMapping.h"
#include "platform/runtime/ManualScheduler.h"
#include "platform/sim/SimAccessibility.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimPermissionChecks.h"
#include "platform/sim/SimScenario.h"
#include "platform/sim/SimScreenCapture.h"
#include "platform/sim/SimWorkspace.h"
#include "services/switcher/WindowSwitcher.h"
#include "support/SwitcherWorld.h"
#include "views/kit/SymbolButton.h"
#include "views/switcher/EntryActionPill.h"
#include "views/switcher/PlateControls.h"
#include "views/switcher/QtSwitcherPanels.h"
#include "views/switcher/SelectedWindowPanelWindow.h"
#include "views/switcher/SwitcherPanelWindow.h"
#include "views/switcher/WindowEntry.h"

namespace tarnwick {
namespace {

using std::chrono::milliseconds;
using namespace viewtest;
using test_support::simApplication;
using test_support::simWindow;

// The switcher tests' world: an editor in front, a viewer, and mail on the second desktop.
constexpr const char* kSwitcherEndToEndWorld = test_support::kSwitcherWorld;

// The views' panels, remembered for the test to look at.
class RecordingPanels final : public SwitcherPanels {
 public:
  RecordingPanels(const ScreenMapping& mapping, Scheduler& scheduler, ApplicationIcon icon,
                  PointerFeed pointerFeed)
      : panels_(mapping, scheduler, std::move(icon), std::move(pointerFeed)) {}
  std::unique_ptr<SwitcherPanel> makeSwitcherPanel() override { return panels_.makeSwitcherPanel(); }
  std::unique_ptr<SelectedWindowPanel> makeSelectedWindowPanel() override {
    auto made = panels_.makeSelectedWindowPanel();
    preview = dynamic_cast<SelectedWindowPanelWindow*>(made.get());
    return made;
  }
  double displayScale() const override { return panels_.displayScale(); }
  double displayPixelDensity() const override { return panels_.displayPixelDensity(); }
  SelectedWindowPanelWindow* preview = nullptr;

 private:
  QtSwitcherPanels panels_;
};

class SwitcherEndToEndTest : public ::testing::Test {
 protected:
  SwitcherEndToEndTest() {
    application();
    SimScenario::load(desktop, kSwitcherEndToEndWorld);
    desktop.screenCapture().setPainter(std::make_shared<QtSimWindowPainter>());
    switcher.setPanels(panels);
  }
  ~SwitcherEndToEndTest() override {
    switcher.dismiss();
    settle();
  }

  // Option+Tab, or Tab while open.
  void tab() { switcher.cycle(false, config, desktop.frontApplication(), false); }
  // A key typed into the open switcher, as the engine forwards it.
  void type(const std::string& text) {
    switcher.session()->navigate(SwitcherCommand::type(text));
    switcher.schedulePresentation();
  }
  // Runs what is due now on every executor (scaled thumbnails among it), then what Qt posted
  // (deferred deletes).
  void settle() {
    scheduler.advance(milliseconds(0));
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Opens the switcher and lets it present itself.
  void openAndShow() {
    tab();
    scheduler.advance(milliseconds(85));
    settle();
    ASSERT_TRUE(panelWindow() && panelWindow()->isVisible());
  }

  SwitcherPanelWindow* panelWindow() const { return dynamic_cast<SwitcherPanelWindow*>(switcher.panel()); }
  std::vector<WindowEntry*> cards() const { return panelWindow()->content()->cards(); }
  WindowEntry* card(const std::string& title) const {
    for (WindowEntry* entry : cards()) {
      if (entry->window().windowTitle == title) return entry;
    }
    return nullptr;
  }
  std::string selectedTitle() const {
    for (WindowEntry* entry : cards()) {
      if (entry->isSelectedCard()) return entry->window().windowTitle;
    }
    return "(none)";
  }
  std::uint32_t keyWindow(std::int32_t pid) { return desktop.accessibility().focusedWindow(pid).value_or(0); }
  // The real screen as a person sees it: the display's picture, its visible frame outlined, and
  // the switcher's panel where it shows, at twice the resolution.
  QImage screenWithPanel(const Rect& visible) const {
    const QRect screen = mapping.real();
    QImage image(screen.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(QColor(0x20, 0x20, 0x24));
    QPainter painter(&image);
    painter.translate(-screen.topLeft());
    const QRectF display = mapping.toRealRect(mapping.simulatedMain());
    QLinearGradient backdrop(display.topLeft(), display.bottomRight());
    backdrop.setColorAt(0, QColor(0x4A, 0x7B, 0x9D));
    backdrop.setColorAt(1, QColor(0xC8, 0x8B, 0x5A));
    painter.fillRect(display, backdrop);
    painter.setPen(QPen(QColor(255, 255, 255, 150), 1, Qt::DashLine));
    painter.drawRect(mapping.toRealRect(visible).adjusted(0.5, 0.5, -0.5, -0.5));
    QWidget& window = panelWindow()->window();
    const QRegion plate = window.mask().isEmpty() ? QRegion(window.rect()) : window.mask();
    painter.translate(window.geometry().topLeft());
    window.render(&painter, QPoint(), plate, QWidget::DrawChildren);
    return image;
  }

  ManualScheduler scheduler;
  SimDesktop desktop{scheduler};
  ScreenMapping mapping = ScreenMapping::onPrimaryScreen(Rect{{0, 0}, {1440, 900}});
  SimApplicationIcons icons;
  // The pointer over the panel moves the world's pointer, as the program wires it.
  std::shared_ptr<RecordingPanels> panels = std::make_shared<RecordingPanels>(
      mapping, scheduler, [this](const RunningApplication& app) { return icons.icon(app); },
      [this](Point location) { desktop.input().moveTo(location); });
  Configuration config;
  WindowSwitcher switcher{desktop.platform()};
};

TEST_F(SwitcherEndToEndTest, OptionTabShowsThePanelAfter85msThenTabStepsAndTypingFilters) {
  tab();
  scheduler.advance(milliseconds(84));
  QCoreApplication::processEvents();
  EXPECT_TRUE(switcher.panel() == nullptr || !switcher.panel()->isVisible()) << "nothing at 84 ms";
  scheduler.advance(milliseconds(1));
  settle();
  ASSERT_NE(panelWindow(), nullptr);
  EXPECT_TRUE(panelWindow()->window().isVisible()) << "shown at 85 ms";
  EXPECT_EQ(cards().size(), 5u);
  EXPECT_EQ(selectedTitle(), "Draft") << "the window behind the focused one";
  // The plate at its own size, centred where the frame the switcher chose shows.
  const Rect frame = panelWindow()->frame();
  EXPECT_EQ(panelWindow()->window().geometry(),
            mapping.centredOn({frame.midX(), frame.midY()}, panelWindow()->content()->size()));

  tab();
  settle();
  EXPECT_EQ(selectedTitle(), "Photo");

  type("in");
  settle();
  EXPECT_EQ(cards().size(), 1u);
  EXPECT_EQ(cards()[0]->window().windowTitle, "Inbox");
  EXPECT_EQ(panelWindow()->content()->searchBar()->query(), "in");
  EXPECT_EQ(panelWindow()->content()->searchBar()->count(), "1 of 5 windows");

  type("zz");
  settle();
  EXPECT_TRUE(cards().empty()) << "no match";

  // The clear button brings the whole list back with its starting selection.
  SymbolButton* clear = panelWindow()->content()->searchBar()->clearButton();
  QTest::mouseClick(clear, Qt::LeftButton, {}, clear->rect().center());
  settle();
  EXPECT_EQ(cards().size(), 5u);
  EXPECT_EQ(selectedTitle(), "Draft");
}

TEST_F(SwitcherEndToEndTest, ACrowdedPanelLiesInsideTheDisplaysVisibleFrameInEveryLook) {
  // The display shows smaller than its size in points here, and the panel draws at its own size:
  // laid out against the display's size in points, it ran off the display's picture.
  ASSERT_LT(mapping.scale(), 0.9);
  const Rect visible = desktop.platform().screens.screens().front().visibleFrame;
  const QRectF picture = mapping.toRealRect(visible);
  // Windows of many shapes (packed thumbnails take their proportions), up to `count` listed.
  const auto crowd = [this](std::int32_t pid, int from, int to) {
    std::vector<SimWindow> windows;
    for (int i = from; i < to; ++i) {
      windows.push_back(simWindow(
          static_cast<std::uint32_t>(1000 + i), "Window " + std::to_string(i),
          {{20.0 + 9 * i, 30.0 + 6 * i}, {360.0 + 230 * (i % 5), 260.0 + 110 * (i % 3)}}));
    }
    desktop.addApplication(simApplication(pid, "Crowd " + std::to_string(pid), std::move(windows)));
  };
  int listed = 5;
  for (int count : {11, 40}) {
    crowd(60 + count, listed, count);
    listed = count;
    for (const auto& [style, look] :
         {std::pair{SwitcherStyle::thumbnails, "thumbnails"},
          std::pair{SwitcherStyle::icons, "icons"}, std::pair{SwitcherStyle::list, "list"}}) {
      for (Appearance appearance : kAppearances) {
        SCOPED_TRACE(testing::Message()
                     << count << " windows, " << look << ", " << appearanceName(appearance));
        setAppearance(appearance);
        SwitcherOptions options;
        options.style = style;
        config.switcherSettings = options;
        openAndShow();
        EXPECT_EQ(cards().size(), static_cast<std::size_t>(count));
        const Rect frame = panelWindow()->frame();
        EXPECT_TRUE(frame.minX() >= visible.minX() && frame.maxX() <= visible.maxX() &&
                    frame.minY() >= visible.minY() && frame.maxY() <= visible.maxY())
            << "the panel's place on the display, " << frame.minX() << ", " << frame.minY() << ", "
            << frame.size.width << " x " << frame.size.height;
        const QRect real = panelWindow()->window().geometry();
        EXPECT_TRUE(picture.contains(QRectF(real)))
            << "the real panel (" << real.x() << ", " << real.y() << ", " << real.width() << " x "
            << real.height() << ") on the display's picture (" << picture.x() << ", " << picture.y()
            << ", " << picture.width() << " x " << picture.height() << ")";
        // The real panel covers the place the switcher gave it.
        const QRectF place = mapping.toRealRect(frame);
        EXPECT_NEAR(real.width(), place.width(), 1);
        EXPECT_NEAR(real.height(), place.height(), 1);

        scheduler.advance(milliseconds(100));  // the thumbnails captured and scaled
        settle();
        const QImage shown = screenWithPanel(visible);
        saveImage(shown, mapping.real().size(),
                  "switcher-on-display-" + std::to_string(count) + "-" + look, appearance);
        switcher.dismiss();
        settle();
      }
    }
  }
}

TEST_F(SwitcherEndToEndTest, MovingThePointerOverACardOfTheRealPanelSelectsIt) {
  const auto at = [this](const std::string& title, QPoint offset = {}) {
    WindowEntry* entry = card(title);
    return entry->mapTo(&panelWindow()->window(), entry->rect().center() + offset);
  };
  // Where Photo's card shows; then the switcher opens again with the pointer resting there.
  openAndShow();
  QWindow* window = panelWindow()->window().windowHandle();
  ASSERT_NE(window, nullptr);
  const QPoint photo = at("Photo");
  switcher.dismiss();
  settle();
  QCursor::setPos(window->mapToGlobal(photo));
  openAndShow();
  ASSERT_EQ(at("Photo"), photo);

  QTest::mouseMove(window, photo);
  settle();
  EXPECT_EQ(selectedTitle(), "Draft")
      << "a card under a resting pointer does not take the selection";

  QTest::mouseMove(window, at("Photo", {3, 2}));
  settle();
  EXPECT_EQ(selectedTitle(), "Photo") << "the hovered card becomes selected once the pointer moved";
  QTest::mouseMove(window, at("Inbox"));
  settle();
  EXPECT_EQ(selectedTitle(), "Inbox");
}

TEST_F(SwitcherEndToEndTest, ClickingACardActivatesItsWindowOnTheDesktop) {
  openAndShow();
  QPointer<WindowEntry> photo = card("Photo");
  ASSERT_TRUE(photo);
  QPointer<SwitcherOverlayView> content = panelWindow()->content();
  QTest::mouseClick(photo, Qt::LeftButton, {}, photo->rect().center());
  EXPECT_FALSE(panelWindow()->window().isVisible()) << "closed at once";
  EXPECT_EQ(switcher.session(), nullptr);
  EXPECT_TRUE(photo) << "the card that was clicked outlives its click";
  settle();
  EXPECT_FALSE(content) << "the panel's content is let go on a later turn";
  scheduler.advance(milliseconds(300));
  EXPECT_EQ(desktop.frontApplication(), 20);
  EXPECT_EQ(keyWindow(20), 200u);
  EXPECT_EQ(desktop.workspace().beeps(), 0);
}

TEST_F(SwitcherEndToEndTest, TheHoverActionClosesTheWindowOnTheDesktop) {
  openAndShow();
  WindowEntry* draft = card("Draft");
  ASSERT_NE(draft, nullptr);
  QTest::mouseMove(draft, draft->rect().center());
  EntryActionPill* pill = draft->actionPill();
  ASSERT_NE(pill, nullptr) << "the hovered card offers its actions";
  EntryActionButton* close = pill->buttons().front();
  ASSERT_EQ(close->action(), SwitchWindowAction::close);
  QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
  EXPECT_TRUE(switcher.actionInFlight());

  scheduler.advance(milliseconds(1500));  // the action on its queue, then the rescan
  settle();
  const auto editor = desktop.application(10);
  ASSERT_TRUE(editor);
  for (const SimWindow& window : editor->windows) EXPECT_NE(window.title, "Draft");
  ASSERT_NE(switcher.session(), nullptr) << "the switcher stays open";
  EXPECT_FALSE(switcher.actionInFlight());
  EXPECT_EQ(card("Draft"), nullptr) << "the rescan took the closed window off the panel";
  EXPECT_EQ(cards().size(), 4u);
}

TEST_F(SwitcherEndToEndTest, AClickOnACardsMenuCountsAsInsideAndItsItemActs) {
  openAndShow();
  WindowEntry* photo = card("Photo");
  ASSERT_NE(photo, nullptr);
  const QPoint at(photo->width() - 3, photo->height() / 2);
  QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, photo->mapToGlobal(at));
  QCoreApplication::sendEvent(photo, &menuEvent);
  QMenu* menu = photo->openMenu();
  ASSERT_NE(menu, nullptr);

  // The engine reports the mouse-down on the menu's item in the simulated display's coordinates.
  const QPointF itemReal = menu->actionGeometry(menu->actions().front()).center() + menu->geometry().topLeft();
  const QPointF origin = mapping.toReal({0, 900});
  const Point itemSimulated{(itemReal.x() - origin.x()) / mapping.scale(), 900 - (itemReal.y() - origin.y()) / mapping.scale()};
  switcher.clickOutside(itemSimulated);
  ASSERT_NE(switcher.session(), nullptr) << "a click on the panel's own menu is no click outside";

  menu->actions().front()->trigger();  // "Minimize"
  scheduler.advance(milliseconds(1500));
  settle();
  ASSERT_TRUE(desktop.application(20));
  EXPECT_TRUE(desktop.application(20)->windows.front().minimized);

  // The display's top-right corner: far from the panel, which shows at its own size on the
  // real screen however small the display is drawn there.
  switcher.clickOutside({1439, 899});
  EXPECT_EQ(switcher.session(), nullptr) << "a click elsewhere closes the switcher";
}

TEST_F(SwitcherEndToEndTest, ThumbnailsAndTheSelectedWindowsFullSizePreviewComeFromTheDesktop) {
  openAndShow();
  scheduler.advance(milliseconds(100));  // the captures, and the full-size preview's 75 ms
  settle();
  for (WindowEntry* entry : cards()) {
    if (entry->window().windowTitle == "Inbox" || entry->window().windowTitle == "Old") continue;
    EXPECT_TRUE(entry->thumbnail()) << entry->window().windowTitle;
  }
  ASSERT_NE(card("Draft")->thumbnail(), nullptr);
  EXPECT_GT(card("Draft")->thumbnail()->width, 0);

  // The full-size preview of Draft (150, 150, 600 by 400, top-left) covers its place.
  SelectedWindowPanelWindow* preview = panels->preview;
  ASSERT_NE(preview, nullptr);
  EXPECT_TRUE(preview->isVisible());
  const QPointF topLeft = mapping.toReal({150, 900 - 150});
  EXPECT_EQ(preview->window().geometry().topLeft(), topLeft.toPoint());
  EXPECT_NEAR(preview->window().width(), 600 * mapping.scale(), 1);
  for (Appearance appearance : kAppearances) {
    saveScreenshot(*panelWindow()->content(), "switcher-desktop", appearance, panelWindow()->content()->width());
  }

  switcher.dismiss();
  settle();
  EXPECT_FALSE(preview->isVisible()) << "closing the switcher clears the preview";
}

TEST_F(SwitcherEndToEndTest, TheFullSizePreviewOfAWindowOnAnotherDesktopIsSharp) {
  // The display at its own size: the preview covers more pixels than a thumbnail has.
  mapping.setReal(QRect(0, 0, 1440, 900));
  openAndShow();
  scheduler.advance(milliseconds(100));  // every thumbnail captured, Inbox's too
  settle();
  ASSERT_NE(card("Inbox")->thumbnail(), nullptr);
  tab();
  tab();  // Inbox, on desktop 12
  settle();
  ASSERT_EQ(selectedTitle(), "Inbox");
  scheduler.advance(milliseconds(100));  // the preview's capture after 75 ms
  settle();
  SelectedWindowPanelWindow* preview = panels->preview;
  ASSERT_NE(preview, nullptr);
  ASSERT_TRUE(preview->isVisible());
  // As many pixels as the preview covers (700 by 500 points, drawn at the mapping's scale), not
  // the card's thumbnail scaled up.
  const SharedBitmap& shown = preview->view().image();
  ASSERT_NE(shown, nullptr);
  EXPECT_NE(shown, card("Inbox")->thumbnail());
  const QSize covered = preview->window().size() * preview->window().devicePixelRatioF();
  EXPECT_GE(shown->width + 1, covered.width());
  EXPECT_GE(shown->height + 1, covered.height());
  EXPECT_LE(shown->width, covered.width() + 1) << "and no more than it shows";
  for (Appearance appearance : kAppearances) {
    saveWindowScreenshot(preview->window(), "switcher-preview-other-desktop", appearance);
  }
}

TEST_F(SwitcherEndToEndTest, WithoutScreenRecordingTheBannerAsksForItAndEverythingElseWorks) {
  desktop.setPermissions({.accessibility = true, .screenRecording = false});
  openAndShow();
  PlateButton* allow = panelWindow()->content()->allowButton();
  ASSERT_TRUE(allow->isVisible());
  scheduler.advance(milliseconds(200));
  settle();
  for (WindowEntry* entry : cards()) EXPECT_FALSE(entry->thumbnail()) << entry->window().windowTitle;

  tab();
  settle();
  EXPECT_EQ(selectedTitle(), "Photo") << "stepping works without previews";

  QTest::mouseClick(allow, Qt::LeftButton, {}, allow->rect().center());
  EXPECT_EQ(switcher.session(), nullptr) << "the switcher closes first";
  EXPECT_FALSE(panelWindow()->window().isVisible());
  settle();
  EXPECT_EQ(desktop.permissionChecks().screenCapturePrompts(), 1);
}

}  // namespace
}  // namespace tarnwick
