#pragma once

// A simulated Mac with a few applications and the program's model on it, for the settings
// window's tests. Time is virtual: tasks the world posts run when the test says so.

#include <memory>

#include "app/AppModel.h"
#include "platform/runtime/ManualScheduler.h"
#include "platform/sim/SimDesktop.h"
#include "support/TemporaryFolder.h"

namespace tarnwick {

class SettingsWorld {
 public:
  // `scenario`: the world as a scenario's JSON; a few applications without windows or devices
  // when none is given.
  // `presenters`: the model's panels; drawing nothing by default.
  explicit SettingsWorld(SimPermissions permissions = {.accessibility = true, .screenRecording = true},
                         const char* scenario = nullptr, AppPresenters presenters = {});
  ~SettingsWorld();

  AppModel& model() { return *model_; }
  SimDesktop& desktop() { return desktop_; }
  // Runs what is due on every queue, as the event loop would between two events.
  void settle();
  // Lets `time` of virtual time pass, running what falls due, then settles.
  void advance(Duration time);
  // The program started again on the same world (after a test changed its stored settings).
  void restartModel();
  // Grants or withdraws permissions in the system, then lets the model read them.
  void setPermissions(SimPermissions permissions);

 private:
  test_support::TemporaryFolder folder_{"settings-world"};  // the clipboard history's database lives here
  ManualScheduler scheduler_;
  SimDesktop desktop_{scheduler_};
  std::unique_ptr<AppModel> model_;
};

}  // namespace tarnwick
