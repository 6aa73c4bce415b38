/*
 * Picks a masked or a translucent panel from two given facts.
 */
#include "views/kit/PanelSurfaceModel.h"

namespace tarnwick {

PanelSurface panelSurface(std::string_view platform, std::optional<bool> compositingManager) {
  // An empty optional also differs from true, so an unknown manager gives a mask.
  if (platform == "xcb" && compositingManager != true)
    return {.translucent = false, .masked = true};
  return {.translucent = true, .masked = false};
}

}  // namespace tarnwick
