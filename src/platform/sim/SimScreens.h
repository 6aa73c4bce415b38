#pragma once

#include <atomic>

#include "platform/Screens.h"

namespace tarnwick {

class SimDesktop;

// The screen list of the simulated desktop: its displays, in the order they were added.
class SimScreens final : public Screens {
 public:
  explicit SimScreens(SimDesktop& desktop) : desktop_(desktop) {}
  std::vector<Screen> screens() override;

  // How many reads were made off the main thread, where the screen list must not be read.
  int readsOffMainThread() const { return offMain_.load(); }

 private:
  SimDesktop& desktop_;
  std::atomic<int> offMain_{0};
};

}  // namespace tarnwick
