#pragma once

#include <optional>
#include <string_view>

namespace tarnwick {

// How a panel (the switcher's, the clipboard picker) gets its rounded corners on the screen it
// shows on.
struct PanelSurface {
  // The window is transparent around the panel's rounded plate, which may be translucent itself.
  bool translucent = true;
  // The window is cut to the plate's rounded shape and the plate drawn opaque: without a
  // compositing manager, transparent pixels would show black.
  bool masked = false;
  friend bool operator==(const PanelSurface&, const PanelSurface&) = default;
};

// The surface for Qt's platform `platform` ("xcb", "wayland", "offscreen", ...), given whether a
// compositing manager runs (none when the platform does not say). Only X11 shows windows without
// one; a display that cannot tell is taken to have none, as black corners are worse than square
// cut ones.
PanelSurface panelSurface(std::string_view platform, std::optional<bool> compositingManager);

}  // namespace tarnwick
