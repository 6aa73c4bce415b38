// The desktop window driven as a person would, on the offscreen platform and virtual time: keys,
// buttons and the wheel reach the simulated applications through the input engine, the
// switcher's real panel opens over the picture, and the controls change the world.

#include "desktop/DesktopWindow.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLayout>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "../views/ViewTestSupport.h"
#include "desktop/DesktopScreenView.h"
#include "desktop/QtSimWindowPainter.h"
#include "desktop/SimApplicationIcons.h"
#include "platform/EventFlags.h"
#include "platform/qt/ScreenMapping.h"
#include "platform/runtime/ManualScheduler.h"
#include "platform/sim/SimAccessibility.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimEventTaps.h"
#include "platform/sim/SimScenario.h"
#include "platform/sim/SimScreenCapture.h"
#include "platform/sim/SimSpaces.h"
#include "services/input/InputEngine.h"
#include "services/switcher/WindowSpaces.h"
#include "views/switcher/QtSwitcherPanels.h"
#include "views/switcher/SwitcherPanelWindow.h"

namespace tarnwick {
namespace {

using std::chrono::milliseconds;
using namespace viewtest;

constexpr std::int32_t kDesktopWindowEditor = 10, kViewer = 20;

// One display (1440 by 900) with a 25-point menu bar and a dock. The editor in front with Notes
// and Draft, a viewer with Photo, mail with Inbox; a PC keyboard, the built-in one and an external
// Mac keyboard; a mouse.
constexpr const char* kDesktopWindowWorld = R"({
  "displays": [{"id": 1, "frame": [0, 0, 1440, 900], "visibleFrame": [0, 64, 1440, 811]}],
  "applications": [
    {"pid": 10, "bundle": "com.example.editor", "name": "Editor",
     "windows": [{"number": 100, "title": "Notes", "frame": [120, 90, 640, 420]},
                 {"number": 101, "title": "Draft", "frame": [180, 150, 640, 420]}],
     "menus": [{"title": "File"}, {"title": "Edit"}, {"title": "Window", "listsWindows": true}]},
    {"pid": 20, "bundle": "com.example.viewer", "name": "Viewer",
     "windows": [{"number": 200, "title": "Photo", "frame": [700, 260, 620, 440]}],
     "menus": [{"title": "File"}, {"title": "Window", "listsWindows": true}]},
    {"pid": 40, "bundle": "com.example.mail", "name": "Mail",
     "windows": [{"number": 400, "title": "Inbox", "frame": [420, 60, 700, 480]}]}
  ],
  "front": 10,
  "keyboards": [
    {"name": "USB Keyboard", "transport": "usb", "vendor": 1133},
    {"name": "Apple Internal Keyboard", "transport": "builtIn", "vendor": 1452, "apple": true},
    {"name": "Magic Keyboard", "transport": "bluetooth", "vendor": 1452, "apple": true}
  ],
  "mice": [{"name": "USB Mouse", "transport": "usb"}],
  "pointer": [720, 450],
  "permissions": {"accessibility": true, "screenRecording": true, "inputMonitoring": false}
})";

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(int& paints) : paints_(paints) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints_;
    return false;
  }

 private:
  int& paints_;
};

class DesktopWindowTest : public ::testing::Test {
 protected:
  DesktopWindowTest() {
    application();
    SimScenario::load(desktop, kDesktopWindowWorld);
    desktop.screenCapture().setPainter(std::make_shared<QtSimWindowPainter>());
    engine.switcher().setPanels(panels);
    engine.start();
    window = std::make_unique<DesktopWindow>(desktop, mapping);
    window->resize(1440, 900 + window->layout()->itemAt(0)->widget()->sizeHint().height());
    window->show();
    settle();
  }
  ~DesktopWindowTest() override {
    window.reset();
    engine.switcher().dismiss();
    settle();
  }

