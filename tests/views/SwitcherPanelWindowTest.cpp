// The switcher's panel and overlay driven as a person would: clicks, hovering, the context menu,
// the pill's buttons, the banner and the search bar's clear button; and what the panel must
// survive (closing from inside a click) and answer (clicks on its own popups count as inside).

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QBackingStore>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QToolTip>

#include "AccessibleTree.h"
#include "SwitcherViewSupport.h"
#include "ViewTestSupport.h"
#include "platform/qt/ScreenMapping.h"
#include "platform/runtime/ManualScheduler.h"
#include "views/kit/SymbolButton.h"
#include "views/switcher/EntryActionPill.h"
#include "views/switcher/PlateControls.h"
#include "views/switcher/QtSwitcherPanels.h"
#include "views/switcher/SelectedWindowPanelWindow.h"
#include "views/switcher/SwitcherPanelWindow.h"
#include "views/switcher/WindowEntry.h"

namespace tarnwick {
namespace {

using namespace viewtest;

// The simulated main display, fitted into the real screen of the offscreen platform.
const Rect kDisplay{{0, 0}, {1512, 982}};

// Where a point of the real screen lies on the simulated display (bottom-left coordinates).
Point simulatedPoint(const ScreenMapping& mapping, QPointF real) {
  // Undoes the mapping: the real place of the display's top-left corner is the origin, and
  // distances from it are divided by the scale. Real y grows downwards and simulated y upwards,
  // hence the subtraction. With a scale of 0.5 and that corner at real (0, 0), real (100, 50)
  // becomes (200, 882).
  const QPointF topLeft = mapping.toReal({kDisplay.minX(), kDisplay.maxY()});
  return {kDisplay.minX() + (real.x() - topLeft.x()) / mapping.scale(),
          kDisplay.maxY() - (real.y() - topLeft.y()) / mapping.scale()};
}

// A panel showing sample windows, recording every callback of the overlay it was handed.
class PanelTest : public ::testing::Test {
 protected:
  // The comma runs application() before the primary screen is looked up, since Qt needs its
  // application object before screens and widgets are used. The mapping is declared before the
  // panel and so is ready when the panel takes it.
  PanelTest() : mapping((application(), ScreenMapping::onPrimaryScreen(kDisplay))), panel(mapping) {}

  // Builds an overlay with the second window asked to be selected, replaces its callbacks with
  // recorders and shows it centred. Calling it again while the panel shows hands the same panel a
  // new overlay, which is how the tests stand in for a changed window list or search.
  void present(std::vector<SwitchWindow> windows, std::string query = "", SwitcherStyle style = SwitcherStyle::thumbnails,
               bool needsAccess = false) {
    SwitcherOverlay overlay = sampleOverlay(std::move(windows), style, std::move(query), 1, needsAccess, &thumbnails);
    overlay.highlight = [this](const Uuid& id) { highlighted.push_back(id); };
    // Records the choice before closing, so a test can check both. The close happens while the
    // clicked card's own event handler is still running.
    overlay.choose = [this](const Uuid& id) {
      chosen.push_back(id);
      if (closeOnChoose) panel.close();
    };
    overlay.performAction = [this](const Uuid& id, SwitchWindowAction action) { actions.emplace_back(id, action); };
    // Closes without a condition, so pressing the banner's button also ends the panel from inside
    // that button's click.
    overlay.allowPreviews = [this] {
      ++allowRequests;
      panel.close();
    };
    overlay.clearQuery = [this] { ++clears; };
    // Copied out before the overlay is moved: the frame is an argument of the same call, and the
    // order in which arguments are evaluated is not fixed.
    const Size size = overlay.layout.panel;
    // Centred on the display, as the switcher places it (bottom-left coordinates).
    panel.present(std::move(overlay), Rect{{kDisplay.midX() - size.width / 2, kDisplay.midY() - size.height / 2}, size});
    // Delivers what showing and laying out have posted, so the tests look at a settled panel.
    QCoreApplication::processEvents();
  }

