#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "models/SwitchWindowState.h"
#include "models/WindowFocusRecord.h"
#include "platform/Accessibility.h"
#include "platform/Geometry.h"
#include "platform/Uuid.h"
#include "platform/Workspace.h"
#include "services/WindowCatalog.h"
#include "services/WindowMenuEntry.h"
#include "services/WindowSurface.h"

namespace tarnwick {

// Asked at the checkpoints of long work; true once the work has been cancelled.
using CancelCheck = std::function<bool()>;

// One entry of the switcher's window list. It is built from up to three descriptions of the
// same window, any of which may be missing: its accessibility element, its window-server surface
// and its application's Window-menu item. A plain value: copies share nothing that changes.
struct SwitchWindow {
  // The entry's identity in the switcher. Fresh for every window of every load; the inventory
  // carries it over from the previous list so that a window keeps it across rescans.
  Uuid id{};
  std::optional<AXElement> element{};          // none for menu-only and surface-only windows
  std::optional<WindowMenuEntry> menuEntry{};  // the Window-menu item tied to the window
  RunningApplication app{};                    // the owner, as it was when the list was loaded
  std::string windowTitle{};                   // may be empty
  std::optional<Rect> frame{};                 // top-left global coordinates
  bool minimized = false;
  bool hidden = false;   // the owner was hidden when the list was loaded
  bool focused = false;  // the focused window of the front application
  std::optional<WindowSurface> surface{};
  std::optional<std::uint32_t> accessibilityID{};  // the number read from the element
  bool sharesWindowSurface = false;  // another window of the same list bears the same number
  bool fullScreen = false;
  bool canToggleFullScreen = false;  // "AXFullScreen" reads as a Boolean and is settable
  std::vector<int> spaceNumbers{};   // ascending; empty without a number or without Spaces

  // The window-server number: read from the element, else the attached surface's.
  std::optional<std::uint32_t> windowNumber() const {
    if (accessibilityID) return accessibilityID;
    if (surface) return surface->id;
    return std::nullopt;
  }

  // The window's badges, in their order on a card.
  std::vector<SwitchWindowState> states() const;

  // Minimizes or restores, toggles full screen, or closes the window through accessibility;
  // whether the write or press succeeded. Blocking; called off the main thread (the program's own
  // windows are then handled on the main thread while the caller waits). The value itself is
  // not updated: the caller reloads the list.
  bool perform(SwitchWindowAction action, const WindowCatalog& catalog) const;

  // Brings the window to the front, across applications and Spaces, and checks with timed polls
  // that it got there: whether it ended up focused and on screen. Blocking, off the main thread
  // (it hops there to read the front application and for the program's own windows); it gives
  // up, answering false, at the first check after `cancelled` answers true.
  bool activate(const WindowCatalog& catalog, const CancelCheck& cancelled = {}) const;

  // Merges one application's accessibility windows (in scan order), Window-menu entries (in menu
  // order) and window-server surfaces (in snapshot order) into its part of the list:
  // accessibility windows first, then the windows only the menu knows. No system calls.
  static std::vector<SwitchWindow> supplement(std::vector<SwitchWindow> windows,
                                              const std::vector<WindowMenuEntry>& entries,
                                              const RunningApplication& app, bool hidden,
                                              const std::vector<WindowSurface>& surfaces);

  // Every switchable window of every regular application, on every Space and display, most
  // likely wanted first: the front application's focused window, then by focus history, then
  // windows not minimized, then by stacking order. `history` is newest first. Blocking (it waits
  // on accessibility); call it off the main thread. Once `cancelled` answers true the result is
  // incomplete, as a rule empty, and is to be discarded.
  static std::vector<SwitchWindow> load(const WindowCatalog& catalog,
                                        std::optional<std::int32_t> frontPID,
                                        const std::vector<WindowFocusRecord>& history,
                                        const CancelCheck& cancelled = {});

  friend bool operator==(const SwitchWindow&, const SwitchWindow&) = default;
};

}  // namespace tarnwick
