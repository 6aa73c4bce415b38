#pragma once

#include "platform/Platform.h"
#include "platform/Subscription.h"

namespace tarnwick {

// The program as a whole: made once by the entry point on the real platform, or by a test on a
// simulated one. It owns the program's objects and ties them to the platform's lifecycle.
class TarnwickApp {
 public:
  explicit TarnwickApp(Platform platform);
  TarnwickApp(const TarnwickApp&) = delete;
  TarnwickApp& operator=(const TarnwickApp&) = delete;

  // Asks the platform to quit; shutdown work runs in the will-terminate handler.
  void quit();
  bool hasShutDown() const { return shutDown_; }

  Platform& platform() { return platform_; }

 private:
  void willTerminate();

  Platform platform_;
  bool shutDown_ = false;
  Subscription willTerminate_;
};

}  // namespace tarnwick