  // The card in overlay order, counted from 0. A place beyond the last card throws and fails the
  // test instead of reading past the end. A panel without content, as after close(), must not be
  // asked.
  WindowEntry* card(std::size_t i) { return panel.content()->cards().at(i); }

  ScreenMapping mapping;
  // Each overlay is given this object's address. It stands before the panel, so it is destroyed
  // after it.
  FakeThumbnails thumbnails;
  SwitcherPanelWindow panel;
  std::vector<Uuid> highlighted;
  std::vector<Uuid> chosen;
  std::vector<std::pair<Uuid, SwitchWindowAction>> actions;
  int allowRequests = 0;
  int clears = 0;
  // Off by default, so a click in the other tests leaves the panel open; set it before the click
  // it should affect.
  bool closeOnChoose = false;
};

// The panel must come up without taking the keyboard from the application in use, so the window
// flags, the show attribute and the focus policy of its cards are all checked.
TEST_F(PanelTest, IsAFramelessTopWindowThatNeverTakesTheFocus) {
  present(sampleWindows(3));
  QWidget& window = panel.window();
  EXPECT_TRUE(panel.isVisible());
  EXPECT_EQ(window.windowTitle(), "Tarnwick Window Switcher");
  const Qt::WindowFlags flags = window.windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
  // At the pop-up menus' level, as a menu: shown at once, never framed by a window manager first.
  EXPECT_TRUE(flags.testFlag(Qt::BypassWindowManagerHint));
  EXPECT_TRUE(window.testAttribute(Qt::WA_ShowWithoutActivating));
  for (WindowEntry* entry : panel.content()->cards()) EXPECT_EQ(entry->focusPolicy(), Qt::NoFocus);
  // At its own size in points, centred where the screen mapping shows the frame's centre.
  const Size size = panel.content()->overlay().layout.panel;
  const Rect frame = panel.frame();
  // Only the centre goes through the mapping. The window keeps its size in points even where the
  // simulated display is shown smaller, so its geometry is not the scaled frame.
  EXPECT_EQ(window.geometry(), mapping.centredOn({frame.midX(), frame.midY()}, window.size()));
  EXPECT_EQ(window.size(), QSize(static_cast<int>(std::lround(size.width)), static_cast<int>(std::lround(size.height))));
}

// Readied during the switcher's presentation delay, the panel makes its content, places its
// window and makes its window's picture at its size, without showing; presenting then shows what
// was made. A panel that shows is left alone.
TEST_F(PanelTest, ReadyingMakesTheContentAndTheWindowsPictureWithoutShowing) {
  // Kept in a variable because the same windows are presented again below: the cards made ahead
  // can only be recognised if the windows are the same.
  const std::vector<SwitchWindow> windows = sampleWindows(5);
  SwitcherOverlay overlay = sampleOverlay(windows, SwitcherStyle::thumbnails, "", 1, false,
                                          &thumbnails);
  const Size size = overlay.layout.panel;
  const Rect frame{{kDisplay.midX() - size.width / 2, kDisplay.midY() - size.height / 2}, size};
  panel.prepare(overlay, frame);
  EXPECT_FALSE(panel.isVisible());
  EXPECT_FALSE(panel.window().isVisible());
  ASSERT_NE(panel.content(), nullptr);
  const std::vector<WindowEntry*> cards = panel.content()->cards();
  ASSERT_EQ(cards.size(), 5u);
  // The backing store is the picture Qt paints a top-level window into. Its existing at full size
  // while the window is hidden shows that this work is done before the panel appears.
  const QBackingStore* store = panel.window().backingStore();
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->size(), panel.window().size());
  EXPECT_EQ(panel.window().geometry(),
            mapping.centredOn({frame.midX(), frame.midY()}, panel.window().size()));