  // Runs what is due now on every executor, then what Qt posted.
  void settle() {
    scheduler.runUntilIdle();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    scheduler.runUntilIdle();
  }
  DesktopScreenView* view() const { return window->screenView(); }
  // A key as this machine's keyboard sends it to the focused view.
  void key(QEvent::Type type, int qtKey, Qt::KeyboardModifiers modifiers = {},
           const QString& text = {}) {
    QKeyEvent event(type, qtKey, modifiers, text);
    QApplication::sendEvent(view(), &event);
    scheduler.runUntilIdle();
  }
  // Text typed as a person types it, with Shift held for capitals.
  void type(const QString& text) {
    for (const QChar c : text) {
      const bool shifted = c.isUpper();
      if (shifted) key(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
      const Qt::KeyboardModifiers modifiers = shifted ? Qt::ShiftModifier : Qt::NoModifier;
      key(QEvent::KeyPress, c.toUpper().unicode(), modifiers, c);
      key(QEvent::KeyRelease, c.toUpper().unicode(), modifiers, c);
      if (shifted) key(QEvent::KeyRelease, Qt::Key_Shift);
    }
  }
  void wheel(QPoint angleDelta, Point at) {
    const QPointF local = view()->localPoint(at);
    QWheelEvent event(local, view()->mapToGlobal(local), QPoint(), angleDelta, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view(), &event);
    scheduler.runUntilIdle();
  }
  void click(Point at, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(view(), button, {}, view()->localPoint(at).toPoint());
    settle();
  }
  SimReceivedInput received(std::int32_t pid = kDesktopWindowEditor) {
    return desktop.eventTaps().received(pid);
  }
  std::vector<std::pair<std::uint16_t, std::uint64_t>> shortcuts(
      std::int32_t pid = kDesktopWindowEditor) {
    std::vector<std::pair<std::uint16_t, std::uint64_t>> found;
    for (const auto& stroke : received(pid).shortcuts())
      found.emplace_back(stroke.key, stroke.modifiers);
    return found;
  }
  // The windows the picture shows, back to front.
  std::vector<std::uint32_t> stackedNumbers() const {
    std::vector<std::uint32_t> numbers;
    for (const SceneWindow& shown : view()->scene().windows) numbers.push_back(shown.number);
    return numbers;
  }
  SwitcherPanelWindow* switcherPanel() {
    return dynamic_cast<SwitcherPanelWindow*>(engine.switcher().panel());
  }
  void expectStreamWhole() {
    const SimReceivedInput all = desktop.eventTaps().received(std::nullopt);
    EXPECT_TRUE(all.faults.empty()) << (all.faults.empty() ? "" : all.faults.front());
    EXPECT_TRUE(all.keysDown.empty());
    EXPECT_EQ(all.modifierFlags, 0u);
  }

  ManualScheduler scheduler;
  SimDesktop desktop{scheduler};
  ScreenMapping mapping = ScreenMapping::onPrimaryScreen(Rect{{0, 0}, {1440, 900}});
  SimApplicationIcons icons;
  std::shared_ptr<QtSwitcherPanels> panels = std::make_shared<QtSwitcherPanels>(
      mapping, scheduler, [this](const RunningApplication& app) { return icons.icon(app); });
  InputEngine engine{desktop.platform()};
  std::unique_ptr<DesktopWindow> window;
};

TEST_F(DesktopWindowTest, TypedKeysReachTheFrontApplicationThroughTheEngine) {
  ASSERT_EQ(window->keyboardChooser()->currentText(), "USB Keyboard — External PC keyboard");
  QTest::keyClicks(view(), "hi there");
  // Ctrl+C on the PC keyboard arrives as Command+C: the engine's PC preset remaps it.
  key(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
  key(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, QStringLiteral("\x03"));
  key(QEvent::KeyRelease, Qt::Key_C, Qt::ControlModifier);
  key(QEvent::KeyRelease, Qt::Key_Control);
  settle();

  EXPECT_EQ(received().typed, "hi there");
  EXPECT_EQ(shortcuts(),
            (std::vector<std::pair<std::uint16_t, std::uint64_t>>{{8, EventFlag::command}}));
  expectStreamWhole();
  // The editor's window shows it.
  const auto& lines = view()->scene().received.at(kDesktopWindowEditor);
  EXPECT_EQ(lines.at(0), (ReceivedLine{"Typed", "hi there"}));
  EXPECT_EQ(lines.at(1), (ReceivedLine{"Keys", "⌘C"}));
}

TEST_F(DesktopWindowTest, AutoRepeatIsARepeatAndTabStaysWithTheSimulatedKeyboard) {
  key(QEvent::KeyPress, Qt::Key_A, {}, QStringLiteral("a"));
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_A, {}, QStringLiteral("a"), true);
  QKeyEvent repeatUp(QEvent::KeyRelease, Qt::Key_A, {}, QStringLiteral("a"), true);
  QApplication::sendEvent(view(), &repeatUp);  // X11 sends a release before each repeat
  QApplication::sendEvent(view(), &repeat);
  key(QEvent::KeyRelease, Qt::Key_A);
  QTest::keyClick(view(), Qt::Key_Tab);
  settle();
  const SimReceivedInput got = received();
  ASSERT_EQ(got.keyDowns.size(), 3u);
  EXPECT_TRUE(got.keyDowns[1].repeat);
  EXPECT_EQ(got.keyDowns[2].key, 48) << "Tab went to the application, not to the next control";
  expectStreamWhole();
}

TEST_F(DesktopWindowTest, OptionTabOpensTheSwitcherPanelOverThePictureAndReleasingSwitches) {
  key(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
  key(QEvent::KeyPress, Qt::Key_Tab, Qt::AltModifier);
  key(QEvent::KeyRelease, Qt::Key_Tab, Qt::AltModifier);
  scheduler.advance(milliseconds(85));
  settle();
  ASSERT_NE(switcherPanel(), nullptr);
  EXPECT_TRUE(switcherPanel()->window().isVisible());
  // The panel sits over the picture where the display has it: the mapping is the view's.
  const QRect picture(view()->mapToGlobal(QPoint(0, 0)), view()->size());
  EXPECT_EQ(mapping.real(), picture);
  EXPECT_TRUE(picture.contains(switcherPanel()->window().geometry().center()));

  key(QEvent::KeyRelease, Qt::Key_Alt);
  scheduler.advance(milliseconds(300));
  settle();
  EXPECT_FALSE(switcherPanel() && switcherPanel()->window().isVisible());
  EXPECT_EQ(desktop.frontApplication(), kDesktopWindowEditor)
      << "the window behind Notes is the editor's Draft";
  EXPECT_EQ(view()->scene().windows.back().title, "Draft");
  EXPECT_TRUE(received().keyDowns.empty()) << "the switcher's keys never reach the application";
  expectStreamWhole();
}

TEST_F(DesktopWindowTest, AWheelEventReachesTheApplicationInTheConfiguredDirection) {
  // The system scrolls naturally (a new Mac's setting); the engine is set to the classic
  // direction, so the wheel turned away from the person scrolls up.
  MouseOptions mouse;
  mouse.enabled = true;
  mouse.vertical = WheelDirection::classic;
  Configuration config;
  config.setMouse(mouse);
  engine.setConfig(config);
  settle();
  wheel(QPoint(0, 120), {300, 300});
  wheel(QPoint(0, 60), {300, 300});  // half a notch waits for the other half
  EXPECT_EQ(received().scrolls.size(), 1u);
  wheel(QPoint(0, 60), {300, 300});
  ASSERT_EQ(received().scrolls.size(), 2u);
  EXPECT_GT(received().scrolls[0].lines, 0) << "up";

  mouse.vertical = WheelDirection::natural;
  config.setMouse(mouse);
  engine.setConfig(config);
  settle();
  wheel(QPoint(0, 120), {300, 300});
  EXPECT_LT(received().scrolls.back().lines, 0) << "natural: the content moves the other way";
  EXPECT_EQ(desktop.pointer(), (Point{300, 300}));
}

TEST_F(DesktopWindowTest, AClickOnAWindowBehindBringsItAndItsApplicationToTheFront) {
  click({1200, 650});  // Photo, behind the editor's windows
  EXPECT_EQ(desktop.frontApplication(), kViewer);
  ASSERT_EQ(received(kViewer).clicks.size(), 1u);
  EXPECT_EQ(received(kViewer).clicks[0].location, (Point{1200, 650}));
  EXPECT_EQ(view()->scene().frontApplication, "Viewer");
  EXPECT_EQ(view()->scene().windows.back().number, 200u);

  click({200, 200});  // Draft's corner is under Notes there: Notes is clicked
  EXPECT_EQ(desktop.frontApplication(), kDesktopWindowEditor);
  // Only the clicked window comes forward: Draft stays behind Photo, Inbox behind them all.
  EXPECT_EQ(stackedNumbers(), (std::vector<std::uint32_t>{400, 101, 200, 100}));
  click({780, 540});  // Draft and Photo overlap here, Photo on top
  EXPECT_EQ(desktop.frontApplication(), kViewer);
  click({400, 555});  // only Draft reaches here
  EXPECT_EQ(desktop.frontApplication(), kDesktopWindowEditor);
  EXPECT_EQ(stackedNumbers(), (std::vector<std::uint32_t>{400, 100, 200, 101}));
  EXPECT_TRUE(desktop.input().buttonsHeld().empty());
}

TEST_F(DesktopWindowTest, TheDockAndTheMenuBarTakeTheirClicksOverAWindowBeneath) {
  // Inbox stretched under both bars, behind the editor's windows.
  desktop.updateApplication(40, [](SimApplication& app) {
    app.windows[0].frame = Rect{{0, 0}, {1440, 900}};
  });
  settle();
  const auto dock = dockLayout(view()->scene());
  ASSERT_TRUE(dock);
  ASSERT_EQ(view()->scene().dock.at(1).pid, kViewer);

  click({700, 10});  // the menu bar
  EXPECT_EQ(desktop.frontApplication(), kDesktopWindowEditor) << "Inbox did not come forward";
  click({dock->icons[1].midX(), dock->icons[1].midY()});  // the viewer's icon
  EXPECT_EQ(desktop.frontApplication(), kViewer);
  EXPECT_EQ(stackedNumbers(), (std::vector<std::uint32_t>{400, 101, 100, 200}));
  click({dock->plate.minX() + 2, dock->icons[1].midY()});  // the plate's edge
  EXPECT_EQ(desktop.frontApplication(), kViewer);
  EXPECT_TRUE(desktop.eventTaps().received(std::nullopt).clicks.empty())
      << "the system's bars got the clicks, no application";
  expectStreamWhole();
}

// A click on the wallpaper reaches no application: what an application shows it received is only
// what was clicked in its windows.
TEST_F(DesktopWindowTest, AClickOnTheDesktopReachesNoApplication) {
  click({60, 600});
  EXPECT_EQ(desktop.frontApplication(), kDesktopWindowEditor);
  EXPECT_TRUE(desktop.eventTaps().received(std::nullopt).clicks.empty());
  const auto& shown = view()->scene().received;
  EXPECT_EQ(shown.find(kDesktopWindowEditor), shown.end()) << "nothing written into Notes";
  EXPECT_TRUE(desktop.input().buttonsHeld().empty());
  expectStreamWhole();
}

// The buttons at the left of a title bar do what they show, through the world's own window
// operations, when the button comes up over them; the press itself reaches no application.
TEST_F(DesktopWindowTest, TheWindowButtonsCloseMinimizeAndTakeAWindowToFullScreen) {
  const auto buttonOf = [this](std::uint32_t number, WindowButton which) {
    for (const SceneWindow& shown : view()->scene().windows) {
      if (shown.number != number) continue;
      for (const WindowButtonPlace& place : windowButtons(*titleBarFrame(view()->scene(), shown))) {
        if (place.button == which) return place.centre;
      }
    }
    ADD_FAILURE() << "no window " << number << " shown";
    return Point{};
  };
  const auto windowOf = [this](std::int32_t pid, std::uint32_t number) {
    const auto app = desktop.application(pid);
    for (const SimWindow& w : app->windows) {
      if (w.number == number) return std::optional<SimWindow>(w);
    }
    return std::optional<SimWindow>();
  };

  // Pressed, then let go elsewhere: nothing happens.
  const QPoint minimize = view()->localPoint(buttonOf(100, WindowButton::minimize)).toPoint();
  QTest::mousePress(view(), Qt::LeftButton, {}, minimize);
  QTest::mouseRelease(view(), Qt::LeftButton, {}, minimize + QPoint(60, 60));
  settle();
  EXPECT_FALSE(windowOf(kDesktopWindowEditor, 100)->minimized);

  click(buttonOf(100, WindowButton::minimize));
  EXPECT_TRUE(windowOf(kDesktopWindowEditor, 100)->minimized);
  // Inbox's close button, behind the editor's windows: it closes without coming forward.
  click(buttonOf(400, WindowButton::close));
  EXPECT_FALSE(windowOf(40, 400));
  EXPECT_EQ(desktop.frontApplication(), kDesktopWindowEditor);
  EXPECT_TRUE(desktop.eventTaps().received(std::nullopt).clicks.empty())
      << "the buttons took the clicks, no application";

  // Draft to full screen: a full-screen Space of its own, shown, with nothing else on it.
  const Rect draft = windowOf(kDesktopWindowEditor, 101)->frame;
  click(buttonOf(101, WindowButton::fullScreen));
  const SimWindow full = *windowOf(kDesktopWindowEditor, 101);
  EXPECT_TRUE(full.fullScreen);
  EXPECT_EQ(full.frame, (Rect{{0, 0}, {1440, 900}}));
  ASSERT_EQ(desktop.displays()[0].spaces.size(), 2u);
  EXPECT_TRUE(desktop.displays()[0].spaces[1].fullScreen);
  EXPECT_EQ(full.spaces, std::vector<std::uint64_t>{desktop.displays()[0].spaces[1].id});
  EXPECT_TRUE(view()->scene().fullScreenInFront);
  EXPECT_EQ(stackedNumbers(), std::vector<std::uint32_t>{101});

  // Its title bar comes down with the menu bar, and its green button takes it back.
  QTest::mouseMove(view(), view()->localPoint({700, 0.2}).toPoint());
  QCoreApplication::processEvents();
  ASSERT_TRUE(titleBarFrame(view()->scene(), view()->scene().windows.back()));
  const Point green = buttonOf(101, WindowButton::fullScreen);
  QTest::mouseMove(view(), view()->localPoint({700, green.y}).toPoint());
  QCoreApplication::processEvents();
  click(green);
  const SimWindow back = *windowOf(kDesktopWindowEditor, 101);
  EXPECT_FALSE(back.fullScreen);
  EXPECT_EQ(back.frame, draft);
  EXPECT_TRUE(back.spaces.empty());
  EXPECT_TRUE(desktop.displays()[0].spaces.empty()) << "the full-screen Space went";
  EXPECT_FALSE(view()->scene().fullScreenInFront);
  EXPECT_EQ(stackedNumbers(), (std::vector<std::uint32_t>{200, 101}));
  expectStreamWhole();
}

TEST_F(DesktopWindowTest, LosingTheFocusLetsGoOfWhatIsHeld) {
  key(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
  key(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier, QStringLiteral("A"));
  QTest::mousePress(view(), Qt::LeftButton, {}, view()->localPoint({300, 300}).toPoint());
  QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
  QApplication::sendEvent(view(), &out);
  settle();
  EXPECT_EQ(received().typed, "A");
  EXPECT_TRUE(desktop.input().buttonsHeld().empty());
  expectStreamWhole();
}

TEST_F(DesktopWindowTest, ThePluggingAndPermissionControlsChangeTheWorld) {
  const std::size_t keyboards = desktop.keyboards().size();
  QPushButton* plug = window->plugButton();
  EXPECT_EQ(plug->text(), "Unplug");
  EXPECT_EQ(plug->accessibleName(), "Unplug USB Keyboard");
  QTest::mouseClick(plug, Qt::LeftButton);
  settle();
  EXPECT_EQ(desktop.keyboards().size(), keyboards - 1);
  EXPECT_EQ(plug->text(), "Plug In");
  EXPECT_EQ(window->keyboardChooser()->currentText(),
            "USB Keyboard — External PC keyboard (unplugged)");
  QTest::keyClicks(view(), "lost");
  EXPECT_EQ(received().typed, "") << "keys of an unplugged keyboard go nowhere";
  QTest::mouseClick(plug, Qt::LeftButton);
  settle();
  EXPECT_EQ(desktop.keyboards().size(), keyboards);
  QTest::keyClicks(view(), "back");
  EXPECT_EQ(received().typed, "back");

  // Typing on the built-in keyboard: the PC preset leaves Command+C alone there.
  window->keyboardChooser()->setCurrentIndex(1);
  key(QEvent::KeyPress, Qt::Key_Meta, Qt::MetaModifier);
  key(QEvent::KeyPress, Qt::Key_C, Qt::MetaModifier);
  key(QEvent::KeyRelease, Qt::Key_C, Qt::MetaModifier);
  key(QEvent::KeyRelease, Qt::Key_Meta);
  EXPECT_EQ(shortcuts(),
            (std::vector<std::pair<std::uint16_t, std::uint64_t>>{{8, EventFlag::command}}));
  EXPECT_EQ(engine.lastKeyboard()->kind, KeyboardKind::builtIn);

  QAbstractButton* accessibility = window->permissionToggle(DesktopPermission::accessibility);
  QAbstractButton* inputMonitoring = window->permissionToggle(DesktopPermission::inputMonitoring);
  EXPECT_TRUE(accessibility->isChecked());
  EXPECT_FALSE(inputMonitoring->isChecked());
  QTest::mouseClick(accessibility, Qt::LeftButton);
  QTest::mouseClick(inputMonitoring, Qt::LeftButton);
  QTest::mouseClick(window->permissionToggle(DesktopPermission::screenRecording), Qt::LeftButton);
  settle();
  const SimPermissions now = desktop.permissions();
  EXPECT_FALSE(now.accessibility);
  EXPECT_TRUE(now.inputMonitoring);
  EXPECT_FALSE(now.screenRecording);

  // A change made elsewhere shows in the controls.
  desktop.setPermissions({.accessibility = true});
  settle();
  EXPECT_TRUE(accessibility->isChecked());
  EXPECT_FALSE(inputMonitoring->isChecked());
}

// The world changes at every step of a pointer-speed drag (the mice are tuned): the permission
// controls are drawn again only when a permission changed.
TEST_F(DesktopWindowTest, AChangeThatLeavesThePermissionsDrawsNoPermissionControl) {
  QAbstractButton* accessibility = window->permissionToggle(DesktopPermission::accessibility);
  int paints = 0;
  PaintCounter counter(paints);
  accessibility->installEventFilter(&counter);
  desktop.updateApplication(kViewer, [](SimApplication& app) { app.windows[0].alpha = 0.99; });
  settle();
  EXPECT_EQ(paints, 0);

  desktop.setPermissions({.accessibility = false, .screenRecording = true});
  settle();
  EXPECT_GT(paints, 0);
  EXPECT_FALSE(accessibility->isChecked());
  EXPECT_TRUE(accessibility->toolTip().endsWith("not granted. Click to grant."));
}

// Every change of the world refreshes the controls; a permission's icon is made anew only when
// the permission changes (each new icon left its scaled pictures in Qt's pixmap cache).
TEST_F(DesktopWindowTest, APermissionsIconIsMadeAnewOnlyWhenThePermissionChanges) {
  QAbstractButton* accessibility = window->permissionToggle(DesktopPermission::accessibility);
  const qint64 granted = accessibility->icon().cacheKey();
  desktop.setFrontApplication(20);
  desktop.input().moveTo({300, 300});
  settle();
  EXPECT_EQ(accessibility->icon().cacheKey(), granted);

  QTest::mouseClick(accessibility, Qt::LeftButton);
  settle();
  ASSERT_FALSE(desktop.permissions().accessibility);
  EXPECT_FALSE(accessibility->isChecked());
  const qint64 refused = accessibility->icon().cacheKey();
  EXPECT_NE(refused, granted) << "the click shows the permission taken away";
  desktop.setFrontApplication(10);
  settle();
  EXPECT_EQ(accessibility->icon().cacheKey(), refused);
  desktop.setPermissions({.accessibility = true});
  settle();
  EXPECT_TRUE(accessibility->isChecked());
  EXPECT_NE(accessibility->icon().cacheKey(), refused);
}

TEST_F(DesktopWindowTest, ThePictureFollowsTheWorldOnTheNextTurnOfTheEventLoop) {
  desktop.setFrontApplication(kViewer);
  desktop.updateApplication(kViewer, [](SimApplication& app) { app.windows[0].title = "Photo 2"; });
  EXPECT_EQ(view()->scene().frontApplication, "Editor") << "not yet: the repaint is posted";
  settle();
  EXPECT_EQ(view()->scene().frontApplication, "Viewer");
  EXPECT_EQ(view()->scene().windows.back().title, "Photo 2");
}

// Most changes of the world (the pointer moving, a key held) are not in the picture; repainting
// the whole display for them held up every panel opening over it by tens of milliseconds.
TEST_F(DesktopWindowTest, AChangeThePictureDoesNotShowPaintsNothing) {
  int paints = 0;
  PaintCounter counter(paints);
  view()->installEventFilter(&counter);
  // An application changed in what the picture does not show: a window's transparency.
  desktop.updateApplication(kViewer, [](SimApplication& app) { app.windows[0].alpha = 0.99; });
  settle();
  EXPECT_EQ(paints, 0) << "nothing drawn changed";

  desktop.updateApplication(kViewer, [](SimApplication& app) { app.windows[0].title = "Photo 2"; });
  settle();
  EXPECT_GT(paints, 0) << "a title is";
}

TEST_F(DesktopWindowTest, TheStatusItemSitsInTheMenuBarAndOpensTheProgramsMenu) {
  QMenu menu(QStringLiteral("Tarnwick"));
  menu.addAction(QStringLiteral("Settings…"));
  window->setStatusMenu(&menu);
  QToolButton* item = view()->statusItem();
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->isVisible());
  EXPECT_EQ(item->accessibleName(), "Tarnwick");
  QTest::mouseClick(item, Qt::LeftButton);
  EXPECT_TRUE(menu.isVisible()) << "opened below the item";
  EXPECT_GE(menu.geometry().top(), item->mapToGlobal(QPoint(0, item->height())).y());
  menu.hide();

  // It follows the menu's face: the program paused, its icon.
  menu.setTitle(QStringLiteral("Tarnwick (paused)"));
  EXPECT_EQ(item->accessibleName(), "Tarnwick (paused)");
  EXPECT_EQ(item->toolButtonStyle(), Qt::ToolButtonTextOnly);
  QPixmap mark(16, 16);
  mark.fill(Qt::black);
  menu.setIcon(QIcon(mark));
  EXPECT_EQ(item->toolButtonStyle(), Qt::ToolButtonIconOnly);
  const QRectF bar(view()->localPoint({0, 0}), view()->localPoint({1440, 25}));
  EXPECT_TRUE(bar.contains(item->geometry().center()));
  EXPECT_GT(item->geometry().center().x(), bar.center().x()) << "at the right";
  window->setStatusMenu(nullptr);
  EXPECT_EQ(view()->statusItem(), nullptr);
}

TEST_F(DesktopWindowTest, EveryControlHasAnAccessibleName) {
  EXPECT_TRUE(unnamedControls(*window).isEmpty())
      << unnamedControls(*window).join(", ").toStdString();
}

TEST_F(DesktopWindowTest, Screenshots) {
  QMenu menu(QStringLiteral("Tarnwick"));
  window->setStatusMenu(&menu);
  type(QStringLiteral("Hello from the PC keyboard"));
  key(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
  key(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier);
  key(QEvent::KeyRelease, Qt::Key_S, Qt::ControlModifier);
  key(QEvent::KeyRelease, Qt::Key_Control);
  wheel(QPoint(0, -240), {400, 300});
  click({400, 300});
  for (Appearance appearance : kAppearances) {
    setAppearance(appearance);
    settle();
    saveWindowScreenshot(*window, "desktop-window", appearance);
  }

  // With the switcher open, its panel drawn where it stands over the picture.
  key(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
  key(QEvent::KeyPress, Qt::Key_Tab, Qt::AltModifier);
  key(QEvent::KeyRelease, Qt::Key_Tab, Qt::AltModifier);
  scheduler.advance(milliseconds(85));
  settle();
  ASSERT_NE(switcherPanel(), nullptr);
  for (Appearance appearance : kAppearances) {
    setAppearance(appearance);
    settle();
    QImage image(window->size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    window->render(&painter);
    QWidget& panel = switcherPanel()->window();
    painter.translate(panel.geometry().topLeft() - window->mapToGlobal(QPoint(0, 0)));
    panel.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
    saveImage(image, window->size(), "desktop-window-switcher", appearance);
  }
  key(QEvent::KeyRelease, Qt::Key_Alt);
  setAppearance(Appearance::light);
}

}  // namespace
}  // namespace tarnwick

namespace tarnwick {
namespace {

// The world the program starts on, as `scripts/run` shows it, in a desktop window of the size
// of its main display, with a stand-in for the program's menu in the status item.
class DesktopWindowShippedTest : public ::testing::Test {
 protected:
  // Loads the shipped world into `world`; its main display's frame.
  static Rect loadShippedWorld(SimDesktop& world) {
    viewtest::application();
    SimScenario::loadFile(world, TARNWICK_RESOURCE_DIR "/scenarios/default.json");
    return world.displays().front().frame;
  }
  // Shows the window once the test has set the world up.
  DesktopWindow& show() {
    window = std::make_unique<DesktopWindow>(desktop, mapping);
    window->setStatusMenu(&menu);
    window->resize(1512, 982 + window->layout()->itemAt(0)->widget()->sizeHint().height());
    window->show();
    scheduler.runUntilIdle();
    QCoreApplication::processEvents();
    return *window;
  }
  void saveScreenshots(const std::string& name) {
    for (Appearance appearance : viewtest::kAppearances) {
      viewtest::setAppearance(appearance);
      viewtest::saveWindowScreenshot(*window, name, appearance);
    }
    viewtest::setAppearance(Appearance::light);
  }

  ManualScheduler scheduler;
  SimDesktop desktop{scheduler};
  ScreenMapping mapping = ScreenMapping::onPrimaryScreen(loadShippedWorld(desktop));
  QMenu menu{QStringLiteral("Tarnwick")};
  std::unique_ptr<DesktopWindow> window;
};

TEST_F(DesktopWindowShippedTest, ScreenshotOfTheShippedDesktop) {
  DesktopWindow& window = show();
  EXPECT_EQ(window.screenView()->scene().frontApplication, "Safari");
  saveScreenshots("desktop-window-shipped");
}

// The shipped world on the full-screen Space of its player: the menu bar and the dock hide as the
// system hides them, so a click where they would be reaches the player, and the pointer at the
// display's top edge brings the menu bar back with the program's status item.
TEST_F(DesktopWindowShippedTest, AFullScreenWindowInFrontHidesTheBarsUntilThePointerReachesThem) {
  constexpr std::int32_t kMusic = 860;
  desktop.showSpace(1, 3);
  desktop.setFrontApplication(kMusic);
  DesktopScreenView& view = *show().screenView();
  ASSERT_TRUE(view.scene().fullScreenInFront);
  EXPECT_FALSE(view.statusItem()->isVisible());
  saveScreenshots("desktop-window-fullscreen");

  const Point onDock{756, 950};
  QTest::mouseClick(&view, Qt::LeftButton, {}, view.localPoint(onDock).toPoint());
  scheduler.runUntilIdle();
  EXPECT_EQ(desktop.frontApplication(), kMusic);
  ASSERT_EQ(desktop.eventTaps().received(kMusic).clicks.size(), 1u);
  EXPECT_EQ(desktop.eventTaps().received(kMusic).clicks[0].location, onDock);

  QTest::mouseMove(&view, view.localPoint({756, 0.2}).toPoint());
  QCoreApplication::processEvents();
  EXPECT_TRUE(view.scene().bars.menuBar);
  EXPECT_TRUE(view.statusItem()->isVisible());
  viewtest::saveWindowScreenshot(*window, "desktop-window-fullscreen-menubar", Appearance::light);

  // The status item's menu keeps the menu bar while it is open, wherever the pointer goes.
  QTest::mouseClick(view.statusItem(), Qt::LeftButton);
  ASSERT_TRUE(menu.isVisible());
  QTest::mouseMove(&view, view.localPoint({756, 400}).toPoint());
  QCoreApplication::processEvents();
  EXPECT_TRUE(view.scene().bars.menuBar);
  EXPECT_TRUE(view.statusItem()->isVisible());
  menu.hide();
  QCoreApplication::processEvents();

  QTest::mouseMove(&view, view.localPoint({756, 420}).toPoint());
  QCoreApplication::processEvents();
  EXPECT_FALSE(view.scene().bars.menuBar);
  EXPECT_FALSE(view.statusItem()->isVisible());
}

// Music leaves full screen as the switcher's action asks it to: it comes back to the desktop the
// display showed before its Space, below the menu bar; the bars show again and take their clicks,
// and its full-screen Space goes. Windows that name no Space are never counted on a full-screen
// Space, before or after.
TEST_F(DesktopWindowShippedTest, LeavingFullScreenReturnsTheWindowToTheDesktopItCameFrom) {
  constexpr std::int32_t kMusic = 860;
  constexpr std::uint32_t kMusicWindow = 91, kShoppingList = 64;
  desktop.showSpace(1, 3);
  desktop.setFrontApplication(kMusic);
  DesktopScreenView& view = *show().screenView();
  ASSERT_TRUE(view.scene().fullScreenInFront);
  auto spaces = WindowSpaces::make(desktop.platform().windowServer);
  ASSERT_TRUE(spaces);
  EXPECT_EQ(spaces->numbers(kShoppingList), std::vector<int>{1}) << "at the desktop it left";

  SimAccessibility& ax = desktop.accessibility();
  ASSERT_EQ(
      ax.setAttributeValue(ax.windowElement(kMusic, kMusicWindow), "AXFullScreen", AXValue(false)),
      AXError::success);
  scheduler.advance(std::chrono::seconds(1));
  QCoreApplication::processEvents();

  const SimDisplay display = desktop.displays().front();
  EXPECT_EQ(display.spaces.size(), 2u) << "Space 3 went";
  EXPECT_EQ(SimSpaces::shownSpace(display), 1u);
  const SimWindow music = desktop.application(kMusic)->windows.front();
  EXPECT_FALSE(music.fullScreen);
  EXPECT_EQ(music.spaces, std::vector<std::uint64_t>{1});
  EXPECT_EQ(music.frame, (Rect{{0, 33}, {1512, 879}})) << "the display's usable area";
  const DesktopScene& scene = view.scene();
  EXPECT_FALSE(scene.fullScreenInFront);
  EXPECT_EQ(scene.bars, (SystemBars{.menuBar = true, .dock = true}));
  EXPECT_TRUE(view.statusItem()->isVisible());
  EXPECT_EQ(scene.frontApplication, "Music");
  const auto dock = dockLayout(scene);
  ASSERT_TRUE(dock);
  QTest::mouseClick(&view, Qt::LeftButton, {},
                    view.localPoint({dock->plate.minX() + 2, dock->plate.midY()}).toPoint());
  scheduler.runUntilIdle();
  EXPECT_TRUE(desktop.eventTaps().received(kMusic).clicks.empty()) << "the dock took it";

  spaces = WindowSpaces::make(desktop.platform().windowServer);
  ASSERT_TRUE(spaces);
  EXPECT_EQ(spaces->numbers(kShoppingList), std::vector<int>{1});
  EXPECT_EQ(spaces->numbers(kMusicWindow), std::vector<int>{1});
  saveScreenshots("desktop-window-left-fullscreen");
}

// "Show app in Finder" in the set-up guide asks the workspace to reveal the program's bundle: on
// the shipped world the file browser comes forward with its Applications window, the program
// selected in it.
TEST_F(DesktopWindowShippedTest, RevealingTheProgramShowsItSelectedInTheFileBrowser) {
  DesktopWindow& window = show();
  const Platform platform = desktop.platform();
  platform.workspace.activateFileViewerSelecting({platform.process.bundleLocation()});
  scheduler.runUntilIdle();
  QCoreApplication::processEvents();
  const DesktopScene& scene = window.screenView()->scene();
  EXPECT_EQ(scene.frontApplication, "Finder");
  ASSERT_FALSE(scene.windows.empty());
  const SceneWindow& revealed = scene.windows.back();
  EXPECT_EQ(revealed.title, "Applications");
  EXPECT_TRUE(revealed.key);
  EXPECT_EQ(revealed.selection, std::vector<std::string>{"Tarnwick.app"});
  saveScreenshots("desktop-window-revealed");
}

}  // namespace
}  // namespace tarnwick
