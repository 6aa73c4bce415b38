#pragma once

#include <QMetaObject>

#include "platform/ApplicationLifecycle.h"
#include "platform/runtime/HandlerList.h"

namespace tarnwick {

// The program's lifecycle on Qt's application object: terminating runs the will-terminate
// handlers, then leaves the event loop. Quitting by other means (a signal) runs them too. The
// program is active while one of its windows has the keyboard.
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

 private:
  void runHandlers();
  HandlerList<> handlers_;
  HandlerList<> didBecomeActive_;
  bool terminated_ = false;
  QMetaObject::Connection aboutToQuit_;
  QMetaObject::Connection stateChanged_;
};

}  // namespace tarnwick