  present(windows);
  EXPECT_TRUE(panel.isVisible());
  // Compares pointers, so it holds only if presenting took over the very cards that prepare()
  // made, in the same order.
  EXPECT_EQ(panel.content()->cards(), cards) << "the cards made ahead";
  panel.prepare(
      sampleOverlay(sampleWindows(2), SwitcherStyle::thumbnails, "", 0, false, &thumbnails), frame);
  // The call above offered two windows and selection 0 to a visible panel. Five cards and
  // selection 1 show that it changed nothing.
  EXPECT_EQ(panel.content()->cards().size(), 5u);
  EXPECT_EQ(panel.content()->overlay().selection, 1);

  // An opening readied and never shown (a quick switch) leaves nothing to the next one.
  panel.close();
  panel.prepare(overlay, frame);
  // A QPointer turns null when its object is destroyed, so the view can be watched after the panel
  // has dropped it.
  QPointer<SwitcherOverlayView> quick = panel.content();
  panel.prepare(
      sampleOverlay(sampleWindows(2), SwitcherStyle::thumbnails, "", 0, false, &thumbnails), frame);
  // No event loop runs in these tests, so deletions put off with deleteLater wait until they are
  // delivered by hand, here and in the tests below.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(quick.isNull());
  EXPECT_EQ(panel.content()->cards().size(), 2u);
}

// The hardest moment to close: the choose callback ends the panel while Qt is still delivering the
// mouse event to one of its cards. The window must vanish at once, yet the card has to outlive its
// own handler.
TEST_F(PanelTest, ClickingACardChoosesItsWindowAndMayCloseThePanelFromInsideTheClick) {
  present(sampleWindows(4));
  // Copied before the click, because the card it is read from goes away with the panel. The third
  // card is used since the second is already selected, so the id must come from the click.
  const Uuid third = card(2)->window().id;
  QPointer<WindowEntry> clicked = card(2);
  QPointer<SwitcherOverlayView> content = panel.content();
  closeOnChoose = true;

  QTest::mouseClick(clicked, Qt::LeftButton, {}, clicked->rect().center());

  EXPECT_EQ(chosen, std::vector<Uuid>{third});
  EXPECT_FALSE(panel.isVisible()) << "hidden at once";
  EXPECT_EQ(panel.content(), nullptr);
  // If the view were deleted inside close(), the call stack would return into a destroyed card.
  // The panel therefore forgets the view at once, but the object lives until its posted deletion
  // is delivered.
  ASSERT_TRUE(content) << "released only on a later turn of the event loop";
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(content);
  // The card belongs to the view and goes with it.
  EXPECT_FALSE(clicked);

  // The next opening starts with a new view.
  present(sampleWindows(2));
  EXPECT_TRUE(panel.isVisible());
  EXPECT_NE(panel.content(), nullptr);
}

TEST_F(PanelTest, TheBannerButtonAsksForPreviewsAndClosesThePanelSafely) {
  present(sampleWindows(6), "", SwitcherStyle::thumbnails, true);
  PlateButton* allow = panel.content()->allowButton();
  ASSERT_TRUE(allow->isVisible());
  EXPECT_EQ(allow->text(), "Allow previews\u2026");
  // Watches the button through its own click: it must still exist when mouseClick returns and be
  // gone once the posted deletions are delivered.
  QPointer<PlateButton> sender = allow;
  QTest::mouseClick(allow, Qt::LeftButton, {}, allow->rect().center());
  EXPECT_EQ(allowRequests, 1);
  EXPECT_FALSE(panel.isVisible());
  EXPECT_TRUE(sender);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(sender);
}

// Clearing is a request to the owner of the overlay. The recorder only counts it, so the panel has
// to stay open and choose nothing while it waits for a new overlay.
TEST_F(PanelTest, TheClearButtonOnlyAsksToClearTheSearch) {
  present(sampleWindows(12), "re");
  SwitcherSearchBar* bar = panel.content()->searchBar();
  ASSERT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->query(), "re");
  // The first number is taken from the cards rather than written out, so the check ties the bar's
  // count to what is shown, and does not depend on which sample titles match.
  EXPECT_EQ(bar->count(), QString("%1 of 12 windows").arg(panel.content()->cards().size()));
  QTest::mouseClick(bar->clearButton(), Qt::LeftButton, {}, bar->clearButton()->rect().center());
  EXPECT_EQ(clears, 1);
  EXPECT_TRUE(chosen.empty());
  EXPECT_TRUE(panel.isVisible());
  EXPECT_EQ(bar->clearButton()->accessibleName(), "Clear search");
}

