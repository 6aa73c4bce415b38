#pragma once

#include "app/AppModel.h"
#include "app/AppPresenters.h"
#include "platform/Platform.h"
#include "platform/runtime/Subscription.h"

namespace tarnwick {

// The program as a whole: made once by the entry point on the real platform, or by a test on a
// simulated one. It owns the one application model, which starts the engines when it is made,
// and ties the program to the platform's lifecycle.
class TarnwickApp {
 public:
  // `presenters` are the views' panels, handed to the model.
  explicit TarnwickApp(Platform platform, AppPresenters presenters = {});
  TarnwickApp(const TarnwickApp&) = delete;
  TarnwickApp& operator=(const TarnwickApp&) = delete;

  // Asks the platform to quit; shutdown work runs in the will-terminate handlers (the model gives
  // the pointer settings back in its own).
  void quit();
  bool hasShutDown() const { return shutDown_; }

  Platform& platform() { return platform_; }
  AppModel& model() { return model_; }

 private:
  void willTerminate();

  Platform platform_;
  AppModel model_;
  bool shutDown_ = false;
  Subscription willTerminate_;
};

}  // namespace tarnwick
