#pragma once

#include <QWidget>
#include <atomic>
#include <memory>

#include "desktop/KeyboardRoster.h"
#include "platform/runtime/Lifetime.h"
#include "platform/runtime/Subscription.h"
#include "platform/sim/SimTypes.h"

class QAbstractButton;
class QComboBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;

namespace tarnwick {

// The permissions the window grants and revokes.
enum class DesktopPermission { accessibility, inputMonitoring, screenRecording };

class DesktopScreenView;
class ScreenMapping;
class SimDesktop;

// The stand-in for the Mac's screen on this machine: the simulated main display with its menu
// bar, windows and dock, which the person's keyboard and mouse drive while it has the focus, and
// a slim strip of controls: the keyboard typed on (and plugging it in or out) and the three
// permissions. It repaints when the world says it changed, once per turn of the event loop
// however many changes came. The program's panels follow it through the screen mapping.
// Main thread only; the world, the mapping and the scheduler outlive it.
class DesktopWindow final : public QWidget {
  Q_OBJECT

 public:
  DesktopWindow(SimDesktop& desktop, ScreenMapping& mapping, QWidget* parent = nullptr);
  ~DesktopWindow() override;

  // Shows the program's status item at the right of the menu bar, opening `menu` (the caller's;
  // its icon, else its title, is the item). Null removes it.
  void setStatusMenu(QMenu* menu);

  // Shows the program's application menu (the caller's; "Preferences…") in the window's own menu
  // bar, so that its commands are reached from this window too. Its shortcuts work while another
  // of the program's windows is active; in this window every key goes to the simulated keyboard.
  void setApplicationMenu(QMenu* menu);

  // Sized to show the display at its size, or smaller to fit the screen it is on.
  void fitToScreen();

  DesktopScreenView* screenView() const { return screen_; }
  QMenuBar* menuBar() const { return menuBar_; }
  QComboBox* keyboardChooser() const { return keyboardChooser_; }
  QPushButton* plugButton() const { return plugButton_; }
  QAbstractButton* permissionToggle(DesktopPermission permission) const;
  KeyboardRoster& keyboards() { return keyboards_; }

 Q_SIGNALS:
  // The person closed the window: without the Mac's screen the program has nothing to show on.
  void closed();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* makeControls();
  void worldChanged();
  void showControls();
  void togglePlug();
  void setPermission(DesktopPermission permission, bool granted);

  SimDesktop& desktop_;
  KeyboardRoster keyboards_;
  DesktopScreenView* screen_ = nullptr;
  QMenuBar* menuBar_ = nullptr;
  QComboBox* keyboardChooser_ = nullptr;
  QPushButton* plugButton_ = nullptr;
  QPushButton* accessibility_ = nullptr;
  QPushButton* inputMonitoring_ = nullptr;
  QPushButton* screenRecording_ = nullptr;
  QLabel* typingStatus_ = nullptr;
  bool followsWindow_ = false;
  // Set while a repaint is posted: changes made meanwhile ride along with it.
  std::shared_ptr<std::atomic<bool>> repaintPosted_ = std::make_shared<std::atomic<bool>>(false);
  Subscription worldChanges_;
  Lifetime lifetime_;
};

}  // namespace tarnwick