TEST_F(PanelTest, HoveringHighlightsAndShowsTheActionPillWhoseButtonsAct) {
  present(sampleWindows(4));
  WindowEntry* second = card(1);
  QTest::mouseMove(second, second->rect().center());
  // A second move inside the same card, to show that the highlight is sent again for movement
  // within a card and not just on entering it.
  QTest::mouseMove(second, second->rect().center() + QPoint(3, 2));
  ASSERT_GE(highlighted.size(), 2u) << "every hover update inside the card";
  EXPECT_EQ(highlighted.back(), second->window().id);
  EXPECT_TRUE(second->isHovered());
  // The pill exists only while its card is hovered: it is asked for after the moves, and it is
  // gone again once the pointer reaches the fourth card.
  EntryActionPill* pill = second->actionPill();
  ASSERT_NE(pill, nullptr);
  ASSERT_EQ(pill->buttons().size(), 3u);
  EXPECT_EQ(pill->buttons()[0]->accessibleName(), QString::fromStdString("Close " + second->window().windowTitle));

  // The pill's buttons are picked by place: the first closes and the second minimizes or restores.
  // The pill lies within the card, so a click that also reached the card would show up as a
  // choice.
  QTest::mouseClick(pill->buttons()[1], Qt::LeftButton, {}, pill->buttons()[1]->rect().center());
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0], std::pair(second->window().id, SwitchWindowAction::minimizeOrRestore));
  EXPECT_TRUE(chosen.empty()) << "an action is no choice";

  WindowEntry* fourth = card(3);
  QTest::mouseMove(fourth, fourth->rect().center());
  EXPECT_EQ(highlighted.back(), fourth->window().id);
  EXPECT_FALSE(second->isHovered());
  EXPECT_EQ(second->actionPill(), nullptr);
}

// A card closed with its pill leaves the panel, and the next card slides under the pointer that
// rests on the close button: it takes neither the hover, with its buttons, nor the selection until
// the pointer moves.
TEST_F(PanelTest, ACardThatSlidesUnderTheRestingPointerWaitsForItToMove) {
  // Rows of four that stay three rows with one card fewer: the panel keeps its size and place.
  std::vector<SwitchWindow> windows = sampleWindows(12);
  // Twelve cards in rows of four fill three rows, and eleven still need three. Were a row lost,
  // the panel would shrink and be centred anew, and the next card would not land under the
  // pointer.
  present(windows);
  WindowEntry* closing = card(1);
  QTest::mouseMove(closing, closing->rect().center());
  ASSERT_NE(closing->actionPill(), nullptr);
  QAbstractButton* close = closing->actionPill()->buttons()[0];
  // The pointer must rest on the button itself, because the place it is left at decides which card
  // slides under it.
  QTest::mouseMove(close, close->rect().center());
  QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
  ASSERT_EQ(actions.size(), 1u);
  ASSERT_EQ(actions[0].second, SwitchWindowAction::close);
  // Taken in screen coordinates before the new overlay is presented, since the button belongs to
  // the pill of the card about to leave.
  const QPoint pointer = close->mapToGlobal(close->rect().center());

  // Forgets the highlights of the first hover, so that an empty list below speaks for the new
  // overlay alone.
  highlighted.clear();
  windows.erase(windows.begin() + 1);
  present(windows);
  // After the erase, place 1 holds the window that was third. Its card is looked up by id, as it
  // is the card expected to move one place along.
  WindowEntry* slid = panel.content()->card(windows[1].id);
  // Makes sure the card really lies under the pointer. Otherwise the checks that it is not hovered
  // would pass for the wrong reason.
  ASSERT_TRUE(slid->rect().contains(slid->mapFromGlobal(pointer))) << "the next card took its place";
  EXPECT_FALSE(slid->isHovered());
  EXPECT_EQ(slid->actionPill(), nullptr) << "no close button under the resting pointer";
  EXPECT_TRUE(highlighted.empty());

  // A few pixels from the resting place are enough: the card was held back only until the pointer
  // moved, and the move stays inside it.
  QTest::mouseMove(slid, slid->mapFromGlobal(pointer) + QPoint(3, 2));
  EXPECT_TRUE(slid->isHovered());
  EXPECT_NE(slid->actionPill(), nullptr);
  ASSERT_FALSE(highlighted.empty());
  EXPECT_EQ(highlighted.back(), slid->window().id);
}

