#pragma once

#include "platform/Screens.h"
#include "platform/sim/SimScene.h"
#include "platform/sim/SimWorldCore.h"

namespace tarnwick {

// The screen list of the simulated desktop: its displays, in the order they were added.
class SimScreens final : public Screens {
 public:
  SimScreens(SimWorldCore& world, const SimScene& scene) : world_(world), scene_(scene) {}
  std::vector<Screen> screens() override;

  // How many reads were made off the main thread, where the screen list must not be read.
  int readsOffMainThread() const;

 private:
  SimWorldCore& world_;
  const SimScene& scene_;
  int offMain_ = 0;  // guarded by the world's lock
};

}  // namespace tarnwick
