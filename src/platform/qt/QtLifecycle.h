#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QWindow>

#include "platform/ApplicationLifecycle.h"
#include "platform/runtime/HandlerList.h"

namespace tarnwick {

// The program's lifecycle on Qt's application object: terminating runs the will-terminate
// handlers, then leaves the event loop. Quitting by other means (a signal) runs them too. The
// program is active while one of its windows has the keyboard, and becomes active when the
// keyboard comes to one of them from elsewhere.
class QtLifecycle final : public ApplicationLifecycle {
 public:
  QtLifecycle();
  ~QtLifecycle();
  QtLifecycle(const QtLifecycle&) = delete;
  QtLifecycle& operator=(const QtLifecycle&) = delete;
  void terminate() override;
  Subscription onWillTerminate(std::function<void()> handler) override;
  bool isActive() const override;
  Subscription onDidBecomeActive(std::function<void()> handler) override;

  // A window of this process that stands for other applications (the desktop window, the
  // Mac's screen with its applications and System Settings): while it has the keyboard the
  // program is not the active one, and coming back from it activates the program, as coming
  // back from another application does. The window may go first.
  void setOtherApplicationsWindow(QWindow* window);

 private:
  void runHandlers();
  // Tells the did-become-active handlers when the program has just become active.
  void followActivation();

  HandlerList<> handlers_;
  HandlerList<> didBecomeActive_;
  bool terminated_ = false;
  bool active_ = false;
  QPointer<QWindow> otherApplications_;
  QMetaObject::Connection aboutToQuit_;
  QMetaObject::Connection stateChanged_;
  QMetaObject::Connection focusChanged_;
};

}  // namespace tarnwick
