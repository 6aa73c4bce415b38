#pragma once

#include "platform/Screens.h"

namespace tarnwick {

class SimDesktop;

// The screen list of the simulated desktop: its displays, in the order they were added.
class SimScreens final : public Screens {
 public:
  explicit SimScreens(SimDesktop& desktop) : desktop_(desktop) {}
  std::vector<Screen> screens() override;

  // How many reads were made off the main thread, where the screen list must not be read.
  int readsOffMainThread() const;

 private:
  SimDesktop& desktop_;
  int offMain_ = 0;  // guarded by the world's lock
};

}  // namespace tarnwick
