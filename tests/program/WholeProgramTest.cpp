// The whole program as the entry point builds it, on the real scheduler and Qt's event loop, with
// its settings and clipboard history in a home folder of its own: a person types through a remap,
// switches to another application's window and snaps it at once, copies and pastes there from
// the clipboard picker; then the program ends in the entry point's order.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>

#include "app/AppModel.h"
#include "app/TarnwickApp.h"
#include "desktop/DesktopScreenView.h"
#include "desktop/DesktopWindow.h"
#include "platform/EventFlags.h"
#include "platform/sim/SimEventTaps.h"
#include "platform/sim/SimPasteboard.h"
#include "program/SingleInstance.h"
#include "program/TarnwickProgram.h"
#include "services/clipboard/ClipboardHistory.h"
#include "services/input/InputEngine.h"
#include "services/switcher/SwitcherSession.h"
#include "services/switcher/WindowSwitcher.h"
#include "support/EventLoopWaits.h"
#include "support/ProgramApplication.h"
#include "support/TemporaryFolder.h"
#include "views/app/TarnwickScenes.h"
#include "views/clipboard/ClipboardPickerPanel.h"
#include "views/clipboard/ClipboardPickerView.h"

namespace tarnwick {
namespace {

using std::chrono::seconds;

// Safari is in front as the shipped desktop starts.
constexpr std::int32_t kSafari = 420;
// The main display's usable area in top-left coordinates: below a 33-point menu bar, above a
// 70-point Dock, 1512 points wide.
const Rect kLeftHalf{{0, 33}, {756, 879}};

struct Chord {
  std::uint16_t key = 0;
  std::uint64_t flags = 0;
  friend bool operator==(const Chord&, const Chord&) = default;
};

std::string describe(const std::optional<Rect>& rect) {
  if (!rect) return "nowhere";
  return std::to_string(rect->origin.x) + ", " + std::to_string(rect->origin.y) + " " +
         std::to_string(rect->size.width) + " by " + std::to_string(rect->size.height);
}

class WholeProgramTest : public ::testing::Test {
 protected:
  // The program's settings, folders and clipboard history go to a home of the test's own,
  // before Qt first reads where they are.
  static void SetUpTestSuite() { test_support::startProgramApplication("whole-program"); }

  WholeProgramTest() {
    program = std::make_unique<TarnwickProgram>(ProgramFiles{
        .scenario = TARNWICK_RESOURCE_DIR "/scenarios/default.json",
        .privacyPolicy = TARNWICK_RESOURCE_DIR "/privacy.html",
    });
    program->launch();
  }

  // The entry point's order once its event loop has ended: the queues, then the program and the
  // world it uses.
  ~WholeProgramTest() override {
    program->shutDown();
    program.reset();
  }

  SimDesktop& desktop() { return program->desktop(); }
  AppModel& model() { return program->app().model(); }
  QWidget* screen() { return program->desktopWindow().screenView(); }

  void key(QEvent::Type type, int qtKey, Qt::KeyboardModifiers modifiers = {}) {
    QKeyEvent event(type, qtKey, modifiers);
    QApplication::sendEvent(screen(), &event);
  }
  // A chord typed on this machine's keyboard into the stand-in for the screen.
  void chord(int modifierKey, Qt::KeyboardModifier modifier, int qtKey) {
    key(QEvent::KeyPress, modifierKey, modifier);
    key(QEvent::KeyPress, qtKey, modifier);
    key(QEvent::KeyRelease, qtKey, modifier);
    key(QEvent::KeyRelease, modifierKey);
  }

