#pragma once

#include "platform/Screens.h"

namespace tarnwick {

class SimDesktop;

// The screen list of the simulated desktop: its displays, in the order they were added.
class SimScreens final : public Screens {
 public:
  explicit SimScreens(SimDesktop& desktop) : desktop_(desktop) {}
  std::vector<Screen> screens() override;

 private:
  SimDesktop& desktop_;
};

}  // namespace tarnwick