TEST_F(PanelTest, AWindowWithoutAnElementOffersNoActions) {
  std::vector<SwitchWindow> windows = sampleWindows(3);
  // Without an element the window can still be listed and hovered, but there is nothing to act on,
  // so neither the pill nor the context menu may appear.
  windows[1].element.reset();
  present(windows);
  WindowEntry* menuOnly = card(1);
  QTest::mouseMove(menuOnly, menuOnly->rect().center());
  EXPECT_TRUE(menuOnly->isHovered());
  EXPECT_EQ(menuOnly->actionPill(), nullptr);
  // Sent straight to the card in place of a right click, with the position given both within the
  // card and on the screen, where a menu would open.
  QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(10, 10), menuOnly->mapToGlobal(QPoint(10, 10)));
  QCoreApplication::sendEvent(menuOnly, &menuEvent);
  EXPECT_EQ(menuOnly->openMenu(), nullptr);
}

TEST_F(PanelTest, ContextMenuActsAndItsClicksCountAsInsideThePanel) {
  std::vector<SwitchWindow> windows = sampleWindows(3);
  // A minimized window's menu reads "Restore", so the expected texts also show that the menu
  // follows the window's state.
  windows[2].minimized = true;
  present(windows, "", SwitcherStyle::list);
  WindowEntry* last = card(2);
  // Opened near the panel's right edge, the menu reaches beyond its frame.
  const QPoint at(last->width() - 4, last->height() / 2);
  QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, last->mapToGlobal(at));
  QCoreApplication::sendEvent(last, &menuEvent);
  QMenu* menu = last->openMenu();
  ASSERT_NE(menu, nullptr);
  QStringList texts;
  for (QAction* action : menu->actions()) texts << action->text();
  EXPECT_EQ(texts, QStringList({"Restore", "Close"})) << "sample window 2 cannot toggle full screen";

  // A point of the menu outside the panel, in the simulated display's bottom-left coordinates.
  const QRect menuFrame = menu->geometry();
  const QRect panelFrame = panel.window().geometry();
  // The test needs a part of the menu outside the panel. If the menu ever fitted inside, the
  // question about contains() would prove nothing, so the test stops here.
  ASSERT_GT(menuFrame.right(), panelFrame.right());
  const QPoint outside(menuFrame.right() - 2, menuFrame.top() + 4);
  ASSERT_FALSE(panelFrame.contains(outside));
  // Half a pixel is added to aim at the pixel's centre, so that rounding on the way to simulated
  // coordinates and back cannot slip into a neighbouring pixel.
  const Point simulated = simulatedPoint(mapping, QPointF(outside) + QPointF(0.5, 0.5));
  ASSERT_FALSE(panel.frame().contains(simulated));
  // The frame alone does not hold the point, as checked just above, so the answer must come from
  // the open menu. A click there must not be taken for one outside the switcher.
  EXPECT_TRUE(panel.contains(simulated));
  EXPECT_TRUE(panel.contains({kDisplay.midX(), kDisplay.midY()}));
  // Near the display's bottom-left corner, away from both the panel and the menu: contains() does
  // not simply say yes while a menu is open.
  EXPECT_FALSE(panel.contains({2, 2}));

  // Triggering runs the action without a click and leaves the menu open, so it is closed
  // separately below.
  menu->actions()[1]->trigger();
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0], std::pair(last->window().id, SwitchWindowAction::close));
  menu->close();
  // The menu is deleted later, not inside close(), so openMenu() is asked only after the posted
  // deletions are delivered.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(last->openMenu(), nullptr);
  EXPECT_FALSE(panel.contains(simulated)) << "a closed menu is no part of the panel";

  panel.close();
  // The display's centre counted as inside a moment ago, while the panel showed.
  EXPECT_FALSE(panel.contains({kDisplay.midX(), kDisplay.midY()})) << "a hidden panel holds no point";
}

