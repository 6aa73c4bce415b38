/*
 * Turns the paused switch and the engine status into the menu's symbol and texts.
 */
#include "views/app/MenuBarMenuModel.h"

namespace tarnwick {

MenuBarMenuFace menuBarMenuFace(bool paused, EngineStatus status) {
  return {.symbol = paused ? "pause.rectangle" : "keyboard",
          .status = rawValue(status),
          .pauseTitle = paused ? "Resume behaviors" : "Pause behaviors"};
}

}  // namespace tarnwick
