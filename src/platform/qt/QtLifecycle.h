#pragma once

#include <vector>

#include "platform/ApplicationLifecycle.h"

namespace tarnwick {

// The program's lifecycle on Qt's application object: terminating runs the will-terminate
// handlers, then leaves the event loop. Quitting by other means (a signal) runs them too.
class QtLifecycle final : public ApplicationLifecycle {
 public:
  QtLifecycle();
  void terminate() override;
  void onWillTerminate(std::function<void()> handler) override;

 private:
  void runHandlers();
  std::vector<std::function<void()>> handlers_;
  bool terminated_ = false;
};

}  // namespace tarnwick
