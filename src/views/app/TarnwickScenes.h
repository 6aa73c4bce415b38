#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <vector>

#include "views/app/MenuBarMenu.h"
#include "views/app/SettingsWindow.h"
#include "views/kit/ApplicationIcons.h"

class QAction;
class QMenu;

namespace tarnwick {

class AppModel;
class ApplicationLifecycle;

// The program's two scenes on the model: the settings window ("workspace") and the menu-bar
// menu. The program is a regular application that keeps running without windows: closing the
// settings window ends only the window, and "Open Tarnwick" or "Preferences…" bring it back.
class TarnwickScenes : public QObject {
 public:
  // `icons` is the program's one source of application icons, for every view that shows
  // applications.
  TarnwickScenes(AppModel& model, ApplicationLifecycle& lifecycle, ApplicationIcons icons,
                 QObject* parent = nullptr);
  ~TarnwickScenes() override;

  // What launching does once the program is up: the settings window opens, the program becomes
  // active, and right after the launch work the first of the program's windows that can be the
  // main one (front to back: the one it opened last) takes the keyboard and comes to the front,
  // whatever other windows this machine shows.
  void didFinishLaunching();

  // Brings the settings window forward, first selecting Preferences when asked: a minimized one
  // comes back, a closed one opens anew.
  void openWorkspace(bool preferences);

  // The settings window that is open, if any.
  SettingsWindow* settingsWindow() const;
  MenuBarMenu& menuBarMenu() { return *menu_; }

  // The application's menu of the main menu: "Preferences…" (Command+",", Control+"," here) and
  // "Quit Tarnwick" (Command+Q, Control+Q here). Its commands work from any of the program's
  // windows that carries them, the settings window always; a host shows the menu in its own menu
  // bar so that they also work while the settings window is minimized or closed.
  QMenu* applicationMenu() const { return applicationMenu_.get(); }
  QAction* preferencesAction() const { return preferences_; }

 private:
  SettingsWindow* openWindow();

  AppModel& model_;
  ApplicationIcons icons_;
  std::unique_ptr<MenuBarMenu> menu_;
  std::unique_ptr<QMenu> applicationMenu_;
  QAction* preferences_ = nullptr;  // owned by the application menu
  // The windows the program opened, front to back as it ordered them.
  std::vector<QPointer<QWidget>> windows_;
  // The settings window: the one handle by which every command finds it; empty once it is gone.
  QPointer<SettingsWindow> settings_;
};

}  // namespace tarnwick
