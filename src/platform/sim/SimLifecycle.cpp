#include "platform/sim/SimLifecycle.h"

namespace tarnwick {

void SimLifecycle::terminate() {
  if (terminationRequested_.exchange(true)) return;
  handlers_.notify();
}

Subscription SimLifecycle::onWillTerminate(std::function<void()> handler) {
  return handlers_.add(std::move(handler));
}

}  // namespace tarnwick