TEST_F(PanelTest, CardsKeepTheirIdentityAndHoveringAcrossOverlays) {
  present(sampleWindows(6));
  WindowEntry* kept = card(4);
  QTest::mouseMove(kept, kept->rect().center());
  ASSERT_TRUE(kept->isHovered());
  const Uuid id = kept->window().id;

  std::vector<SwitchWindow> reordered = sampleWindows(6);
  // Rotating by two brings the fifth window to the third place: index 4 becomes 4 - 2 = 2. The
  // same id has to find the same card there, still hovered although it moved.
  std::rotate(reordered.begin(), reordered.begin() + 2, reordered.end());
  present(reordered);
  EXPECT_EQ(panel.content()->card(id), kept);
  EXPECT_EQ(card(2), kept);
  EXPECT_TRUE(kept->isHovered());

  // A search that leaves the window out hides its card; clearing it brings the same card back.
  present(sampleWindows(12), "Shopping");
  // The card is hidden, not destroyed, which is why the old pointer may still be used. It must
  // drop its hover, or it would come back with its buttons showing.
  EXPECT_FALSE(kept->isVisible());
  EXPECT_FALSE(kept->isHovered());
  present(sampleWindows(12));
  EXPECT_EQ(panel.content()->card(id), kept);
  EXPECT_TRUE(kept->isVisible());
}

TEST_F(PanelTest, ThumbnailsArriveWithoutANewOverlayAndNeverForASharedSurface) {
  std::vector<SwitchWindow> windows = sampleWindows(3);
  // A window that shares its surface with others cannot be told apart in a picture of that
  // surface, so its card has to stay without a thumbnail.
  windows[2].sharesWindowSurface = true;
  present(windows);
  // Nothing is in the store yet, so the cards start empty.
  EXPECT_FALSE(card(0)->thumbnail());
  const WindowImages images = sampleThumbnails(windows, {200, 150});
  // No present() follows: the cards have to take the new images from the store by themselves. The
  // images are keyed by number, 100 for the first window and 101 for the second.
  thumbnails.set(images);
  EXPECT_EQ(card(0)->thumbnail(), images.at(100));
  EXPECT_EQ(card(1)->thumbnail(), images.at(101));
  EXPECT_FALSE(card(2)->thumbnail());

  // The icons look shows no thumbnails, whatever the previews hold.
  present(windows, "", SwitcherStyle::icons);
  EXPECT_FALSE(card(0)->thumbnail());
}

