#pragma once

#include <cstdint>
#include <vector>

#include "platform/Geometry.h"

namespace tarnwick {

// One screen as the application framework lists it. Both rectangles are in the framework's
// bottom-left global coordinates (y grows upward); `visibleFrame` leaves out the menu bar and
// the Dock.
struct Screen {
  std::uint32_t displayID = 0;
  Rect frame;
  Rect visibleFrame;
  double scale = 1;
};

// The screen list. Read on the main thread only.
class Screens {
 public:
  virtual ~Screens() = default;
  // In the system's order; the first screen is the one whose top-left corner is the origin of the
  // global top-left coordinate space.
  virtual std::vector<Screen> screens() = 0;
};

}  // namespace tarnwick
