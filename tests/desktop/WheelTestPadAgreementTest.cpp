// The mouse page's wheel test pad against a simulated application: the same wheel event of this
// machine, over the pad and over a window of the desktop, reads the same in every mode of the
// Mouse page and of the system's natural scrolling.

#include <gtest/gtest.h>

#include <QApplication>
#include <QWheelEvent>
#include <array>
#include <memory>
#include <random>

#include "../views/ViewTestSupport.h"
#include "desktop/DesktopScreenView.h"
#include "desktop/DesktopWindow.h"
#include "platform/qt/ScreenMapping.h"
#include "platform/runtime/ManualScheduler.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimEventTaps.h"
#include "platform/sim/SimScenario.h"
#include "services/input/InputEngine.h"
#include "support/Sanitized.h"
#include "views/pages/WheelTestPad.h"
#include "views/pages/WheelTestPadModel.h"

namespace tarnwick {
namespace {

constexpr std::int32_t kWheelPadEditor = 10;

// One display and an editor in front with one window under the pointer; a mouse.
constexpr const char* kWheelPadWorld = R"({
  "displays": [{"id": 1, "frame": [0, 0, 1440, 900], "visibleFrame": [0, 25, 1440, 875]}],
  "applications": [
    {"pid": 10, "bundle": "com.example.editor", "name": "Editor",
     "windows": [{"number": 100, "title": "Notes", "frame": [120, 90, 640, 420]}]}
  ],
  "front": 10,
  "keyboards": [{"name": "USB Keyboard", "transport": "usb", "vendor": 1133}],
  "mice": [{"name": "USB Mouse", "transport": "usb"}],
  "pointer": [300, 300],
  "permissions": {"accessibility": true, "screenRecording": true, "inputMonitoring": false}
})";

// One wheel event of this machine: a mouse wheel's angle, or a trackpad's points and phase.
struct MachineWheel {
  QPoint angle;
  QPoint pixels{};
  Qt::ScrollPhase phase = Qt::NoScrollPhase;
};

class WheelTestPadAgreementTest : public ::testing::Test {
 protected:
  WheelTestPadAgreementTest() {
    viewtest::application();
    SimScenario::load(desktop, kWheelPadWorld);
    engine.start();
    window = std::make_unique<DesktopWindow>(desktop, mapping);
    window->resize(1440, 960);
    window->show();
    settle();
  }

  void settle() {
    scheduler.runUntilIdle();
    QCoreApplication::processEvents();
    scheduler.runUntilIdle();
  }
  void setMouse(const MouseOptions& mouse) {
    Configuration config;
    config.setMouse(mouse);
    engine.setConfig(config);
    settle();
  }
  static void send(QWidget& widget, QPointF at, const MachineWheel& wheel) {
    QWheelEvent event(at, widget.mapToGlobal(at), wheel.pixels, wheel.angle, Qt::NoButton,
                      Qt::NoModifier, wheel.phase, false);
    QApplication::sendEvent(&widget, &event);
  }
  // The same event over the pad and over the editor's window.
  void scrollBoth(const MachineWheel& wheel) {
    send(pad, QPointF(pad.rect().center()), wheel);
    DesktopScreenView& view = *window->screenView();
    send(view, view.localPoint({300, 300}), wheel);
    settle();
  }
  // The last scroll the editor received, read out as the pad reads its events.
  std::string applicationReadout() {
    const auto delivered = desktop.eventTaps().delivered(kWheelPadEditor);
    for (auto event = delivered.rbegin(); event != delivered.rend(); ++event) {
      if (event->type() == EventType::scrollWheel)
        return wheelReadout(receivedDeltas(*event));
    }
    return "";
  }

  ManualScheduler scheduler;
  SimDesktop desktop{scheduler};
  ScreenMapping mapping = ScreenMapping::onPrimaryScreen(Rect{{0, 0}, {1440, 900}});
  InputEngine engine{desktop.platform()};
  std::unique_ptr<DesktopWindow> window;
  WheelTestPad pad{[this](const DeviceScroll& scroll, std::uint64_t flags) {
    return engine.ownWindowScroll(scroll, flags);
  }};
};

