// The key window on the world the program starts on, driven as a person drives it: clicks on the
// desktop window's windows, title-bar buttons and dock, the input engine's snaps, and the
// switcher's real panel with its cards' buttons. Whatever they do, the window their keys go to
// is the front application's, and no other application's window is drawn over it.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLayout>
#include <QTest>
#include <random>
#include <sstream>

#include "../views/ViewTestSupport.h"
#include "desktop/DesktopScreenView.h"
#include "desktop/DesktopWindow.h"
#include "desktop/SimApplicationIcons.h"
#include "platform/qt/ScreenMapping.h"
#include "platform/runtime/ManualScheduler.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimScenario.h"
#include "services/input/InputEngine.h"
#include "support/FakeSwitcherPanels.h"
#include "support/Sanitized.h"
#include "views/switcher/EntryActionPill.h"
#include "views/switcher/QtSwitcherPanels.h"
#include "views/switcher/SwitcherOverlayView.h"
#include "views/switcher/SwitcherPanelWindow.h"
#include "views/switcher/WindowEntry.h"

namespace tarnwick {
namespace {

using std::chrono::milliseconds;

// The fault of what the display shows, or empty: the key window (lit, its application the front
// one) has another application's window drawn over part of it, so the person types into a
// window they cannot see whole.
std::string keyWindowFault(const DesktopScene& scene, std::optional<std::int32_t> front) {
  const auto key = std::find_if(scene.windows.begin(), scene.windows.end(),
                                [](const SceneWindow& w) { return w.key; });
  if (key == scene.windows.end()) return {};
  if (front != key->pid)
    return "the key window \"" + key->title + "\" is not the front application's";
  for (auto over = key + 1; over != scene.windows.end(); ++over) {
    if (over->pid != key->pid && !over->frame.intersection(key->frame).isEmpty()) {
      return over->application + "'s \"" + over->title + "\" covers the key window, " +
             key->application + "'s \"" + key->title + "\"";
    }
  }
  return {};
}

// The switcher's panels: the real ones with their cards and buttons, or a stand-in that holds
// the overlay it shows and answers at once, for thousands of steps.
enum class Panels { real, standIn };

// The shipped world in a desktop window of its display's size, with the input engine and the
// switcher, and a person's hands on them. The window does not paint: what it would draw is the
// scene its clicks hit, which the checks read.
class Desk {
 public:
  explicit Desk(Panels panels = Panels::real) {
    viewtest::application();
    SimScenario::loadFile(desktop, TARNWICK_RESOURCE_DIR "/scenarios/default.json");
    if (panels == Panels::real) {
      engine.switcher().setPanels(std::make_shared<QtSwitcherPanels>(
          mapping, scheduler, [this](const RunningApplication& app) { return icons.icon(app); }));
    } else {
      engine.switcher().setPanels(standIns);
    }
    engine.start();
    window = std::make_unique<DesktopWindow>(desktop, mapping);
    window->resize(1512, 982 + window->layout()->itemAt(0)->widget()->sizeHint().height());
    window->setUpdatesEnabled(false);
    window->show();
    settle();
  }
  ~Desk() {
    window.reset();
    engine.switcher().dismiss();
    settle();
  }
  Desk(const Desk&) = delete;
  Desk& operator=(const Desk&) = delete;

  // Runs what is due now on every executor, then what Qt posted.
  void settle() {
    scheduler.runUntilIdle();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    scheduler.runUntilIdle();
  }
  // Lets the world's and the program's delays run out: the snap's waits, the switcher's polls.
  void passTime(milliseconds time = milliseconds(2000)) {
    scheduler.advance(time);
    settle();
  }
  DesktopScene scene() { return readScene(desktop); }
  DesktopScreenView& view() const { return *window->screenView(); }

  void key(QEvent::Type type, int qtKey, Qt::KeyboardModifiers modifiers = {}) {
    QKeyEvent event(type, qtKey, modifiers);
    QApplication::sendEvent(&view(), &event);
    scheduler.runUntilIdle();
  }
  void click(Point at) {
    QTest::mouseClick(&view(), Qt::LeftButton, {}, view().localPoint(at).toPoint());
    settle();
  }
  // Win+arrow on the PC keyboard, Command+arrow on a Mac's: the engine's snap.
  void snap(int arrow) {
    key(QEvent::KeyPress, Qt::Key_Super_L, Qt::MetaModifier);
    key(QEvent::KeyPress, arrow, Qt::MetaModifier);
    key(QEvent::KeyRelease, arrow, Qt::MetaModifier);
    key(QEvent::KeyRelease, Qt::Key_Super_L);
    passTime();
  }

