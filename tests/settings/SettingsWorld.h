#pragma once

// A simulated Mac with a few applications and the program's model on it, for the settings
// window's tests. Time is virtual: tasks the world posts run when the test says so.

#include <memory>

#include "app/AppModel.h"
#include "platform/ManualScheduler.h"
#include "platform/sim/SimDesktop.h"

namespace tarnwick {

class SettingsWorld {
 public:
  explicit SettingsWorld(SimPermissions permissions = {.accessibility = true, .screenRecording = true});
  ~SettingsWorld();

  AppModel& model() { return *model_; }
  SimDesktop& desktop() { return desktop_; }
  // Runs what is due on every queue, as the event loop would between two events.
  void settle();
  // Grants or withdraws permissions in the system, then lets the model read them.
  void setPermissions(SimPermissions permissions);

 private:
  ManualScheduler scheduler_;
  SimDesktop desktop_{scheduler_};
  std::unique_ptr<AppModel> model_;
};

}  // namespace tarnwick