TEST_F(WheelTestPadAgreementTest, ThePadReadsWhatTheApplicationReceivesInEveryMode) {
  struct Mode {
    const char* what;
    bool mouseOn;
    bool natural;
    const char* notchDown;  // one notch turned towards the person
  };
  const Mode modes[] = {
      {"Mouse off, natural scrolling", false, true, "Y +1.0   X +0.0 lines"},
      {"Mouse off, classic scrolling", false, false, "Y -1.0   X +0.0 lines"},
      {"Mouse on (the Windows direction, 3 lines), natural scrolling", true, true,
       "Y -3.0   X +0.0 lines"},
      {"Mouse on, classic scrolling", true, false, "Y -3.0   X +0.0 lines"},
  };
  const MachineWheel gestures[] = {
      {.angle = {0, -120}},
      {.angle = {0, 240}},
      {.angle = {120, 0}},
      {.angle = {0, 24}, .pixels = {0, 3}, .phase = Qt::ScrollUpdate},
      {.angle = {}, .pixels = {}, .phase = Qt::ScrollEnd},
  };
  for (const Mode& mode : modes) {
    MouseOptions mouse;
    mouse.enabled = mode.mouseOn;
    setMouse(mouse);
    desktop.setNaturalScrolling(mode.natural);
    scrollBoth(gestures[0]);
    EXPECT_EQ(pad.readout().toStdString(), mode.notchDown) << mode.what;
    EXPECT_EQ(applicationReadout(), mode.notchDown) << mode.what;
    for (const MachineWheel& gesture : gestures) {
      scrollBoth(gesture);
      EXPECT_EQ(pad.readout().toStdString(), applicationReadout())
          << mode.what << ", angle " << gesture.angle.x() << "," << gesture.angle.y()
          << ", phase " << gesture.phase;
    }
  }
}

// The rule over many turns of the settings and the wheel: whatever the Mouse page and the system
// say, the pad shows the event the application received last.
TEST_F(WheelTestPadAgreementTest, ThePadAgreesWithTheApplicationOverRandomSettingsAndScrolls) {
  std::mt19937 random(6111);
  const auto pick = [&random](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  const WheelDirection directions[] = {WheelDirection::system, WheelDirection::classic,
                                       WheelDirection::natural};
  const int steps = test_support::kSanitized ? 60 : 400;
  for (int step = 0; step < steps; ++step) {
    if (pick(0, 3) == 0) {
      MouseOptions mouse;
      mouse.enabled = pick(0, 2) != 0;
      mouse.vertical = directions[pick(0, 2)];
      mouse.horizontal = directions[pick(0, 2)];
      mouse.fixedSteps = pick(0, 1) == 1;
      mouse.lines = pick(1, 12);
      setMouse(mouse);
      desktop.setNaturalScrolling(pick(0, 1) == 1);
    }
    MachineWheel wheel;
    switch (pick(0, 3)) {
      case 0: wheel.angle = {0, 120 * pick(-3, 3)}; break;
      case 1: wheel.angle = {120 * pick(-2, 2), 120 * pick(-2, 2)}; break;
      case 2: wheel.angle = {0, 60 * pick(-3, 3)}; break;  // a fine wheel's half notches
      default:
        wheel.pixels = {pick(-20, 20), pick(-40, 40)};
        wheel.angle = wheel.pixels * 8;
        wheel.phase = std::array{Qt::ScrollBegin, Qt::ScrollUpdate, Qt::ScrollEnd,
                                 Qt::ScrollMomentum}[static_cast<std::size_t>(pick(0, 3))];
        break;
    }
    scrollBoth(wheel);
    ASSERT_EQ(pad.readout().toStdString(), applicationReadout()) << "step " << step;
  }
}

}  // namespace
}  // namespace tarnwick
