#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/Geometry.h"
#include "platform/WindowServer.h"

namespace tarnwick {

// The window server's own record of one window. The switcher numbers the windows it finds
// through accessibility with it, finds windows accessibility does not report, tells whether a
// window is on screen, and notices windows changing between loads.
struct WindowSurface {
  std::uint32_t id = 0;  // the window-server number
  std::int32_t pid = 0;  // the owning process
  Rect rect{};           // top-left global coordinates, as accessibility positions are
  std::string title{};   // empty when the window has no name
  // Position in the snapshot's combined list, front to back; descriptions of extra windows
  // come after the whole list. Descriptions that gave no surface still use up a position.
  int rank = 0;
  bool onScreen = false;

  // Every ordinary (layer 0) window of the window server's list, and of the extra windows those
  // the list does not hold, in one description request.
  static std::vector<WindowSurface> snapshot(WindowServer& server, bool onScreenOnly,
                                             const std::set<std::uint32_t>& extraIDs);

  // The one surface whose frame is within a point of `rect` on every edge and whose title fits:
  // equal to a non-empty `title`, or either title empty when it is the only candidate. None when
  // there is no rectangle or no single fit.
  static std::optional<WindowSurface> match(const std::vector<WindowSurface>& surfaces,
                                            const std::string& title,
                                            const std::optional<Rect>& rect);

  friend bool operator==(const WindowSurface&, const WindowSurface&) = default;
};

}  // namespace tarnwick