TEST_F(PanelTest, OutsideTextsStayPlainInTooltipsAndAccessibility) {
  std::vector<SwitchWindow> windows = sampleWindows(2);
  // Titles and application names come from other programs and may look like markup. The search
  // below matches this title only, so the second window becomes the first card.
  windows[1].windowTitle = "<b>bold</b> & <a href='x'>link</a>";
  windows[1].app.localizedName = "<i>Tool</i>";
  windows[1].minimized = true;
  present(windows, "bold");
  WindowEntry* entry = card(0);
  ASSERT_EQ(entry->window().id, windows[1].id) << "the only match";

  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(entry);
  ASSERT_NE(accessible, nullptr);
  EXPECT_EQ(accessible->role(), QAccessible::Button);
  EXPECT_EQ(accessible->text(QAccessible::Name), "<b>bold</b> & <a href='x'>link</a>, <i>Tool</i>");
  EXPECT_EQ(accessible->text(QAccessible::Value), "Minimized");
  // present() asks for selection 1, but one match leaves only place 0, so the selection has to be
  // brought back into range.
  EXPECT_TRUE(accessible->state().selected) << "the only match is selected";

  QHelpEvent help(QEvent::ToolTip, QPoint(4, entry->height() - 4), entry->mapToGlobal(QPoint(4, entry->height() - 4)));
  QCoreApplication::sendEvent(entry, &help);
  // A Qt tooltip renders text that looks like rich text, so the tip must hold the titles escaped.
  // The accessible name above is read out as it stands and must not be escaped.
  const QString tip = QToolTip::text();
  EXPECT_TRUE(tip.contains("&lt;i&gt;Tool&lt;/i&gt; \u2014 &lt;b&gt;bold&lt;/b&gt; &amp; &lt;a href=")) << tip.toStdString();
  EXPECT_FALSE(tip.contains("<b>"));
  // The tooltip is shared by the whole application and would otherwise linger into the next test.
  QToolTip::hideText();
}

// What assistive technology reads of the panel in each of its looks, with a card hovered so that
// its action pill shows: every control named, nothing decorative listed.
TEST_F(PanelTest, EveryLookReadsOutNamedControlsAndNoDecoration) {
  struct Look {
    const char* name;
    SwitcherStyle style;
    std::string query;
    bool needsAccess;
  };
  // Each row opens the panel once. The banner and the search bar get rows of their own, as their
  // buttons are looked for only where the row calls for them.
  const Look looks[] = {
      {"thumbnails with the banner", SwitcherStyle::thumbnails, "", true},
      {"thumbnails while searching", SwitcherStyle::thumbnails, "re", false},
      {"icons", SwitcherStyle::icons, "", false},
      {"list", SwitcherStyle::list, "", false},
  };
  for (const Look& look : looks) {
    // Adds the look's name to failures inside the loop, which would otherwise all point at the
    // same statements.
    SCOPED_TRACE(look.name);
    const std::vector<SwitchWindow> windows = sampleWindows(12);
    present(windows, look.query, look.style, look.needsAccess);
    thumbnails.set(sampleThumbnails(windows, {200, 150}));
    WindowEntry* hovered = card(0);
    QTest::mouseMove(hovered, hovered->rect().center());
    ASSERT_NE(hovered->actionPill(), nullptr);
    panel.window().repaint();  // the badges read out are those drawn

    // Gathers the faults as texts, so one failure prints the complete list for this look.
    const std::vector<std::string> faults = accessibilityFaults(panel.window());
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(&panel.window());
    const QString title = QString::fromStdString(hovered->window().windowTitle);
    EXPECT_NE(findAccessible(root, QAccessible::Button, "Close " + title), nullptr)
        << "the walk reaches the pill's buttons";
    if (!look.query.empty()) {
      EXPECT_NE(findAccessible(root, QAccessible::Button, "Clear search"), nullptr);
    }
    if (look.needsAccess) {
      EXPECT_NE(findAccessible(root, QAccessible::Button, "Allow previews\u2026"), nullptr);
    }
    // Takes the pointer to the panel's corner before closing, so the next look starts with it away
    // from the first card and the hover there comes from a real move.
    QTest::mouseMove(&panel.window(), QPoint(1, 1));
    panel.close();
    // Destroys this look's view before the next one opens, so that every look is read from newly
    // made widgets.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(PanelTest, ClosingWhileAMenuIsOpenTakesTheMenuAlong) {
  present(sampleWindows(2));
  WindowEntry* first = card(0);
  QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(10, 10), first->mapToGlobal(QPoint(10, 10)));
  QCoreApplication::sendEvent(first, &menuEvent);
  // Held weakly because the menu should be destroyed by the panel's closing. A menu left behind
  // would float on the screen with no panel to belong to.
  QPointer<QMenu> menu = first->openMenu();
  ASSERT_TRUE(menu);
  panel.close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(menu);
}

