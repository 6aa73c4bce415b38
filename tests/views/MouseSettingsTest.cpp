/*
 * Drives the real mouse page with clicks, list choices and wheel events, then checks both what it
 * shows and what it stores. MouseHost closes the loop: a change on the page goes out through the
 * write callback into the host's configuration, and the host presents that configuration back to
 * the page. Wheel events over the test pad go out through receiveScroll, and the event that comes
 * back determines the readout. Tests of visibility show the page first, and tests of layout also
 * run the event loop until it is quiet before they measure. The last test saves pictures of the
 * tabs in each appearance.
 */
#include "views/pages/MouseSettings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QWheelEvent>

#include "ViewTestSupport.h"
#include "platform/EventFlags.h"
#include "platform/ScrollEvents.h"
#include "views/editors/ModifierButton.h"
#include "views/editors/ShortcutPicker.h"
#include "views/kit/SegmentedControl.h"
#include "views/kit/Stepper.h"
#include "views/kit/Toggle.h"

namespace tarnwick {
namespace {

constexpr int kMouseSettingsPageWidth = 680;

// The page on a host that keeps the configuration, as the application model does. An
// application receives a scroll as the device makes it (no natural scrolling) unless the test
// says otherwise.
struct MouseHost {
  MouseHost()
      : page({.write =
                  [this](Configuration changed) {
                    // Counting lets a test prove that showing the page or changing tabs stores
                    // nothing.
                    ++writes;
                    config = std::move(changed);
                    // The page gets its new state while it is still handling the user's change, so
                    // presenting must not cause another write, or the two would call each other
                    // without end.
                    present();
                  },
              .receiveScroll =
                  [this](const DeviceScroll& scroll, std::uint64_t flags) -> std::optional<Event> {
                    // Looked up at each call, so a test can set `receive` after the page has been
                    // built.
                    if (receive) return receive(scroll, flags);
                    Event event = scrollEvent(scroll, false);
                    // scrollEvent is given no modifiers, so they are put on the finished event.
                    event.setFlags(flags);
                    return event;
                  }}) {
    present();
  }

  // Tests that change `config` or `pointerStatus` directly must call this themselves, since the
  // page learns of new values only here.
  void present() { page.present({config, pointerStatus}); }

