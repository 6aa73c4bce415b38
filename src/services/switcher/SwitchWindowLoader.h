#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "models/switcher/WindowFocusRecord.h"
#include "platform/Workspace.h"
#include "services/switcher/SwitchWindow.h"
#include "services/switcher/WindowCatalog.h"
#include "services/switcher/WindowMenuEntry.h"
#include "services/switcher/WindowSurface.h"

namespace tarnwick {

// Asked at the checkpoints of long work; true once the work has been cancelled.
using CancelCheck = std::function<bool()>;

// Loads the switcher's window list from the system that `catalog` reaches.
class SwitchWindowLoader {
 public:
  explicit SwitchWindowLoader(const WindowCatalog& catalog) : catalog_(catalog) {}

  // Every switchable window of every regular application, on every Space and display, most
  // likely wanted first: the front application's focused window, then by focus history, then
  // windows not minimized, then by stacking order. `history` is newest first. Blocking (it waits
  // on accessibility); call it off the main thread. Once `cancelled` answers true the result is
  // incomplete, as a rule empty, and is to be discarded.
  std::vector<SwitchWindow> load(std::optional<std::int32_t> frontPID,
                                 const std::vector<WindowFocusRecord>& history,
                                 const CancelCheck& cancelled = {}) const;

  // Merges one application's accessibility windows (in scan order), Window-menu entries (in menu
  // order) and window-server surfaces (in snapshot order) into its part of the list:
  // accessibility windows first, then the windows only the menu knows. No system calls.
  static std::vector<SwitchWindow> supplement(std::vector<SwitchWindow> windows,
                                              const std::vector<WindowMenuEntry>& entries,
                                              const RunningApplication& app, bool hidden,
                                              const std::vector<WindowSurface>& surfaces);

 private:
  const WindowCatalog& catalog_;
};

}  // namespace tarnwick
