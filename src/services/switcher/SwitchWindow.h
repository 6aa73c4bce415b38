#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "models/switcher/SwitchWindowState.h"
#include "platform/Accessibility.h"
#include "platform/Geometry.h"
#include "platform/Uuid.h"
#include "platform/Workspace.h"
#include "services/switcher/WindowMenuEntry.h"
#include "services/switcher/WindowSurface.h"

namespace tarnwick {

// One entry of the switcher's window list. It is built from up to three descriptions of the
// same window, any of which may be missing: its accessibility element, its window-server surface
// and its application's Window-menu item. A plain value: copies share nothing that changes.
// SwitchWindowLoader makes the list; SwitchWindowControl acts on its windows.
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

  friend bool operator==(const SwitchWindow&, const SwitchWindow&) = default;
};

}  // namespace tarnwick
