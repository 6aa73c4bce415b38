#pragma once

// The simulated accessibility's element tokens and the world lookups its parts share. Internal to
// SimAccessibility*.cpp.

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/sim/SimAccessibility.h"
#include "platform/sim/SimScene.h"
#include "platform/sim/SimSpaces.h"

namespace tarnwick {
namespace simax {

// What an element token names: its kind in the top byte, the rest locates it in the application.
enum class Kind : std::uint64_t {
  application = 0,
  window,
  menuBar,
  barItem,
  menu,
  menuItem,
  windowItem,
  closeButton
};

constexpr std::uint64_t kLowMask = (std::uint64_t{1} << 56) - 1;

constexpr std::uint64_t token(Kind kind, std::uint64_t low) {
  return (static_cast<std::uint64_t>(kind) << 56) | (low & kLowMask);
}
inline Kind kindOf(std::uint64_t token) { return static_cast<Kind>(token >> 56); }
inline std::uint64_t lowOf(std::uint64_t token) { return token & kLowMask; }

// Menu items: the menu's index above bit 24, the item's below. Window items: the menu's index
// above bit 32, the window's number below.
inline std::uint64_t menuItemLow(std::size_t menu, std::size_t item) {
  return (std::uint64_t{menu} << 24) | item;
}
inline std::uint64_t windowItemLow(std::size_t menu, std::uint32_t number) {
  return (std::uint64_t{menu} << 32) | number;
}

constexpr const char* kWindowCommand = "makeKeyAndOrderFront:";
constexpr const char* kFillCommand = "_zoomFill:";
constexpr const char* kFocusedWindowChanged = "AXFocusedWindowChanged";

inline const SimWindow* findWindow(const SimApplication& app, std::uint32_t number) {
  auto it = std::find_if(app.windows.begin(), app.windows.end(),
                         [number](const SimWindow& w) { return w.number == number; });
  return it == app.windows.end() ? nullptr : &*it;
}

inline SimWindow* findWindow(SimApplication& app, std::uint32_t number) {
  return const_cast<SimWindow*>(findWindow(std::as_const(app), number));
}

// The key window: the frontmost one that is not minimized, of those accessibility knows on the
// Spaces shown now.
inline const SimWindow* keyWindow(const SimApplication& app,
                                  const std::vector<SimDisplay>& displays) {
  for (const SimWindow& window : app.windows) {
    if (!window.minimized && window.inAccessibility && SimSpaces::isShown(window, displays))
      return &window;
  }
  return nullptr;
}

inline const SimApplication* liveApplication(const SimScene& scene, const SimLocked& locked,
                                             std::int32_t pid) {
  const SimApplication* app = scene.application(locked, pid);
  return app && !app->terminated ? app : nullptr;
}

// An element resolved against the world, pointing into it: good while the world's lock is held.
struct Target {
  Kind kind = Kind::application;
  const SimApplication* app = nullptr;
  const SimWindow* window = nullptr;  // windows, window items and close buttons
  const SimMenu* menu = nullptr;      // bar items, menus and their items
  std::size_t menuIndex = 0;
  const SimMenuItem* item = nullptr;  // menu items
};

}  // namespace simax

}  // namespace tarnwick