  Configuration config;
  // No value means that no report about the pointer has come in, and the page then picks its own
  // hint or shows none.
  std::optional<std::string> pointerStatus;
  WheelTestPad::Receive receive;
  int writes = 0;
  // Declared last, so the members its callbacks use are built before it and destroyed after it.
  MouseSettings page;
};

using viewtest::choose;

// Turns the wheel over `widget` as the window system delivers it: lines are notches of 120.
void turnWheel(QWidget& widget, QPoint angle, bool inverted = false, QPoint pixels = {},
               Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               Qt::ScrollPhase phase = Qt::NoScrollPhase) {
  const QPointF at = QPointF(widget.rect().center());
  // A null `pixels` stands for a device that reports angles only, as a plain mouse wheel does.
  QWheelEvent event(at, widget.mapToGlobal(at), pixels, angle, Qt::NoButton, modifiers, phase,
                    inverted);
  // Delivery is synchronous, so the readout can be checked as soon as this returns. An event the
  // widget does not accept may travel on to its parents.
  QApplication::sendEvent(&widget, &event);
}

TEST(MouseSettingsTest, WithoutStoredSettingsThePageShowsTheDefaultsOnScrolling) {
  MouseHost host;
  MouseSettings& page = host.page;
  // isVisible is true only when every parent is shown too, so the visibility checks below need
  // this.
  page.show();
  EXPECT_EQ(page.tab(), MouseTab::wheel);
  EXPECT_EQ(page.tabControl()->selected(), 0);
  EXPECT_FALSE(page.enableToggle()->isChecked());
  EXPECT_EQ(page.verticalPicker()->currentText(), "Windows");
  EXPECT_EQ(page.horizontalPicker()->currentText(), "System");
  EXPECT_TRUE(page.fixedStepsToggle()->isChecked());
  EXPECT_EQ(page.linesStepper()->value(), 3);
  EXPECT_FALSE(page.zoomToggle()->isChecked());
  EXPECT_EQ(page.pointerPicker()->currentText(), "System");
  EXPECT_EQ(page.speedText()->text(), "1.00");
  EXPECT_EQ(page.buttonPicker(0)->currentText(), "System default");
  EXPECT_EQ(page.buttonPicker(1)->currentText(), "Back");
  EXPECT_EQ(page.buttonPicker(2)->currentText(), "Forward");
  EXPECT_TRUE(page.offHint()->isVisible());
  // Filling the controls with defaults must not look like a change by the user.
  EXPECT_EQ(host.writes, 0);
  EXPECT_EQ(viewtest::unnamedControls(page), QStringList());

  choose(*page.verticalPicker(), 2);
  // Everything but the direction keeps its default, so this comparison also catches a field
  // changed by accident.
  MouseOptions expected;
  expected.vertical = WheelDirection::natural;
  EXPECT_EQ(host.config.mouseSettings, expected) << "the first change stores the whole record";
}

TEST(MouseSettingsTest, TabsShowOneCardAtATime) {
  MouseHost host;
  MouseSettings& page = host.page;
  page.show();
  // Segments stand in the order of the MouseTab cases: 0 is wheel, 1 pointer, 2 buttons.
  QTest::mouseClick(page.tabControl()->segment(1), Qt::LeftButton);
  EXPECT_EQ(page.tab(), MouseTab::pointer);
  EXPECT_TRUE(page.pointerPicker()->isVisible());
  EXPECT_FALSE(page.verticalPicker()->isVisible());
  QTest::mouseClick(page.tabControl()->segment(2), Qt::LeftButton);
  EXPECT_TRUE(page.buttonPicker(0)->isVisible());
  EXPECT_FALSE(page.pointerPicker()->isVisible());
  EXPECT_EQ(host.writes, 0) << "the tab is never stored";
}

TEST(MouseSettingsTest, LinesRowFollowsFixedDistanceAndKeepsItsValue) {
  MouseHost host;
  MouseSettings& page = host.page;
  page.show();
  Stepper& stepper = *page.linesStepper();
  // The arrows take the rightmost 15 pixels of the stepper, with up in the upper half and down in
  // the lower.
  const QRect arrows(stepper.width() - 15, 0, 15, stepper.height());
  const QPoint up(arrows.center().x(), arrows.top() + 4);
  const QPoint down(arrows.center().x(), arrows.bottom() - 4);
  QTest::mouseClick(&stepper, Qt::LeftButton, {}, up);
  EXPECT_EQ(host.config.mouse().lines, 4);
  // From 4, eight clicks reach 12, and the other twelve must change nothing.
  for (int i = 0; i < 20; ++i) QTest::mouseClick(&stepper, Qt::LeftButton, {}, up);
  EXPECT_EQ(host.config.mouse().lines, 12);
  // Eleven clicks lead from 12 to 1, and the rest press against the lower limit.
  for (int i = 0; i < 20; ++i) QTest::mouseClick(&stepper, Qt::LeftButton, {}, down);
  EXPECT_EQ(host.config.mouse().lines, 1);
  EXPECT_EQ(stepper.value(), 1);

  QTest::mouseClick(page.fixedStepsToggle(), Qt::LeftButton);
  EXPECT_FALSE(host.config.mouse().fixedSteps);
  EXPECT_FALSE(page.linesRow()->isVisible());
  // Hiding the row must not reset its value, or switching fixed distance off and on would lose the
  // user's choice.
  EXPECT_EQ(host.config.mouse().lines, 1);
  QTest::mouseClick(page.fixedStepsToggle(), Qt::LeftButton);
  EXPECT_TRUE(page.linesRow()->isVisible());
}

TEST(MouseSettingsTest, SpeedSliderTakesQuarterStepsAndHidesWithSystemTracking) {
  MouseHost host;
  MouseSettings& page = host.page;
  // The tab is chosen before the page is shown, so the first layout is already that of the pointer
  // card.
  page.showTab(MouseTab::pointer);
  page.show();
  EXPECT_FALSE(page.speedRow()->isVisible());
  EXPECT_FALSE(page.pointerStatusLabel()->isVisible());

  choose(*page.pointerPicker(), 1);
  EXPECT_EQ(host.config.mouse().pointerMode, PointerMode::linear);
  ASSERT_TRUE(page.speedRow()->isVisible());
  // A mode other than system without any report brings up the general hint.
  EXPECT_EQ(page.pointerStatusLabel()->text(),
            "Pointer tuning takes effect when Mouse is enabled and the input engine is running.");

  // Setting the value in code emits the same change signal as a drag, so the page writes the new
  // speed.
  page.speedSlider()->setValue(page.speedSlider()->maximum());
  EXPECT_EQ(host.config.mouse().trackingSpeed, 3.0);
  EXPECT_EQ(page.speedText()->text(), "3.00");
  page.speedSlider()->setValue(2);
  // Position 2 is 0.25 + 2 * 0.25 = 0.75.
  EXPECT_EQ(host.config.mouse().trackingSpeed, 0.75);
  EXPECT_EQ(page.speedText()->text(), "0.75");

  // The status is no part of the configuration, so it reaches the page only through the next call
  // of present.
  host.pointerStatus = "Tuned 1 mouse.";
  host.present();
  EXPECT_EQ(page.pointerStatusLabel()->text(), "Tuned 1 mouse.");

  choose(*page.pointerPicker(), 0);
  EXPECT_FALSE(page.speedRow()->isVisible());
  EXPECT_EQ(host.config.mouse().trackingSpeed, 0.75) << "the stored speed stays";
}

// Lets every layout of the page settle: each one that changes asks its parent in turn.
void settleLayouts() {
  for (int round = 0; round < 8; ++round) QApplication::processEvents();
}

TEST(MouseSettingsTest, WithSystemTrackingThePointerCardFitsItsOneRow) {
  MouseHost host;
  MouseSettings& page = host.page;
  page.showTab(MouseTab::pointer);
  page.resize(kMouseSettingsPageWidth, 700);  // taller than the tab needs, as in a window
  page.show();
  settleLayouts();
  ASSERT_EQ(host.config.mouse().pointerMode, PointerMode::system);
  QWidget* row = page.pointerPicker()->parentWidget();
  // The card is two levels above the row. This depends on how the page nests its widgets and must
  // change with it.
  QWidget* card = row->parentWidget()->parentWidget();
  // Without this, heightForWidth would return -1 and the comparisons below would mean nothing.
  ASSERT_TRUE(row->hasHeightForWidth());
  const int rowHeight = row->heightForWidth(row->width());
  EXPECT_EQ(row->height(), rowHeight);
  // The spare height of the 700 pixel page must not go into the card, and the hidden speed row
  // must leave no gap.
  EXPECT_EQ(card->height(), rowHeight);

  choose(*page.pointerPicker(), 1);
  settleLayouts();
  EXPECT_GT(card->height(), rowHeight + 40) << "two rows while a mode of our own is chosen";
  choose(*page.pointerPicker(), 0);
  settleLayouts();
  // Going back checks that the card also shrinks again and does not only grow.
  EXPECT_EQ(card->height(), rowHeight);
}

TEST(MouseSettingsTest, CustomShortcutEditorShowsOnlyForCustomAndKeepsTheShortcut) {
  MouseHost host;
  MouseSettings& page = host.page;
  page.showTab(MouseTab::buttons);
  page.show();
  EXPECT_FALSE(page.buttonShortcut(0)->isVisible());
  // Index 5 is the custom action and 6, used below, is ignore. Both follow the order of the list.
  choose(*page.buttonPicker(0), 5);
  ASSERT_TRUE(page.buttonShortcut(0)->isVisible());
  EXPECT_EQ(host.config.mouse().middle.action, MouseButtonAction::custom);
  QTest::mouseClick(page.buttonShortcut(0)->modifierButton(1), Qt::LeftButton);  // Alt
  // The click accounts for option alone. Key 8 and command were in the shortcut before it, so
  // editing one modifier keeps the rest.
  const Shortcut custom{8, Modifiers{Modifiers::option, Modifiers::command}};
  EXPECT_EQ(host.config.mouse().middle.custom, custom);

  choose(*page.buttonPicker(0), 6);
  EXPECT_FALSE(page.buttonShortcut(0)->isVisible());
  EXPECT_EQ(host.config.mouse().middle.action, MouseButtonAction::ignore);
  // The shortcut outlives a change of action, so choosing custom again can bring it back.
  EXPECT_EQ(host.config.mouse().middle.custom, custom);
  // Each button has its own editor, and a change to the first must not open the second.
  EXPECT_FALSE(page.buttonShortcut(1)->isVisible());
}

TEST(MouseSettingsTest, ControlsStayEditableWhileTheMouseIsOff) {
  MouseHost host;
  MouseSettings& page = host.page;
  page.show();
  // The mouse is off by default, yet its options can be set up before it is turned on.
  EXPECT_TRUE(page.zoomToggle()->isEnabled());
  QTest::mouseClick(page.zoomToggle(), Qt::LeftButton);
  EXPECT_TRUE(host.config.mouse().controlZoom);
  QTest::mouseClick(page.enableToggle(), Qt::LeftButton);
  EXPECT_TRUE(host.config.mouse().enabled);
  EXPECT_FALSE(page.offHint()->isVisible());
}

// Counts the layout requests that reach `root` or any widget inside it.
class LayoutRequestsInside : public QObject {
 public:
  // A filter on the application sees events for widgets at any depth, including those added later,
  // without one filter for each widget.
  explicit LayoutRequestsInside(QWidget& root) : root_(root) { qApp->installEventFilter(this); }
  ~LayoutRequestsInside() override { qApp->removeEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    // The filter sees events for objects of every kind, so the widget check must come before the
    // cast below.
    if (event->type() != QEvent::LayoutRequest || !object->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(object);
    // isAncestorOf is false for the widget itself, so the root needs its own comparison.
    if (widget == &root_ || root_.isAncestorOf(widget)) ++count;
    // False passes the event on. Swallowing it would stop the very layouts being counted.
    return false;
  }

 private:
  // Only a reference is kept, so the root must outlive the counter. Declaring the counter after
  // the host ensures that.
  QWidget& root_;
};

// Each step of a drag shows a new speed: the window is laid out again for none of them.
TEST(MouseSettingsTest, ASpeedStepLaysOutNothing) {
  MouseHost host;
  MouseSettings& page = host.page;
  MouseOptions options = host.config.mouse();
  // With system tracking the speed row would be hidden, and its text could not disturb the layout
  // at all.
  options.pointerMode = PointerMode::accelerated;
  host.config.setMouse(options);
  // setMouse here goes past the page's controls, so the page must be told.
  host.present();
  page.showTab(MouseTab::pointer);
  // The hint is read after the tab and the mode are set, so it already includes the speed row.
  page.resize(kMouseSettingsPageWidth, page.sizeHint().height());
  page.show();
  LayoutRequestsInside requests(page);
  // Shown, the page's nested layouts take a few turns of the loop to settle.
  for (int turns = 0; turns < 10; ++turns) {
    const int before = requests.count;
    QApplication::processEvents();
    // A turn that brings no new request means the layout is at rest. Ten turns are the limit, so
    // the loop cannot hang.
    if (requests.count == before) break;
  }
  // Requests from showing the page are dropped, so only those caused by the slider count.
  requests.count = 0;
  const QLabel& speed = *page.speedText();
  const QRect speedPlace(speed.mapTo(&page, QPoint(0, 0)), speed.size());

  // The positions give 1.50, 1.75, 2.00, 3.00 and 0.25, so the digits, and with them the natural
  // width of the text, change from step to step.
  for (int position : {5, 6, 7, 11, 0}) {
    page.speedSlider()->setValue(position);
    QApplication::processEvents();
  }
  EXPECT_EQ(page.speedText()->text(), "0.25");
  EXPECT_EQ(requests.count, 0);
  // An unchanged place and size shows that the label keeps fixed room for its text.
  EXPECT_EQ(QRect(speed.mapTo(&page, QPoint(0, 0)), speed.size()), speedPlace);
}

// The hint under the tabs keeps its room while hidden: the switch changes the page's height in no
// layout, which would move and draw again every card above it.
TEST(MouseSettingsTest, TurningTheMouseOnAndOffMovesNothingOnThePage) {
  MouseHost host;
  MouseSettings& page = host.page;
  page.resize(kMouseSettingsPageWidth, page.sizeHint().height());
  page.show();
  QApplication::processEvents();
  ASSERT_TRUE(page.offHint()->isVisible());
  const QSize hint = page.sizeHint();
  // The zoom switch serves as a marker: if the hidden hint gave up its room, this position would
  // move.
  const QPoint zoom = page.zoomToggle()->mapTo(&page, QPoint(0, 0));

  QTest::mouseClick(page.enableToggle(), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_TRUE(host.config.mouse().enabled);
  EXPECT_FALSE(page.offHint()->isVisible());
  EXPECT_EQ(page.sizeHint(), hint);
  EXPECT_EQ(page.zoomToggle()->mapTo(&page, QPoint(0, 0)), zoom);

  QTest::mouseClick(page.enableToggle(), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_TRUE(page.offHint()->isVisible());
  // The size must also hold on the way back, when the hint appears again.
  EXPECT_EQ(page.sizeHint(), hint);
}

TEST(WheelTestPadTest, ShowsNothingUntilTheFirstEventThenTheLastDeltas) {
  MouseHost host;
  WheelTestPad& pad = *host.page.wheelTestPad();
  host.page.show();
  EXPECT_EQ(pad.readout(), "");
  // 360 / 120 gives three notches, read as three lines.
  turnWheel(pad, {0, 360});
  EXPECT_EQ(pad.readout(), "Y +3.0   X +0.0 lines");
  turnWheel(pad, {120, 0});
  EXPECT_EQ(pad.readout(), "Y +0.0   X +1.0 lines");
  // Pixel deltas are read as points even when the event belongs to no gesture.
  turnWheel(pad, {0, 0}, false, {0, -14});
  EXPECT_EQ(pad.readout(), "Y -14.0   X +0.0 pt");
}

// One wheel event as the window system delivers it, and the readout it leaves.
struct WheelCase {
  const char* what;
  Qt::ScrollPhase phase;
  QPoint pixels;
  QPoint angle;
  const char* readout;
};

// A gesture reads in points from its begin to its momentum's end, and every event of it replaces
// the readout, one that moves nothing too: the pad shows what an application received last.
TEST(WheelTestPadTest, EveryEventOfAGestureReadsInPointsAndAWheelInLines) {
  // The cases run in order on one pad, so each starts from the state the last one left. Pixels win
  // over angles where both are given: {3, -14} reads as -14.0 and +3.0. With angles alone 12 units
  // make a point, so 240 reads as 20. A half notch of 60 leaves the tilt's readout in place, and
  // the second brings the sum to 120, one line.
  const WheelCase cases[] = {
      {"a gesture begins without moving", Qt::ScrollBegin, {}, {}, "Y +0.0   X +0.0 pt"},
      {"a gesture moves", Qt::ScrollUpdate, {3, -14}, {24, -112}, "Y -14.0   X +3.0 pt"},
      {"a gesture moves by angles only", Qt::ScrollUpdate, {}, {0, 240}, "Y +20.0   X +0.0 pt"},
      {"a gesture ends without moving", Qt::ScrollEnd, {}, {}, "Y +0.0   X +0.0 pt"},
      {"its momentum glides", Qt::ScrollMomentum, {0, 6}, {0, 48}, "Y +6.0   X +0.0 pt"},
      {"its momentum stops", Qt::ScrollEnd, {}, {}, "Y +0.0   X +0.0 pt"},
      {"points without a gesture", Qt::NoScrollPhase, {0, -5}, {}, "Y -5.0   X +0.0 pt"},
      {"a mouse wheel turns a notch", Qt::NoScrollPhase, {}, {0, 120}, "Y +1.0   X +0.0 lines"},
      {"a mouse wheel tilts", Qt::NoScrollPhase, {}, {-120, 0}, "Y +0.0   X -1.0 lines"},
      {"a fine wheel's half notch makes no event yet", Qt::NoScrollPhase, {}, {0, 60},
       "Y +0.0   X -1.0 lines"},
      {"its other half makes one", Qt::NoScrollPhase, {}, {0, 60}, "Y +1.0   X +0.0 lines"},
  };
  MouseHost host;
  WheelTestPad& pad = *host.page.wheelTestPad();
  host.page.show();
  // Puts a readout on the pad first, so the opening case has to replace it with zeros and cannot
  // pass on an empty pad.
  turnWheel(pad, {0, 360});
  for (const WheelCase& wheel : cases) {
    turnWheel(pad, wheel.angle, false, wheel.pixels, Qt::NoModifier, wheel.phase);
    EXPECT_EQ(pad.readout().toStdString(), wheel.readout)
        << wheel.what;
  }
}

TEST(WheelTestPadTest, LeavingTheScrollingTabDiscardsTheReadout) {
  MouseHost host;
  MouseSettings& page = host.page;
  page.show();
  for (int elsewhere : {1, 2}) {
    turnWheel(*page.wheelTestPad(), {0, 120});
    // Without a readout to lose, the check after the return would prove nothing.
    ASSERT_EQ(page.wheelTestPad()->readout().toStdString(), "Y +1.0   X +0.0 lines");
    QTest::mouseClick(page.tabControl()->segment(elsewhere), Qt::LeftButton);
    // The readout is read only after coming back, which shows that it was discarded and not just
    // hidden.
    QTest::mouseClick(page.tabControl()->segment(0), Qt::LeftButton);
    EXPECT_EQ(page.wheelTestPad()->readout().toStdString(), "") << "back from tab " << elsewhere;
  }
  turnWheel(*page.wheelTestPad(), {0, 120});
  // This tab is already selected, so clicking it must not count as a change of tab.
  QTest::mouseClick(page.tabControl()->segment(0), Qt::LeftButton);
  EXPECT_EQ(page.wheelTestPad()->readout().toStdString(), "Y +1.0   X +0.0 lines")
      << "choosing Scrolling again is no leaving";
}

TEST(WheelTestPadTest, ShowsTheEventReceivedAndNothingNewWhenNoneArrives) {
  MouseHost host;
  WheelTestPad& pad = *host.page.wheelTestPad();
  std::vector<std::pair<DeviceScroll, std::uint64_t>> asked;
  // Takes the place of the host's default: it notes what the pad asks for, lets nothing arrive
  // while Control is held, and otherwise answers with natural scrolling on.
  host.receive = [&](const DeviceScroll& scroll, std::uint64_t flags) -> std::optional<Event> {
    asked.emplace_back(scroll, flags);
    if (flags & EventFlag::control) return std::nullopt;
    return scrollEvent(scroll, true);
  };
  turnWheel(pad, {0, 120});
  // The device moved by +1 and natural scrolling turns the sign, so the pad shows what an
  // application gets, not what the device sent.
  EXPECT_EQ(pad.readout(), "Y -1.0   X +0.0 lines");
  turnWheel(pad, {0, 240}, false, {}, Qt::ControlModifier);
  EXPECT_EQ(pad.readout(), "Y -1.0   X +0.0 lines") << "nothing arrived: the last readout stays";
  // The angle of -120 is marked as inverted, so the device itself moved by +1. The receiver then
  // turns it to -1, just as for the first event.
  turnWheel(pad, {0, -120}, true);
  EXPECT_EQ(pad.readout(), "Y -1.0   X +0.0 lines")
      << "a wheel this machine already inverts is read in the device's own direction";
  using Asked = std::vector<std::pair<DeviceScroll, std::uint64_t>>;
  // The requests hold the movement before any inversion by the receiver. Two notches in one event
  // arrive as one request with two steps, and the Control request is recorded although nothing
  // came back for it.
  EXPECT_EQ(asked, (Asked{{{.vertical = 1}, 0},
                          {{.vertical = 2, .steps = 2}, EventFlag::control},
                          {{.vertical = 1}, 0}}));
}

TEST(WheelTestPadTest, ScrollingOverThePadNeverScrollsThePage) {
  MouseHost host;
  QScrollArea area;
  area.setWidget(&host.page);
  area.setWidgetResizable(true);
  area.resize(kMouseSettingsPageWidth, 300);
  area.show();
  // The page must be taller than the 300 pixel area. With nothing to scroll, the test would pass
  // whatever the pad did.
  ASSERT_GT(area.verticalScrollBar()->maximum(), 0);
  const int before = area.verticalScrollBar()->value();
  // Five notches down would move the bar if the pad let the event travel on to the scroll area.
  turnWheel(*host.page.wheelTestPad(), {0, -600});
  EXPECT_EQ(area.verticalScrollBar()->value(), before);
  // Shows that the pad received the event, so the page did not stand still merely because nothing
  // was delivered.
  EXPECT_FALSE(host.page.wheelTestPad()->readout().isEmpty());
  // setWidget gave the area ownership of the page, which is a member of the host. Taking it back
  // keeps the area from deleting it.
  area.takeWidget();
}

TEST(MouseSettingsScreenshotTest, Tabs) {
  for (Appearance appearance : viewtest::kAppearances) {
    // New hosts for each appearance keep the tab, readout and status of one round out of the next.
    MouseHost host;
    viewtest::saveScreenshot(host.page, "mouse-scrolling-off", appearance, kMouseSettingsPageWidth);

    MouseHost on;
    on.config.setMouse(MouseOptions{});
    MouseOptions options = on.config.mouse();
    options.enabled = true;
    options.pointerMode = PointerMode::accelerated;
    options.trackingSpeed = 1.75;
    options.fourth.action = MouseButtonAction::custom;
    options.fourth.custom = {17, Modifiers{Modifiers::control, Modifiers::shift}};
    on.config.setMouse(options);
    on.present();
    // Must come before the pointer tab is shown, because leaving the scrolling tab clears the
    // readout.
    turnWheel(*on.page.wheelTestPad(), {0, -360});
    viewtest::saveScreenshot(on.page, "mouse-scrolling-readout", appearance,
                             kMouseSettingsPageWidth);
    on.page.showTab(MouseTab::pointer);
    // No status is set yet, so this picture shows the general hint for a mode other than system.
    // The next one shows a reported status in its place.
    viewtest::saveScreenshot(on.page, "mouse-pointer-status", appearance, kMouseSettingsPageWidth);
    on.pointerStatus = "Connect a compatible USB or Bluetooth mouse to apply pointer tracking.";
    on.present();
    viewtest::saveScreenshot(on.page, "mouse-pointer-no-compatible-mouse", appearance,
                             kMouseSettingsPageWidth);
    on.page.showTab(MouseTab::buttons);
    viewtest::saveScreenshot(on.page, "mouse-buttons-custom", appearance, kMouseSettingsPageWidth);
  }
}

}  // namespace
}  // namespace tarnwick
