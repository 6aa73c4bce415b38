#include "views/app/TarnwickScenes.h"

#include <QApplication>
#include <QTimer>

#include "app/AppModel.h"
#include "platform/ApplicationLifecycle.h"
#include "views/app/WorkspaceLink.h"

namespace tarnwick {

namespace {

// A window that can be the main one: a plain window, not a panel, dialog, tool or menu.
bool canBecomeMain(const QWidget& window) { return window.windowType() == Qt::Window; }

}  // namespace

TarnwickScenes::TarnwickScenes(AppModel& model, ApplicationLifecycle& lifecycle, QObject* parent)
    : QObject(parent),
      model_(model),
      menu_(std::make_unique<MenuBarMenu>(
          model, MenuBarMenu::Commands{.openWorkspace = [this] { openWorkspace(false); },
                                       .quit = [&lifecycle] { lifecycle.terminate(); }})) {
  // Closing the last window leaves the program and its menu running.
  QApplication::setQuitOnLastWindowClosed(false);
}

TarnwickScenes::~TarnwickScenes() { delete settingsWindow(); }

SettingsWindow* TarnwickScenes::settingsWindow() const {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (auto* settings = dynamic_cast<SettingsWindow*>(window)) return settings;
  }
  return nullptr;
}

SettingsWindow* TarnwickScenes::openWindow() {
  auto* window = new SettingsWindow(model_, [this] { openWorkspace(true); });
  window->show();
  return window;
}

void TarnwickScenes::didFinishLaunching() {
  openWindow();
  QTimer::singleShot(0, this, [] {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (window->isVisible() && canBecomeMain(*window)) {
        window->raise();
        window->activateWindow();
        return;
      }
    }
  });
}

void TarnwickScenes::openWorkspace(bool preferences) {
  WorkspaceLink{model_, [this] { return openWindow(); }, preferences}.activate();
}

}  // namespace tarnwick
