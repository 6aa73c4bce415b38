#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

#include "views/app/MenuBarMenu.h"
#include "views/app/SettingsWindow.h"

namespace tarnwick {

class AppModel;
class ApplicationLifecycle;

// The program's two scenes on the model: the settings window ("workspace") and the menu-bar
// menu. The program is a regular application that keeps running without windows: closing the
// settings window ends only the window, and "Open Tarnwick" or "Preferences…" bring it back.
class TarnwickScenes : public QObject {
 public:
  TarnwickScenes(AppModel& model, ApplicationLifecycle& lifecycle, QObject* parent = nullptr);
  ~TarnwickScenes() override;

  // What launching does once the program is up: the settings window opens, the program becomes
  // active, and right after the launch work its first window comes to the front.
  void didFinishLaunching();

  // Brings the settings window forward, first selecting Preferences when asked: a minimized one
  // comes back, a closed one opens anew.
  void openWorkspace(bool preferences);

  // The settings window that is open, if any.
  SettingsWindow* settingsWindow() const;
  MenuBarMenu& menuBarMenu() { return *menu_; }

 private:
  SettingsWindow* openWindow();

  AppModel& model_;
  std::unique_ptr<MenuBarMenu> menu_;
};

}  // namespace tarnwick
