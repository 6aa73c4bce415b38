#pragma once

#include <atomic>

#include "platform/ApplicationLifecycle.h"
#include "platform/runtime/HandlerList.h"

namespace tarnwick {

// The program's lifecycle in the simulated world: terminating runs the will-terminate handlers
// once and records the request; the program is inactive until a test activates it.
class SimLifecycle final : public ApplicationLifecycle {
 public:
  void terminate() override;
  Subscription onWillTerminate(std::function<void()> handler) override;
  bool isActive() const override { return active_.load(); }
  Subscription onDidBecomeActive(std::function<void()> handler) override;

  bool terminationRequested() const { return terminationRequested_.load(); }
  // Becoming active runs the did-become-active handlers, on the calling thread.
  void setActive(bool active);

 private:
  std::atomic<bool> terminationRequested_{false};
  std::atomic<bool> active_{false};
  HandlerList<> willTerminate_;
  HandlerList<> didBecomeActive_;
};

}  // namespace tarnwick
