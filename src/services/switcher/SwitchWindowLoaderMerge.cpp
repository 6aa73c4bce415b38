// The merge of one application's three views of its windows: accessibility windows, Window-menu
// entries and window-server surfaces.

#include "services/switcher/SwitchWindowLoader.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

namespace tarnwick {

namespace {

// A menu title is ambiguous when its menu items cannot be tied one-to-one to the accessibility
// windows that bear it: the menu lists it more often, or some of those windows have no number
// and may be hidden away in full screen or off screen, where frames do not tell them apart.
std::set<std::string> ambiguousTitles(
    const std::vector<SwitchWindow>& windows,
    const std::map<std::string, std::vector<std::size_t>>& windowsByTitle,
    const std::map<std::string, int>& menuCounts, const std::vector<WindowSurface>& surfaces) {
  std::set<std::string> ambiguous;
  for (const auto& [title, menuCount] : menuCounts) {
    auto bearing = windowsByTitle.find(title);
    const int windowCount = bearing == windowsByTitle.end()
                                ? 0
                                : static_cast<int>(bearing->second.size());
    if (menuCount < 2 || windowCount == 0 || menuCount < windowCount) continue;
    bool unnumbered = false;
    bool fullScreen = false;
    for (std::size_t index : bearing->second) {
      unnumbered = unnumbered || !windows[index].accessibilityID;
      fullScreen = fullScreen || windows[index].fullScreen;
    }
    bool offScreenSurface = false;
    for (const WindowSurface& surface : surfaces) {
      offScreenSurface = offScreenSurface || (surface.title == title && !surface.onScreen);
    }
    if (menuCount > windowCount || (unnumbered && (fullScreen || offScreenSurface))) {
      ambiguous.insert(title);
    }
  }
  return ambiguous;
}

SwitchWindow menuOnlyWindow(const WindowMenuEntry& entry, bool unique,
                            const RunningApplication& app, bool hidden,
                            const std::vector<WindowSurface>& surfaces) {
  SwitchWindow window{
      .id = Uuid::random(), .menuEntry = entry, .app = app, .windowTitle = entry.title};
  window.menuEntry->uniqueTitle = unique;
  if (unique) {
    const WindowSurface* only = nullptr;
    int count = 0;
    for (const WindowSurface& surface : surfaces) {
      if (surface.title == entry.title) {
        only = &surface;
        ++count;
      }
    }
    if (count == 1) window.frame = only->rect;
  }
  window.minimized = entry.minimized;
  window.hidden = hidden;
  return window;
}

// Steps 5 to 7 of the merge: each window gets the surface it can be tied to, and no surface
// stays with two windows.
void attachSurfaces(std::vector<SwitchWindow>& windows,
                    const std::vector<WindowSurface>& surfaces) {
  std::vector<WindowSurface> onScreen;
  for (const WindowSurface& surface : surfaces) {
    if (surface.onScreen) onScreen.push_back(surface);
  }
  for (SwitchWindow& window : windows) {
    if (!window.element) continue;
    if (window.accessibilityID) {
      auto it = std::find_if(surfaces.begin(), surfaces.end(), [&](const WindowSurface& s) {
        return s.id == *window.accessibilityID;
      });
      if (it != surfaces.end()) window.surface = *it;
    } else {
      // A focused window in sight can only be one that is on screen.
      const bool visible = window.focused && !window.minimized && !window.hidden;
      window.surface = WindowSurface::match(visible ? onScreen : surfaces, window.windowTitle,
                                            window.frame);
    }
  }

  std::unordered_map<std::uint32_t, int> claims;
  for (const SwitchWindow& window : windows) {
    if (window.surface) ++claims[window.surface->id];
  }
  for (SwitchWindow& window : windows) {
    if (window.surface && claims[window.surface->id] >= 2) window.surface.reset();
  }

  // Lone windows: no surface and no number of their own, the only one of their title.
  std::map<std::string, std::vector<std::size_t>> lone;
  for (std::size_t i = 0; i < windows.size(); ++i) {
    if (!windows[i].surface && !windows[i].accessibilityID)
      lone[windows[i].windowTitle].push_back(i);
  }
  for (const auto& [title, indices] : lone) {
    if (title.empty() || indices.size() != 1) continue;
    const WindowSurface* free = nullptr;
    int count = 0;
    for (const WindowSurface& surface : surfaces) {
      if (surface.title == title && !claims.count(surface.id)) {
        free = &surface;
        ++count;
      }
    }
    if (count == 1) windows[indices.front()].surface = *free;
  }
}

}  // namespace

std::vector<SwitchWindow> SwitchWindowLoader::supplement(
    std::vector<SwitchWindow> windows, const std::vector<WindowMenuEntry>& entries,
    const RunningApplication& app, bool hidden, const std::vector<WindowSurface>& surfaces) {
  std::map<std::string, std::vector<std::size_t>> windowsByTitle;
  for (std::size_t i = 0; i < windows.size(); ++i)
    windowsByTitle[windows[i].windowTitle].push_back(i);
  std::map<std::string, int> menuCounts;
  for (const WindowMenuEntry& entry : entries) ++menuCounts[entry.title];
  const std::set<std::string> ambiguous = ambiguousTitles(windows, windowsByTitle, menuCounts,
                                                          surfaces);

  for (const WindowMenuEntry& entry : entries) {
    const bool unique = menuCounts[entry.title] == 1;
    auto bearing = windowsByTitle.find(entry.title);
    const bool borne = bearing != windowsByTitle.end();
    if (borne && !ambiguous.count(entry.title)) {
      // Tied only when one window and one item bear the title; otherwise neither tells which is
      // which.
      if (bearing->second.size() == 1 && unique) {
        SwitchWindow& window = windows[bearing->second.front()];
        window.menuEntry = entry;
        window.menuEntry->uniqueTitle = true;
      }
      continue;
    }
    // The checked item stands for the focused window of its title, if that window is listed.
    std::optional<std::size_t> focused;
    if (borne && entry.checked) {
      for (std::size_t index : bearing->second) {
        if (windows[index].focused) {
          focused = index;
          break;
        }
      }
    }
    if (focused) {
      SwitchWindow& window = windows[*focused];
      window.menuEntry = entry;
      window.menuEntry->checked = true;
      window.menuEntry->uniqueTitle = unique;
    } else {
      windows.push_back(menuOnlyWindow(entry, unique, app, hidden, surfaces));
    }
  }

  // Accessibility windows of an ambiguous title that no item was tied to: the menu-only windows
  // of that title stand for them.
  std::erase_if(windows, [&](const SwitchWindow& w) {
    return !w.menuEntry && ambiguous.count(w.windowTitle);
  });

  attachSurfaces(windows, surfaces);

  std::unordered_map<std::uint32_t, int> numbered;
  for (const SwitchWindow& window : windows) {
    if (const auto number = window.windowNumber()) ++numbered[*number];
  }
  for (SwitchWindow& window : windows) {
    if (const auto number = window.windowNumber())
      window.sharesWindowSurface = numbered[*number] >= 2;
  }
  return windows;
}

}  // namespace tarnwick
