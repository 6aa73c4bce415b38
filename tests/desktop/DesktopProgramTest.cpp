// The whole program on the desktop window, as `scripts/run` makes it: the application model with
// the views' real panels, driven through the window on virtual time.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "../views/ViewTestSupport.h"
#include "app/TarnwickApp.h"
#include "desktop/DesktopScreenView.h"
#include "desktop/DesktopWindow.h"
#include "desktop/QtSimWindowPainter.h"
#include "desktop/SimApplicationIcons.h"
#include "platform/EventFlags.h"
#include "platform/ManualScheduler.h"
#include "platform/qt/ScreenMapping.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimEventTaps.h"
#include "platform/sim/SimScenario.h"
#include "platform/sim/SimScreenCapture.h"
#include "support/TemporaryFolder.h"
#include "views/clipboard/ClipboardPickerPanel.h"
#include "views/clipboard/ClipboardPickerView.h"
#include "views/switcher/QtSwitcherPanels.h"

namespace tarnwick {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr std::int32_t kEditor = 10;

constexpr const char* kWorld = R"({
  "displays": [{"id": 1, "frame": [0, 0, 1440, 900], "visibleFrame": [0, 64, 1440, 811]}],
  "applications": [
    {"pid": 10, "bundle": "com.example.editor", "name": "Editor",
     "windows": [{"number": 100, "title": "Notes", "frame": [120, 90, 640, 420]}]},
    {"pid": 20, "bundle": "com.example.viewer", "name": "Viewer",
     "windows": [{"number": 200, "title": "Photo", "frame": [700, 260, 620, 440]}]}
  ],
  "front": 10,
  "keyboards": [{"name": "USB Keyboard", "transport": "usb", "vendor": 1133}],
  "permissions": {"accessibility": true}
})";

class DesktopProgramTest : public ::testing::Test {
 protected:
  DesktopProgramTest() {
    viewtest::application();
    SimScenario::load(desktop, kWorld);
    desktop.files().setApplicationSupportDirectory(folder.path() / "Application Support");
    desktop.screenCapture().setPainter(std::make_shared<QtSimWindowPainter>());
    app = std::make_unique<TarnwickApp>(
        desktop.platform(),
        AppPresenters{
            .clipboardPanel = [this] { return std::make_unique<ClipboardPickerPanel>(mapping); },
            .switcherPanels = std::make_shared<QtSwitcherPanels>(mapping, scheduler)});
    window = std::make_unique<DesktopWindow>(desktop, mapping);
    window->show();
    settle();
  }
  ~DesktopProgramTest() override {
    window.reset();
    app.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    scheduler.shutdown();
  }

  void settle() {
    scheduler.runUntilIdle();
    QCoreApplication::processEvents();
    scheduler.runUntilIdle();
  }
  void key(QEvent::Type type, int qtKey, Qt::KeyboardModifiers modifiers = {}) {
    QKeyEvent event(type, qtKey, modifiers);
    QApplication::sendEvent(window->screenView(), &event);
    settle();
  }
  // A chord typed on this machine's keyboard into the window.
  void chord(int modifierKey, Qt::KeyboardModifier modifier, int qtKey) {
    key(QEvent::KeyPress, modifierKey, modifier);
    key(QEvent::KeyPress, qtKey, modifier);
    key(QEvent::KeyRelease, qtKey, modifier);
    key(QEvent::KeyRelease, modifierKey);
  }
  std::pair<std::uint16_t, std::uint64_t> lastShortcut() {
    const auto shortcuts = desktop.eventTaps().received(kEditor).shortcuts();
    if (shortcuts.empty()) return {0, 0};
    return {shortcuts.back().key, shortcuts.back().modifiers};
  }
  ClipboardPickerPanel* picker() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* panel = dynamic_cast<ClipboardPickerPanel*>(widget); panel && panel->isVisible())
        return panel;
    }
    return nullptr;
  }

  test_support::TemporaryFolder folder{"desktop-program"};
  ManualScheduler scheduler;
  SimDesktop desktop{scheduler};
  ScreenMapping mapping = ScreenMapping::onPrimaryScreen(Rect{{0, 0}, {1440, 900}});
  std::unique_ptr<TarnwickApp> app;
  std::unique_ptr<DesktopWindow> window;
};

TEST_F(DesktopProgramTest, AccessibilityRevokedInTheWindowStopsTheEngineAndGrantedStartsIt) {
  chord(Qt::Key_Control, Qt::ControlModifier, Qt::Key_C);
  EXPECT_EQ(lastShortcut(), (std::pair<std::uint16_t, std::uint64_t>{8, EventFlag::command}));

  QTest::mouseClick(window->permissionToggle(DesktopPermission::accessibility), Qt::LeftButton);
  scheduler.advance(seconds(2));
  settle();
  EXPECT_EQ(app->model().status(), EngineStatus::permission);
  chord(Qt::Key_Control, Qt::ControlModifier, Qt::Key_C);
  EXPECT_EQ(lastShortcut(), (std::pair<std::uint16_t, std::uint64_t>{8, EventFlag::control}))
      << "without the engine Ctrl+C arrives as it is";

  QTest::mouseClick(window->permissionToggle(DesktopPermission::accessibility), Qt::LeftButton);
  scheduler.advance(seconds(2));
  settle();
  EXPECT_EQ(app->model().status(), EngineStatus::running);
  chord(Qt::Key_Control, Qt::ControlModifier, Qt::Key_C);
  EXPECT_EQ(lastShortcut(), (std::pair<std::uint16_t, std::uint64_t>{8, EventFlag::command}));
}

TEST_F(DesktopProgramTest, APasteFromTheClipboardPickerLandsInTheWindowThatWasInFront) {
  Configuration config = app->model().config();
  ClipboardOptions clipboard = config.clipboard();
  clipboard.enabled = true;
  config.setClipboard(clipboard);
  app->model().setConfig(config);
  settle();
  desktop.pasteboard().copyText("Dear Ada,", 20);
  scheduler.advance(milliseconds(500));
  settle();

  chord(Qt::Key_Meta, Qt::MetaModifier, Qt::Key_V);  // Win+V on the PC keyboard
  ClipboardPickerPanel* panel = picker();
  ASSERT_NE(panel, nullptr) << "the picker opens over the picture";
  EXPECT_TRUE(QRect(mapping.real()).contains(panel->geometry().center()));
  QTest::keyClick(&panel->view()->searchField(), Qt::Key_Return, Qt::AltModifier);  // paste
  settle();

  EXPECT_EQ(desktop.pasteboard().pastedText(kEditor), "Dear Ada,");
  const auto& lines = window->screenView()->scene().received.at(kEditor);
  EXPECT_NE(std::find(lines.begin(), lines.end(), ReceivedLine{"Pasted", "Dear Ada,"}),
            lines.end());
}

}  // namespace
}  // namespace tarnwick