TEST(SelectedWindowPanelTest, CoversTheWindowsPlaceBelowTheSwitcherAndLetsClicksThrough) {
  application();
  // A simulated display twice the size of the real area: everything shows at half size.
  const ScreenMapping mapping(Rect{{0, 0}, {2000, 1200}}, QRect(0, 0, 1000, 600));
  ManualScheduler scheduler;
  // Both panels come from one factory with one mapping, so the preview and the switcher agree on
  // where the simulated display lies.
  QtSwitcherPanels panels(mapping, scheduler);
  auto switcher = panels.makeSwitcherPanel();
  auto preview = panels.makeSelectedWindowPanel();
  FakeThumbnails thumbnails;
  switcher->present(sampleOverlay(sampleWindows(2), SwitcherStyle::thumbnails, "", 1, false, &thumbnails),
                    Rect{{800, 500}, {400, 200}});

  const auto image = std::make_shared<const Bitmap>(
      QtSimWindowPainter().paint({.number = 7, .title = "Notes", .application = "Notes", .colour = 0xF2B705}, 800, 600));
  // The window at (100, 50) top-left, 400 by 300: bottom-left y = 1200 - 50 - 300.
  preview->display(image, Rect{{100, 850}, {400, 300}}, *switcher);
  // A cast to a reference throws if the factory returns another type, which fails the test before
  // the widget is used.
  auto& window = dynamic_cast<SelectedWindowPanelWindow&>(*preview);
  EXPECT_TRUE(preview->isVisible());
  // The top is 1200 - (850 + 300) = 50 in simulated points. At half scale, (100, 50) with 400 by
  // 300 becomes (50, 25) with 200 by 150. Unlike the switcher, this panel is scaled along with the
  // window it covers.
  EXPECT_EQ(window.window().geometry(), QRect(50, 25, 200, 150));
  EXPECT_EQ(window.window().windowTitle(), "Tarnwick Selected Window Preview");
  // Makes the window system pass clicks to whatever lies below. The mouse attribute checked
  // further down does the same for Qt's own delivery of events.
  EXPECT_TRUE(window.window().windowFlags().testFlag(Qt::WindowTransparentForInput));
  EXPECT_TRUE(window.window().windowFlags().testFlag(Qt::BypassWindowManagerHint))
      << "level with the switcher";
  EXPECT_TRUE(window.window().testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_EQ(window.view().image(), image);
  EXPECT_NE(QApplication::activeWindow(), &window.window());

  preview->clear();
  EXPECT_FALSE(preview->isVisible());
  EXPECT_FALSE(window.view().image()) << "the picture is let go";
}

TEST(QtSwitcherPanelsTest, PreparingDrawsTheRunningApplicationsIcons) {
  application();
  const ScreenMapping mapping = ScreenMapping::onPrimaryScreen(kDisplay);
  ManualScheduler scheduler;
  std::vector<std::string> drawn;
  // Stands in for the icon drawing and notes who was asked for. The empty image is enough, as only
  // the calls and their order are checked.
  QtSwitcherPanels panels(mapping, scheduler, [&drawn](const RunningApplication& app) {
    drawn.push_back(app.localizedName.value_or(""));
    return QImage();
  });
  panels.prepare({{.pid = 10, .localizedName = "Editor"}, {.pid = 20, .localizedName = "Viewer"}});
  // At least two, since an icon may be drawn more than once. The scheduler is not run, so these
  // calls were made inside prepare() itself.
  ASSERT_GE(drawn.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(drawn.begin(), drawn.begin() + 2),
            (std::vector<std::string>{"Editor", "Viewer"}))
      << "icons drawn before any opening";
}

}  // namespace
}  // namespace tarnwick
