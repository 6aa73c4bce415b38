#pragma once

#include <string_view>

#include "app/EngineStatus.h"

namespace tarnwick {

// What the menu-bar menu shows for the model's state. Its commands are fixed: "Clipboard
// history…", the pause item, "Open Tarnwick" and "Quit Tarnwick".
struct MenuBarMenuFace {
  std::string_view title = "Tarnwick";
  std::string_view symbol{};    // the menu's icon
  std::string_view status{};    // the first line, not a command
  std::string_view pauseTitle{};  // the item that flips the paused switch
  friend bool operator==(const MenuBarMenuFace&, const MenuBarMenuFace&) = default;
};

MenuBarMenuFace menuBarMenuFace(bool paused, EngineStatus status);

}  // namespace tarnwick
