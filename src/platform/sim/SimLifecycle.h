#pragma once

#include <atomic>

#include "platform/ApplicationLifecycle.h"
#include "platform/HandlerList.h"

namespace tarnwick {

// The program's lifecycle in the simulated world: terminating runs the will-terminate handlers
// once and records the request.
class SimLifecycle final : public ApplicationLifecycle {
 public:
  void terminate() override;
  Subscription onWillTerminate(std::function<void()> handler) override;

  bool terminationRequested() const { return terminationRequested_.load(); }

 private:
  std::atomic<bool> terminationRequested_{false};
  HandlerList<> handlers_;
};

}  // namespace tarnwick
