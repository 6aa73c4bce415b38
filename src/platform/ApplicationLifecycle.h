#pragma once

#include <functional>

#include "platform/runtime/Subscription.h"

namespace tarnwick {

// The running program as the system sees it: asking it to quit, and hearing that it will; whether
// it is the active application, and hearing that it became so.
class ApplicationLifecycle {
 public:
  virtual ~ApplicationLifecycle() = default;

  // Asks the program to quit; the will-terminate handlers run before it does.
  virtual void terminate() = 0;
  // Runs `handler` once, on the main thread, when the program is about to quit, while the
  // subscription lasts.
  virtual Subscription onWillTerminate(std::function<void()> handler) = 0;

  // Whether the program is the active application (one of its windows has the keyboard).
  virtual bool isActive() const = 0;
  // Runs `handler` on the main thread each time the program becomes active, while the
  // subscription lasts.
  virtual Subscription onDidBecomeActive(std::function<void()> handler) = 0;
};

}  // namespace tarnwick
