#pragma once

#include <optional>

namespace tarnwick {

// Whether a compositing manager runs on the X11 display the program shows on: without one, the
// transparent pixels of a translucent window show black. None when the program does not show on
// X11 (the other platforms always compose, or draw off screen) or the display cannot tell.
std::optional<bool> x11CompositingManager();

}  // namespace tarnwick
