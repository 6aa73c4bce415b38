#pragma once

#include <QIcon>
#include <QObject>
#include <functional>
#include <optional>

#include "platform/runtime/HandlerList.h"
#include "platform/runtime/Subscription.h"
#include "views/app/MenuBarMenuModel.h"
#include "views/kit/Theme.h"

class QAction;
class QLabel;
class QMenu;
class QSystemTrayIcon;

namespace tarnwick {

class AppModel;

// The program's menu in the menu bar: a title and an icon that follow the paused switch, the
// engine's status, and the commands "Clipboard history…", pause or resume, "Open Tarnwick" and
// "Quit Tarnwick". It is one QMenu that any host shows: the system tray where the desktop offers
// one (showInSystemTray), and the status item of the desktop window's menu bar, which adds
// menu() and follows onFaceChanged for the title and icon. The face is set again only when what
// it shows changes: a fresh icon makes every host draw it again (the desktop window repaints what
// lies under its status item), and most changes of the model (a slider's step) leave it as it was.
class MenuBarMenu : public QObject {
 public:
  struct Commands {
    std::function<void()> openWorkspace;  // "Open Tarnwick"
    std::function<void()> quit;           // "Quit Tarnwick"
  };

  MenuBarMenu(AppModel& model, Commands commands, QObject* parent = nullptr);
  ~MenuBarMenu() override;

  QMenu* menu() const { return menu_; }
  QString title() const;
  QIcon icon() const;
  // Runs `handler` after the title or the icon changed, while the subscription lasts.
  Subscription onFaceChanged(std::function<void()> handler) { return faceChanged_.add(std::move(handler)); }

  // Shows the menu in the system tray when the desktop has one; answers whether it does.
  bool showInSystemTray();
  QSystemTrayIcon* trayIcon() const { return tray_; }

  QAction* statusItem() const { return status_; }
  QAction* clipboardItem() const { return clipboard_; }
  QAction* pauseItem() const { return pause_; }
  QAction* openItem() const { return open_; }
  QAction* quitItem() const { return quit_; }

 private:
  void refresh();

  AppModel& model_;
  QMenu* menu_;
  QAction* status_;
  QLabel* statusLabel_ = nullptr;
  QAction* clipboard_;
  QAction* pause_;
  QAction* open_;
  QAction* quit_;
  QSystemTrayIcon* tray_ = nullptr;
  // What the menu shows now, and in which appearance its icon was drawn.
  std::optional<MenuBarMenuFace> shownFace_;
  Appearance shownAppearance_ = Appearance::light;
  HandlerList<> faceChanged_;
  Subscription modelChanges_;
};

}  // namespace tarnwick
