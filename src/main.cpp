// The program's entry point: the Qt application, the platform (the simulated desktop plus the
// services Qt provides for real on this machine) and the program on top of them.

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

#include "app/AppModel.h"
#include "app/TarnwickApp.h"
#include "desktop/DesktopWindow.h"
#include "desktop/QtSimWindowPainter.h"
#include "desktop/SimApplicationIcons.h"
#include "platform/qt/QtApplicationChooser.h"
#include "platform/qt/QtFileLocations.h"
#include "platform/qt/QtImages.h"
#include "platform/qt/QtLifecycle.h"
#include "platform/qt/QtPasteboard.h"
#include "platform/qt/QtScheduler.h"
#include "platform/qt/QtUserDefaults.h"
#include "platform/qt/ScreenMapping.h"
#include "platform/sim/SimApplicationBundles.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimProcessInfo.h"
#include "platform/sim/SimScenario.h"
#include "platform/sim/SimScreenCapture.h"
#include "views/app/ApplicationLook.h"
#include "views/app/TarnwickScenes.h"
#include "views/clipboard/ClipboardPickerPanel.h"
#include "views/switcher/QtSwitcherPanels.h"

namespace {

int signalPipe[2] = {-1, -1};

void forwardSignal(int) {
  const char byte = 1;
  [[maybe_unused]] auto written = ::write(signalPipe[1], &byte, 1);
}

// SIGINT and SIGTERM quit through the event loop, so shutdown work runs as for any other quit.
void quitOnSignals(tarnwick::TarnwickApp& app, QObject* parent) {
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return;
  auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, parent);
  QObject::connect(notifier, &QSocketNotifier::activated, parent, [&app, notifier] {
    notifier->setEnabled(false);
    app.quit();
  });
  struct sigaction action {};
  action.sa_handler = forwardSignal;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
}

// The simulated main display, the first of the world's screens.
tarnwick::Rect simulatedMainDisplay(tarnwick::SimDesktop& desktop) {
  const auto screens = desktop.platform().screens.screens();
  return screens.empty() ? tarnwick::Rect{{0, 0}, {1440, 900}} : screens.front().frame;
}

// A file the program carries: beside the binary when installed, else in the source tree.
std::string resourcePath(const QString& name) {
  const QString beside = QCoreApplication::applicationDirPath() + "/" + name;
  if (QFile::exists(beside)) return beside.toStdString();
  return std::string(TARNWICK_RESOURCE_DIR) + "/" + name.toStdString();
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setOrganizationName("Tarnwick");
  QApplication::setApplicationName("Tarnwick");
  QApplication::setQuitOnLastWindowClosed(false);

  tarnwick::QtScheduler scheduler;
  tarnwick::SimDesktop desktop(scheduler);
  try {
    tarnwick::SimScenario::loadFile(desktop, resourcePath("scenarios/default.json"));
  } catch (const tarnwick::ScenarioError& error) {
    std::fprintf(stderr, "tarnwick: %s\n", error.what());
    return 1;
  }
  // The simulated windows' pictures, as screenshots hand them out, drawn with Qt.
  desktop.screenCapture().setPainter(std::make_shared<tarnwick::QtSimWindowPainter>());
  tarnwick::QtUserDefaults defaults("app.tarnwick.mac", scheduler);
  tarnwick::QtLifecycle lifecycle;
  // This machine's clipboard, image reader and folders do the real job.
  tarnwick::QtPasteboard pasteboard(scheduler, *QApplication::clipboard());
  tarnwick::QtImages images;
  tarnwick::QtFileLocations files;

  // The person answers the open panel, choosing among the world's installed applications.
  tarnwick::QtApplicationChooser chooser(desktop.applicationBundles());

  desktop.serveDefaultsFrom(defaults);
  desktop.serveLifecycleFrom(lifecycle);
  desktop.servePasteboardFrom(pasteboard);
  desktop.serveImagesFrom(images);
  desktop.serveFilesFrom(files);
  desktop.serveApplicationChooserFrom(chooser);
  desktop.process().addResource("privacy", "html", resourcePath("privacy.html"));
  tarnwick::adoptApplicationLook();

  // Where the simulated main display shows on this machine's screen; the program's panels are
  // placed through it. The desktop window stands in for the Mac's screen: it shows the world and
  // gives the mapping its own area, its picture of the main display.
  tarnwick::ScreenMapping mapping = tarnwick::ScreenMapping::onPrimaryScreen(
      simulatedMainDisplay(desktop));
  tarnwick::SimApplicationIcons icons;
  auto switcherPanels = std::make_shared<tarnwick::QtSwitcherPanels>(
      mapping, scheduler,
      [&icons](const tarnwick::RunningApplication& app) { return icons.icon(app); },
      // The pointer over the switcher's panel is the world's pointer: hovering selects.
      [&desktop](tarnwick::Point location) { desktop.input().moveTo(location); });
  // The switcher's window and fonts are made once the program runs, not at the first Option+Tab.
  QTimer::singleShot(0, &application, [weak = std::weak_ptr(switcherPanels)] {
    if (const auto panels = weak.lock()) panels->prepare();
  });
  tarnwick::AppPresenters presenters{
      .clipboardPanel =
          [&mapping] { return std::make_unique<tarnwick::ClipboardPickerPanel>(mapping); },
      .switcherPanels = std::move(switcherPanels),
  };

  int status = 0;
  {
    tarnwick::TarnwickApp app(desktop.platform(), std::move(presenters));
    tarnwick::TarnwickScenes scenes(app.model(), desktop.platform().lifecycle);
    scenes.menuBarMenu().showInSystemTray();
    quitOnSignals(app, &application);
    // The stand-in for the Mac's screen, which the person's keyboard and mouse drive.
    tarnwick::DesktopWindow desktopWindow(desktop, mapping);
    // Closing the stand-in for the screen quits, as nothing else can be reached without it.
    QObject::connect(&desktopWindow, &tarnwick::DesktopWindow::closed, &application,
                     [&app] { app.quit(); });
    // Its menu bar carries the program's menu as the status item, and its own menu bar the
    // application's menu, so "Preferences…" is reached from it and while the settings window is
    // minimized or closed.
    desktopWindow.setStatusMenu(scenes.menuBarMenu().menu());
    desktopWindow.setApplicationMenu(scenes.applicationMenu());
    desktopWindow.fitToScreen();
    desktopWindow.show();
    // The program's own windows open over the screen that stands in for the Mac's: the settings
    // window, not the desktop window, is made active and brought to the front after launching.
    scenes.didFinishLaunching();
    status = application.exec();
    // The event loop has ended: queued work stops before the program and the world it uses go.
    scheduler.shutdown();
  }
  return status;
}