  Chord lastShortcut(std::int32_t pid) {
    const auto shortcuts = desktop().eventTaps().received(pid).shortcuts();
    if (shortcuts.empty()) return {};
    return {shortcuts.back().key, shortcuts.back().modifiers};
  }
  std::optional<Rect> frame(std::int32_t pid, const std::string& title) {
    const auto app = desktop().application(pid);
    if (!app) return std::nullopt;
    for (const SimWindow& window : app->windows) {
      if (window.title == title) return window.frame;
    }
    return std::nullopt;
  }
  // The window whose buttons the picture lights: the front application's frontmost.
  std::string keyWindowTitle() {
    for (const SceneWindow& window : program->desktopWindow().screenView()->scene().windows) {
      if (window.key) return window.title;
    }
    return {};
  }
  const SwitchWindow* switcherSelection() {
    const SwitcherSession* session = model().engine().switcher().session();
    return session && session->hasSelection() ? session->selected() : nullptr;
  }
  ClipboardPickerPanel* picker() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* panel = dynamic_cast<ClipboardPickerPanel*>(widget); panel && panel->isVisible())
        return panel;
    }
    return nullptr;
  }

  std::unique_ptr<TarnwickProgram> program;
};

TEST_F(WholeProgramTest, ARemapASwitchASnapAndAPasteOnTheRealEventLoop) {
  ASSERT_TRUE(spinUntil([&] { return model().status() == EngineStatus::running; }, seconds(5)))
      << "the engine never started";
  ASSERT_EQ(desktop().frontApplication(), kSafari);

  // Ctrl+C on the PC keyboard reaches Safari as Command+C.
  QTest::keyClicks(screen(), "hi");
  chord(Qt::Key_Control, Qt::ControlModifier, Qt::Key_C);
  EXPECT_TRUE(spinUntil(
      [&] {
        return lastShortcut(kSafari) == Chord{8, EventFlag::command};
      },
      seconds(5)))
      << "last shortcut: key " << lastShortcut(kSafari).key << ", flags "
      << lastShortcut(kSafari).flags;
  EXPECT_EQ(desktop().eventTaps().received(kSafari).typed, "hi");

  // Option+Tab (Alt+Tab here), held while Tab walks to the first window of another application;
  // letting go brings it and its application to the front.
  key(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
  key(QEvent::KeyPress, Qt::Key_Tab, Qt::AltModifier);
  key(QEvent::KeyRelease, Qt::Key_Tab, Qt::AltModifier);
  ASSERT_TRUE(spinUntil([&] { return switcherSelection() != nullptr; }, seconds(5)))
      << "the switcher never listed the windows";
  auto elsewhere = [](const SwitchWindow& window) {
    return window.app.pid != kSafari && !window.minimized && !window.hidden && !window.fullScreen;
  };
  for (int tabs = 0; tabs < 20 && !elsewhere(*switcherSelection()); ++tabs) {
    key(QEvent::KeyPress, Qt::Key_Tab, Qt::AltModifier);
    key(QEvent::KeyRelease, Qt::Key_Tab, Qt::AltModifier);
    QCoreApplication::processEvents();
  }
  ASSERT_TRUE(elsewhere(*switcherSelection())) << "no other application's window to switch to";
  const std::int32_t chosen = switcherSelection()->app.pid;
  const std::string title = switcherSelection()->windowTitle;
  key(QEvent::KeyRelease, Qt::Key_Alt);
  // Super+Left (Command+Left) the moment the system has the chosen application in front, which
  // may be before the program's notice of it has arrived: the window switched to takes the left
  // half of the display, and Safari's stays where it was.
  ASSERT_TRUE(spinUntil([&] { return desktop().frontApplication() == chosen; }, seconds(5)))
      << "front: " << desktop().frontApplication().value_or(0) << "; chosen: " << chosen;
  const std::optional<Rect> safariBefore = frame(kSafari, "Start Page");
  ASSERT_NE(frame(chosen, title), kLeftHalf);
  chord(Qt::Key_Meta, Qt::MetaModifier, Qt::Key_Left);
  EXPECT_TRUE(spinUntil([&] { return frame(chosen, title) == kLeftHalf; }, seconds(5)))
      << title << " is at " << describe(frame(chosen, title));
  EXPECT_EQ(frame(kSafari, "Start Page"), safariBefore)
      << "Start Page is at " << describe(frame(kSafari, "Start Page"));
  // The switcher is done once its session and its activation have ended.
  const WindowSwitcher& switcher = model().engine().switcher();
  EXPECT_TRUE(spinUntil(
      [&] {
        return desktop().frontApplication() == chosen && keyWindowTitle() == title &&
               !switcher.session() && !switcher.actionInFlight();
      },
      seconds(5)))
      << "front: " << desktop().frontApplication().value_or(0) << " " << keyWindowTitle()
      << "; chosen: " << chosen << " " << title;

  // A copy on this machine's clipboard reaches the history; the picker pastes it into the
  // application in front.
  Configuration config = model().config();
  ClipboardOptions clipboard = config.clipboard();
  clipboard.enabled = true;
  config.setClipboard(clipboard);
  model().setConfig(config);
  QApplication::clipboard()->setText(QStringLiteral("Dear Ada,"));
  ASSERT_TRUE(spinUntil(
      [&] {
        const auto& entries = model().clipboardHistory().entries();
        return !entries.empty() && entries.front().title == "Dear Ada,";
      },
      seconds(5)))
      << "the copy never reached the history";
  chord(Qt::Key_Meta, Qt::MetaModifier, Qt::Key_V);  // Win+V on the PC keyboard
  ASSERT_TRUE(spinUntil([&] { return picker() != nullptr; }, seconds(5)))
      << "the picker never opened";
  QTest::keyClick(&picker()->view()->searchField(), Qt::Key_Return, Qt::AltModifier);  // paste
  EXPECT_TRUE(spinUntil(
      [&] {
        return desktop().pasteboard().pastedText(chosen) == std::optional<std::string>("Dear Ada,");
      },
      seconds(5)))
      << "pasted into " << chosen << ": " << desktop().pasteboard().pastedText(chosen).value_or("");
}

// A later start on the same home finds the lock taken and hands over: the running program's
// settings window, closed meanwhile, comes forward, and the later start is told so.
TEST_F(WholeProgramTest, ALaterStartBringsTheRunningProgramsSettingsWindowForward) {
  test_support::TemporaryFolder folder{"single-instance"};
  const std::filesystem::path settings = folder.path() / "app.tarnwick.mac.ini";
  SingleInstance running(settings, folder.path());
  ASSERT_EQ(running.standing(), SingleInstance::Standing::first);
  program->answerStarts(running);
  EXPECT_FALSE(model().configurationMessage()) << "the settings file's lock keeps others out";
  ASSERT_TRUE(spinUntil([&] { return program->scenes().settingsWindow() != nullptr; }));
  program->scenes().settingsWindow()->close();
  ASSERT_TRUE(spinUntil([&] { return program->scenes().settingsWindow() == nullptr ||
                                     !program->scenes().settingsWindow()->isVisible(); }));

  SingleInstance later(settings, folder.path());
  EXPECT_EQ(later.standing(), SingleInstance::Standing::handOver);
  auto handedOver = std::async(std::launch::async, [&] { return later.handOver(seconds(10)); });
  ASSERT_TRUE(spinUntil([&] {
    return handedOver.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  }));
  EXPECT_TRUE(handedOver.get());
  ASSERT_NE(program->scenes().settingsWindow(), nullptr);
  EXPECT_TRUE(program->scenes().settingsWindow()->isVisible());
}

// Where no lock keeps another copy of the program off the settings file, the program still runs,
// and says so on screen.
TEST_F(WholeProgramTest, WhereOtherCopiesAreNotKeptOutTheProgramSaysSo) {
  struct Places {
    const char* name;
    bool runtimeFolder;
  };
  const Places cases[] = {{"the runtime folder's lock only", true}, {"no lock", false}};
  for (const Places& places : cases) {
    SCOPED_TRACE(places.name);
    test_support::TemporaryFolder folder{"single-instance"};
    // A file where the settings folder should be: no lock can be had beside the settings.
    std::ofstream(folder.path() / "config") << "a file";
    SingleInstance instance(folder.path() / "config" / "app.tarnwick.mac.ini",
                            places.runtimeFolder ? folder.path() : std::filesystem::path());
    ASSERT_FALSE(instance.holdsSettingsFile());
    ASSERT_NE(instance.standing(), SingleInstance::Standing::cannotTell);
    program->answerStarts(instance);
    EXPECT_EQ(model().configurationMessage(), AppModel::kOtherCopiesMessage);
    model().dismissConfigurationMessage();
  }
}

}  // namespace
}  // namespace tarnwick
