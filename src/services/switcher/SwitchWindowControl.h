#pragma once

#include "models/switcher/SwitchWindowState.h"
#include "services/switcher/SwitchWindow.h"
#include "services/switcher/SwitchWindowLoader.h"
#include "services/switcher/WindowCatalog.h"

namespace tarnwick {

// Acts on the windows of the switcher's list through the system that `catalog` reaches. Both
// calls block and are made off the main thread (the program's own windows are then handled on
// the main thread while the caller waits).
class SwitchWindowControl {
 public:
  explicit SwitchWindowControl(const WindowCatalog& catalog) : catalog_(catalog) {}

  // Brings the window to the front, across applications and Spaces, and checks with timed polls
  // that it got there: whether it ended up focused and on screen. It hops to the main thread to
  // read the front application; it gives up, answering false, at the first check after
  // `cancelled` answers true.
  bool activate(const SwitchWindow& window, const CancelCheck& cancelled = {}) const;

  // Minimizes or restores, toggles full screen, or closes the window through accessibility;
  // whether the write or press succeeded. The window's value is not updated: the caller reloads
  // the list.
  bool perform(const SwitchWindow& window, SwitchWindowAction action) const;

 private:
  const WindowCatalog& catalog_;
};

}  // namespace tarnwick
