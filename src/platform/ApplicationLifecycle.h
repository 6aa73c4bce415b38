#pragma once

#include <functional>

namespace tarnwick {

// The running program as the system sees it: asking it to quit, and hearing that it will.
class ApplicationLifecycle {
 public:
  virtual ~ApplicationLifecycle() = default;

  // Asks the program to quit; the will-terminate handlers run before it does.
  virtual void terminate() = 0;
  virtual void onWillTerminate(std::function<void()> handler) = 0;
};

}  // namespace tarnwick
