/*
 * Keeps one atomic flag for termination and one for activity, and runs the matching handlers only
 * on the call that changed the flag.
 */
#include "platform/sim/SimLifecycle.h"

namespace tarnwick {

void SimLifecycle::terminate() {
  // Set before the handlers run, so a handler that calls terminate again returns at once.
  if (terminationRequested_.exchange(true)) return;
  willTerminate_.notify();
}

Subscription SimLifecycle::onWillTerminate(std::function<void()> handler) {
  return willTerminate_.add(std::move(handler));
}

Subscription SimLifecycle::onDidBecomeActive(std::function<void()> handler) {
  return didBecomeActive_.add(std::move(handler));
}

void SimLifecycle::setActive(bool active) {
  if (active_.exchange(active) == active || !active) return;
  didBecomeActive_.notify();
}

}  // namespace tarnwick
