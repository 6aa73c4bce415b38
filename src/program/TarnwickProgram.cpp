#include "program/TarnwickProgram.h"

#include <QApplication>
#include <QClipboard>
#include <QTimer>
#include <filesystem>

#include "app/AppModel.h"
#include "app/TarnwickApp.h"
#include "desktop/DesktopWindow.h"
#include "desktop/QtSimWindowPainter.h"
#include "desktop/SimApplicationIcons.h"
#include "platform/sim/SimApplicationBundles.h"
#include "platform/sim/SimProcessInfo.h"
#include "platform/sim/SimScenario.h"
#include "platform/sim/SimScreenCapture.h"
#include "program/SingleInstance.h"
#include "views/app/ApplicationLook.h"
#include "views/app/TarnwickScenes.h"
#include "views/clipboard/QtClipboardPanels.h"
#include "views/kit/ApplicationIcons.h"
#include "views/switcher/QtSwitcherPanels.h"

namespace tarnwick {

namespace {

std::unique_ptr<SimDesktop> worldFrom(Scheduler& scheduler, const std::string& scenario) {
  auto desktop = std::make_unique<SimDesktop>(scheduler);
  SimScenario::loadFile(*desktop, scenario);
  // The simulated windows' pictures, as screenshots hand them out, drawn with Qt.
  desktop->screenCapture().setPainter(std::make_shared<QtSimWindowPainter>());
  return desktop;
}

// The simulated main display, the first of the world's screens.
Rect simulatedMainDisplay(SimDesktop& desktop) {
  const auto screens = desktop.platform().screens.screens();
  return screens.empty() ? Rect{{0, 0}, {1440, 900}} : screens.front().frame;
}

}  // namespace

TarnwickProgram::TarnwickProgram(const ProgramFiles& files)
    : desktop_(worldFrom(scheduler_, files.scenario)),
      defaults_(QtFileLocations::userDefaultsFile(kDomain), scheduler_),
      // This machine's clipboard, image reader and folders do the real job.
      pasteboard_(scheduler_, *QApplication::clipboard()),
      // The person answers the open panel, choosing among the world's installed applications.
      chooser_(desktop_->applicationBundles()),
      // Where the simulated main display shows on this machine's screen; the program's panels
      // are placed through it. The desktop window gives it its own area, its picture of the main
      // display.
      mapping_(ScreenMapping::onPrimaryScreen(simulatedMainDisplay(*desktop_))),
      icons_(std::make_unique<SimApplicationIcons>()) {
  desktop_->serveDefaultsFrom(defaults_);
  desktop_->serveLifecycleFrom(lifecycle_);
  desktop_->servePasteboardFrom(pasteboard_);
  desktop_->serveImagesFrom(images_);
  desktop_->serveFilesFrom(files_);
  desktop_->serveApplicationChooserFrom(chooser_);
  if (std::error_code unknown; std::filesystem::is_regular_file(files.privacyPolicy, unknown)) {
    desktop_->process().addResource("privacy", "html", files.privacyPolicy);
  }
  adoptApplicationLook();

  // One source of application icons for every view that shows applications.
  const ApplicationIcons icons = [source = icons_.get()](const RunningApplication& app) {
    return source->icon(app);
  };
  auto switcherPanels = std::make_shared<QtSwitcherPanels>(
      mapping_, scheduler_, icons,
      // The pointer over the switcher's panel is the world's pointer: hovering selects.
      [desktop = desktop_.get()](Point location) { desktop->input().moveTo(location); });
  // The switcher's window and fonts are made once the program runs, not at the first Option+Tab.
  QTimer::singleShot(0, QApplication::instance(), [this, weak = std::weak_ptr(switcherPanels)] {
    if (const auto panels = weak.lock())
      panels->prepare(desktop_->platform().workspace.runningApplications());
  });
  auto clipboardPanels = std::make_shared<QtClipboardPanels>(mapping_);
  AppPresenters presenters{
      .clipboardPanel = [clipboardPanels] { return clipboardPanels->make(); },
      .switcherPanels = std::move(switcherPanels),
  };
  app_ = std::make_unique<TarnwickApp>(desktop_->platform(), std::move(presenters));
  // The picker's window and fonts too are made once the program runs, not at the first Win+V.
  QTimer::singleShot(
      0, QApplication::instance(),
      [weak = std::weak_ptr(clipboardPanels), &history = app_->model().clipboardHistory()] {
        if (const auto panels = weak.lock()) panels->prepare(history);
      });
  scenes_ = std::make_unique<TarnwickScenes>(app_->model(), desktop_->platform().lifecycle, icons);
  scenes_->menuBarMenu().showInSystemTray();
  // The stand-in for the Mac's screen, which the person's keyboard and mouse drive.
  desktopWindow_ = std::make_unique<DesktopWindow>(*desktop_, mapping_);
  // Closing the stand-in for the screen quits, as nothing else can be reached without it.
  QObject::connect(desktopWindow_.get(), &DesktopWindow::closed, desktopWindow_.get(),
                   [app = app_.get()] { app->quit(); });
  // Its menu bar carries the program's menu as the status item, and its own menu bar the
  // application's menu, so "Preferences…" is reached from it and while the settings window is
  // minimized or closed.
  desktopWindow_->setStatusMenu(scenes_->menuBarMenu().menu());
  desktopWindow_->setApplicationMenu(scenes_->applicationMenu());
}

TarnwickProgram::~TarnwickProgram() { shutDown(); }

void TarnwickProgram::launch() {
  desktopWindow_->fitToScreen();
  desktopWindow_->show();
  // The desktop window is the rest of the Mac: coming back from it, as from System Settings
  // after changing a permission there, activates the program.
  lifecycle_.setOtherApplicationsWindow(desktopWindow_->windowHandle());
  // The program's own windows open over the screen that stands in for the Mac's: the settings
  // window, not the desktop window, is made active and brought to the front after launching.
  scenes_->didFinishLaunching();
}

void TarnwickProgram::comeForward() { scenes_->openWorkspace(false); }

void TarnwickProgram::answerStarts(SingleInstance& instance) {
  instance.onHandOver([this] { comeForward(); });
  if (!instance.holdsSettingsFile()) app_->model().noteOtherCopiesNotKeptOut();
}

void TarnwickProgram::shutDown() { scheduler_.shutdown(); }

}  // namespace tarnwick