  // Option+Tab, Option held, and `tabs` more Tabs: the switcher's cards, none when it shows none.
  std::vector<WindowEntry*> openSwitcher(int tabs = 0) {
    key(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    for (int i = 0; i <= tabs; ++i) {
      key(QEvent::KeyPress, Qt::Key_Tab, Qt::AltModifier);
      key(QEvent::KeyRelease, Qt::Key_Tab, Qt::AltModifier);
    }
    passTime(milliseconds(100));
    auto* panel = dynamic_cast<SwitcherPanelWindow*>(engine.switcher().panel());
    if (!panel || !panel->isVisible() || !panel->content()) return {};
    return panel->content()->cards();
  }
  // The overlay the switcher's panel shows; none while it shows none.
  const SwitcherOverlay* overlay() {
    if (standIns->switcherPanel)
      return standIns->switcherPanel->isVisible() ? &standIns->switcherPanel->current() : nullptr;
    auto* panel = dynamic_cast<SwitcherPanelWindow*>(engine.switcher().panel());
    return panel && panel->isVisible() && panel->content() ? &panel->content()->overlay() : nullptr;
  }
  // Letting go of Option switches to the selected window; after Escape it only closes.
  void releaseOption(bool cancel = false) {
    if (cancel) {
      key(QEvent::KeyPress, Qt::Key_Escape, Qt::AltModifier);
      key(QEvent::KeyRelease, Qt::Key_Escape, Qt::AltModifier);
    }
    key(QEvent::KeyRelease, Qt::Key_Alt);
    passTime();
  }
  static WindowEntry* cardOf(const std::vector<WindowEntry*>& cards, const std::string& title) {
    for (WindowEntry* card : cards) {
      if (card->window().windowTitle == title) return card;
    }
    return nullptr;
  }
  // A click on a card chooses its window.
  void chooseCard(WindowEntry* card) {
    QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
    releaseOption();
  }
  // The card's minimize (or restore) button in the pill that hovering shows, then Escape.
  bool pressCardMinimize(WindowEntry* card) {
    const QPointF over = card->rect().center();
    QMouseEvent move(QEvent::MouseMove, over, card->mapToGlobal(over), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(card, &move);
    QAbstractButton* minimize = nullptr;
    if (EntryActionPill* pill = card->actionPill()) {
      for (QAbstractButton* button : pill->buttons()) {
        const QString name = button->accessibleName();
        if (name.startsWith(QStringLiteral("Minimize ")) ||
            name.startsWith(QStringLiteral("Restore ")))
          minimize = button;
      }
    }
    if (minimize) QTest::mouseClick(minimize, Qt::LeftButton, {}, minimize->rect().center());
    passTime();
    releaseOption(true);
    return minimize != nullptr;
  }

  // Where a window's title-bar button shows and takes a click; none when something covers it.
  std::optional<Point> buttonOf(const SceneWindow& shown, WindowButton which) {
    const DesktopScene now = scene();
    const auto bar = titleBarFrame(now, shown);
    if (!bar || !buttonEnabled(shown, which)) return std::nullopt;
    for (const WindowButtonPlace& place : windowButtons(*bar)) {
      if (place.button != which) continue;
      const SceneHit hit = hitAt(now, place.centre);
      if (hit.kind == SceneHit::Kind::windowButton && hit.button == which &&
          hit.window->number == shown.number) {
        return place.centre;
      }
    }
    return std::nullopt;
  }
  std::optional<SceneWindow> shownWindow(const std::string& title) {
    for (const SceneWindow& shown : scene().windows) {
      if (shown.title == title) return shown;
    }
    return std::nullopt;
  }
  std::optional<SceneWindow> keyWindow() {
    for (const SceneWindow& shown : scene().windows) {
      if (shown.key) return shown;
    }
    return std::nullopt;
  }
  // The points of a window where a click reaches it (not its buttons), on a grid.
  std::vector<Point> visiblePoints(const SceneWindow& shown) {
    const DesktopScene now = scene();
    std::vector<Point> points;
    for (int i = 1; i < 12; ++i) {
      for (int j = 1; j < 12; ++j) {
        const Point at{shown.frame.minX() + shown.frame.size.width * i / 12,
                       shown.frame.minY() + shown.frame.size.height * j / 12};
        const SceneHit hit = hitAt(now, at);
        if (hit.kind == SceneHit::Kind::window && hit.window->number == shown.number)
          points.push_back(at);
      }
    }
    return points;
  }
  std::string frontName() {
    const auto front = desktop.frontApplication();
    const auto app = front ? desktop.application(*front) : std::nullopt;
    return app ? app->name : "no application";
  }
  std::string fault() { return keyWindowFault(scene(), desktop.frontApplication()); }

  ManualScheduler scheduler;
  SimDesktop desktop{scheduler};
  ScreenMapping mapping = ScreenMapping::onPrimaryScreen(Rect{{0, 0}, {1512, 982}});
  SimApplicationIcons icons;
  std::shared_ptr<test_support::FakeSwitcherPanels> standIns =
      std::make_shared<test_support::FakeSwitcherPanels>();
  InputEngine engine{desktop.platform()};
  std::unique_ptr<DesktopWindow> window;
};

// --- The routes the key window went behind another application's window by ---

enum class Route { yellowButton, redButton, snapDown, cardMinimize };

struct KeyRouteCase {
  const char* name;
  const char* chosen;   // chosen in the switcher first, its application then in front
  const char* clicked;  // then clicked where it shows; none: the chosen window stays key
  Route route;          // how the key window goes
  const char* key;      // the key window afterwards
  const char* front;    // and its application
};

class KeyWindowRouteTest : public ::testing::TestWithParam<KeyRouteCase> {};

TEST_P(KeyWindowRouteTest, TheNextKeyWindowComesForwardOverOtherApplicationsWindows) {
  const KeyRouteCase& c = GetParam();
  Desk desk;
  WindowEntry* chosen = Desk::cardOf(desk.openSwitcher(), c.chosen);
  ASSERT_NE(chosen, nullptr) << c.chosen;
  desk.chooseCard(chosen);
  ASSERT_EQ(desk.keyWindow().value_or(SceneWindow{}).title, c.chosen);

  std::string gone = c.chosen;
  if (c.clicked) {
    const auto clicked = desk.shownWindow(c.clicked);
    ASSERT_TRUE(clicked);
    const auto points = desk.visiblePoints(*clicked);
    ASSERT_FALSE(points.empty()) << c.clicked << " shows somewhere";
    desk.click(points.front());
    ASSERT_EQ(desk.keyWindow().value_or(SceneWindow{}).title, c.clicked);
    gone = c.clicked;
  }

  const SceneWindow leaving = *desk.shownWindow(gone);
  switch (c.route) {
    case Route::yellowButton:
    case Route::redButton: {
      const auto button = desk.buttonOf(
          leaving, c.route == Route::yellowButton ? WindowButton::minimize : WindowButton::close);
      ASSERT_TRUE(button);
      desk.click(*button);
      break;
    }
    case Route::snapDown: desk.snap(Qt::Key_Down); break;
    case Route::cardMinimize: {
      WindowEntry* card = Desk::cardOf(desk.openSwitcher(), gone);
      ASSERT_NE(card, nullptr);
      ASSERT_TRUE(desk.pressCardMinimize(card));
      break;
    }
  }
  ASSERT_FALSE(desk.shownWindow(gone)) << gone << " went";

  const auto key = desk.keyWindow();
  ASSERT_TRUE(key) << "a window is lit";
  EXPECT_EQ(key->title, c.key);
  EXPECT_EQ(desk.frontName(), c.front);
  EXPECT_EQ(desk.fault(), "");
  EXPECT_EQ(desk.scene().windows.back().title, c.key) << "in front of every window";
  // Typing lands in it, where the person sees it.
  desk.key(QEvent::KeyPress, Qt::Key_K);
  desk.key(QEvent::KeyRelease, Qt::Key_K);
  desk.settle();
  EXPECT_EQ(desk.desktop.eventTaps().received(key->pid).typed, "k");
  EXPECT_TRUE(desk.scene().windows.back().showsInput);
}

// The shipped world's windows the routes go through.
constexpr const char* kZsh = "~ — zsh — 80×24";  // Terminal's
constexpr const char* kLetter = "Letter.rtf";    // TextEdit's, on the second desktop
constexpr const char* kStartPage = "Start Page";
constexpr const char* kReleaseNotes = "Release notes";  // Safari's, behind Start Page

INSTANTIATE_TEST_SUITE_P(
    Routes, KeyWindowRouteTest,
    ::testing::Values(KeyRouteCase{"TerminalBetweenYellowButton", kZsh, kStartPage,
                                   Route::yellowButton, kReleaseNotes, "Safari"},
                      KeyRouteCase{"TerminalBetweenSnapDown", kZsh, kStartPage, Route::snapDown,
                                   kReleaseNotes, "Safari"},
                      KeyRouteCase{"TerminalBetweenCardMinimize", kZsh, kStartPage,
                                   Route::cardMinimize, kReleaseNotes, "Safari"},
                      KeyRouteCase{"TerminalBetweenRedButton", kZsh, kStartPage, Route::redButton,
                                   kReleaseNotes, "Safari"},
                      KeyRouteCase{"LetterBetweenYellowButton", kLetter, kStartPage,
                                   Route::yellowButton, kReleaseNotes, "Safari"},
                      KeyRouteCase{"LetterBetweenSnapDown", kLetter, kStartPage, Route::snapDown,
                                   kReleaseNotes, "Safari"},
                      KeyRouteCase{"LetterBetweenCardMinimize", kLetter, kStartPage,
                                   Route::cardMinimize, kReleaseNotes, "Safari"},
                      // The application's last window goes to the Dock: the application of the
                      // window in front of the rest becomes active, its window key.
                      KeyRouteCase{"LastWindowYellowButton", kZsh, nullptr, Route::yellowButton,
                                   kStartPage, "Safari"},
                      KeyRouteCase{"LastWindowSnapDown", kZsh, nullptr, Route::snapDown, kStartPage,
                                   "Safari"}),
    [](const ::testing::TestParamInfo<KeyRouteCase>& info) { return info.param.name; });

// --- Random sequences of what a person does ---

// One episode on a fresh world: random steps, each checked. The steps a person takes to move
// windows about, with their weights; a step that finds nothing to act on does nothing.
class Walk {
 public:
  explicit Walk(std::uint32_t seed) : random_(seed) {}

  // Takes one random step; what it did, for the failure message.
  std::string step() {
    // Clicks on windows most; closes least, so that an episode keeps windows to act on.
    static constexpr int kWeights[] = {30, 10, 4, 4, 8, 8, 10, 10, 6, 8};
    std::discrete_distribution<int> pick(std::begin(kWeights), std::end(kWeights));
    switch (pick(random_)) {
      case 0: return clickWindow();
      case 1: return pressKeyButton(WindowButton::minimize);
      case 2: return pressKeyButton(WindowButton::close);
      case 3: return minimizeAnyWindow();
      case 4: desk_.snap(Qt::Key_Down); return "Command+Down";
      case 5: {
        static constexpr int kArrows[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up};
        const int arrow = kArrows[below(3)];
        desk_.snap(arrow);
        return arrow == Qt::Key_Left    ? "Command+Left"
               : arrow == Qt::Key_Right ? "Command+Right"
                                        : "Command+Up";
      }
      case 6: return clickDockIcon();
      case 7: return switchWithTabs();
      case 8: return chooseMinimizedCard();
      default: return pressCardMinimize();
    }
  }
  std::string fault() { return desk_.fault(); }

 private:
  std::size_t below(std::size_t count) {
    return std::uniform_int_distribution<std::size_t>(0, count - 1)(random_);
  }
  template <typename T>
  const T& any(const std::vector<T>& items) {
    return items[below(items.size())];
  }

  std::string clickWindow() {
    const DesktopScene scene = desk_.scene();
    if (scene.windows.empty()) return "no window to click";
    const SceneWindow& chosen = any(scene.windows);
    const auto points = desk_.visiblePoints(chosen);
    if (points.empty()) return "\"" + chosen.title + "\" hidden";
    desk_.click(any(points));
    return "click \"" + chosen.title + "\"";
  }
  std::string pressKeyButton(WindowButton which) {
    const auto key = desk_.keyWindow();
    const auto button = key ? desk_.buttonOf(*key, which) : std::nullopt;
    if (!button) return "no key window's button";
    desk_.click(*button);
    return std::string(which == WindowButton::close ? "close" : "minimize") + " key \"" +
           key->title + "\"";
  }
  std::string minimizeAnyWindow() {
    const DesktopScene scene = desk_.scene();
    if (scene.windows.empty()) return "no window to minimize";
    const SceneWindow& chosen = any(scene.windows);
    const auto button = desk_.buttonOf(chosen, WindowButton::minimize);
    if (!button) return "\"" + chosen.title + "\"'s minimize button hidden";
    desk_.click(*button);
    return "minimize \"" + chosen.title + "\"";
  }
  std::string clickDockIcon() {
    const DesktopScene scene = desk_.scene();
    const auto dock = dockLayout(scene);
    if (!dock || !scene.bars.dock) return "no dock";
    const std::size_t icon = below(dock->icons.size());
    desk_.click({dock->icons[icon].midX(), dock->icons[icon].midY()});
    return "dock " + scene.dock[icon].name;
  }
  // Option+Tab and more Tabs, then Option let go: the selected window comes forward.
  std::string switchWithTabs() {
    desk_.openSwitcher(static_cast<int>(below(4)));
    std::string chosen = "switcher without cards";
    if (const SwitcherOverlay* overlay = desk_.overlay()) {
      const auto selected = static_cast<std::size_t>(overlay->selection);
      if (selected < overlay->items.size())
        chosen = "switch to \"" + overlay->items[selected].windowTitle + "\"";
    }
    desk_.releaseOption();
    return chosen;
  }
  // A card clicked in the switcher, of a window in the Dock: it comes back, in front.
  std::string chooseMinimizedCard() {
    desk_.openSwitcher();
    std::vector<SwitchWindow> minimized;
    if (const SwitcherOverlay* overlay = desk_.overlay()) {
      for (const SwitchWindow& item : overlay->items) {
        if (item.minimized) minimized.push_back(item);
      }
    }
    if (minimized.empty()) {
      desk_.releaseOption(true);
      return "no minimized card";
    }
    const SwitchWindow& chosen = any(minimized);
    // A copy: the call may replace the overlay that holds it.
    const auto choose = desk_.overlay()->choose;
    choose(chosen.id);
    desk_.releaseOption();
    return "choose minimized \"" + chosen.windowTitle + "\"";
  }
  // A card's minimize (or restore) button, then Escape.
  std::string pressCardMinimize() {
    desk_.openSwitcher();
    const SwitcherOverlay* overlay = desk_.overlay();
    if (!overlay || overlay->items.empty()) {
      desk_.releaseOption(true);
      return "no card";
    }
    const SwitchWindow item = any(overlay->items);
    const auto act = overlay->performAction;  // a copy, as above
    act(item.id, SwitchWindowAction::minimizeOrRestore);
    desk_.passTime();
    desk_.releaseOption(true);
    return std::string(item.minimized ? "card restore \"" : "card minimize \"") + item.windowTitle +
           "\"";
  }

  std::mt19937 random_;
  Desk desk_{Panels::standIn};
};

// After every step of random sequences over the shipped world, the window keys go to is the
// front application's and no other application's window covers it.
TEST(KeyWindowWalkTest, NoOtherApplicationsWindowCoversTheKeyWindowAfterAnyStep) {
  constexpr std::size_t kEpisodes = 60, kSteps = 80;
  for (std::size_t episode = 0; episode < kEpisodes; ++episode) {
    if (!test_support::sampled(episode, kEpisodes, 10)) continue;
    Walk walk(static_cast<std::uint32_t>(0x6b657900 + episode));
    std::ostringstream log;
    for (std::size_t step = 0; step < kSteps; ++step) {
      log << "\n  " << step << ": " << walk.step();
      const std::string fault = walk.fault();
      ASSERT_EQ(fault, "") << "episode " << episode << ", after:" << log.str();
    }
  }
}

}  // namespace
}  // namespace tarnwick
