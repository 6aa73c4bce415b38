#include "views/app/TarnwickScenes.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <algorithm>

#include "app/AppModel.h"
#include "platform/ApplicationLifecycle.h"
#include "views/app/WorkspaceLink.h"

namespace tarnwick {

namespace {

// A window that can be the main one: a plain window, not a panel, dialog, tool or menu.
bool canBecomeMain(const QWidget& window) { return window.windowType() == Qt::Window; }

}  // namespace

TarnwickScenes::TarnwickScenes(AppModel& model, ApplicationLifecycle& lifecycle,
                               ApplicationIcons icons, QObject* parent)
    : QObject(parent),
      model_(model),
      icons_(std::move(icons)),
      menu_(std::make_unique<MenuBarMenu>(
          model, MenuBarMenu::Commands{.openWorkspace = [this] { openWorkspace(false); },
                                       .quit = [&lifecycle] { lifecycle.terminate(); }})),
      applicationMenu_(std::make_unique<QMenu>(QStringLiteral("Tarnwick"))) {
  // Closing the last window leaves the program and its menu running.
  QApplication::setQuitOnLastWindowClosed(false);
  // Qt's Control is the Command key where the platform has one. The command belongs to the
  // program, not to one window: it reaches Preferences from whichever window is active.
  preferences_ = applicationMenu_->addAction(QStringLiteral("Preferences…"));
  preferences_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
  preferences_->setShortcutContext(Qt::ApplicationShortcut);
  preferences_->setMenuRole(QAction::PreferencesRole);
  connect(preferences_, &QAction::triggered, this, [this] { openWorkspace(true); });
  applicationMenu_->addSeparator();
  // The same request as the menu-bar menu's "Quit Tarnwick": the will-terminate step gives the
  // pointer back and writes the settings before the program ends.
  QAction* quit = applicationMenu_->addAction(QStringLiteral("Quit Tarnwick"));
  quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  quit->setShortcutContext(Qt::ApplicationShortcut);
  quit->setMenuRole(QAction::QuitRole);
  connect(quit, &QAction::triggered, this, [&lifecycle] { lifecycle.terminate(); });
}

TarnwickScenes::~TarnwickScenes() { delete settingsWindow(); }

SettingsWindow* TarnwickScenes::settingsWindow() const { return settings_.data(); }

SettingsWindow* TarnwickScenes::openWindow() {
  auto* window = new SettingsWindow(model_, applicationMenu_.get(), icons_);
  settings_ = window;
  std::erase_if(windows_, [](const QPointer<QWidget>& known) { return known.isNull(); });
  windows_.insert(windows_.begin(), window);
  window->show();
  return window;
}

void TarnwickScenes::didFinishLaunching() {
  openWindow();
  // After the launch work, so that it wins over windows shown meanwhile (the desktop window).
  // Only the program's own windows count, in its order: the toolkit's list of top-level widgets
  // has none.
  QTimer::singleShot(0, this, [this] {
    for (const QPointer<QWidget>& window : windows_) {
      if (window && window->isVisible() && canBecomeMain(*window)) {
        window->raise();
        window->activateWindow();
        return;
      }
    }
  });
}

void TarnwickScenes::openWorkspace(bool preferences) {
  WorkspaceLink{model_, [this] { return settingsWindow(); }, [this] { return openWindow(); },
                preferences}
      .activate();
}

}  // namespace tarnwick
