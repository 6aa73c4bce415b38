/*
 * Works out which Space a display shows, and from that which Spaces a window is on and whether it
 * can be seen. Nothing is stored: each answer is computed from the displays and window passed in.
 * Visibility runs from isOnScreen through isShown, which compares the window's named Spaces with
 * shownSpace, or for a window that names none looks at the display found by displayOf.
 */
#include "platform/sim/SimSpaces.h"

#include <algorithm>

namespace tarnwick::SimSpaces {

std::vector<SimDisplay::Space> spacesOf(const SimDisplay& display) {
  // Display 3 without a list gets the id 2^32 + 3 = 4294967299, the same one shownSpace and
  // hasSpace use.
  if (display.spaces.empty()) return {{implicitDesktop(display), false}};
  return display.spaces;
}

std::uint64_t shownSpace(const SimDisplay& display) {
  if (display.spaces.empty()) return implicitDesktop(display);
  return display.currentSpace.value_or(display.spaces.front().id);
}

bool hasSpace(const SimDisplay& display, std::uint64_t space) {
  if (display.spaces.empty()) return space == implicitDesktop(display);
  return std::any_of(display.spaces.begin(), display.spaces.end(),
                     [space](const SimDisplay::Space& s) { return s.id == space; });
}

// An empty list gives false, so the implicit desktop counts as a desktop.
bool isFullScreenSpace(const SimDisplay& display, std::uint64_t space) {
  return std::any_of(display.spaces.begin(), display.spaces.end(),
                     [space](const SimDisplay::Space& s) { return s.id == space && s.fullScreen; });
}

std::uint64_t shownDesktop(const SimDisplay& display) {
  const std::uint64_t shown = shownSpace(display);
  if (!isFullScreenSpace(display, shown)) return shown;
  const auto isDesktop = [&display](std::uint64_t space) {
    return hasSpace(display, space) && !isFullScreenSpace(display, space);
  };
  // The remembered id counts only while the display still lists it as a desktop.
  if (display.lastDesktop && isDesktop(*display.lastDesktop)) return *display.lastDesktop;
  const auto at = std::find_if(display.spaces.begin(), display.spaces.end(),
                               [shown](const SimDisplay::Space& s) { return s.id == shown; });
  // The reverse iterator starts just left of the shown Space. With desktops 1 and 2, full-screen 3
  // and desktop 4, showing 3 gives 2; if the full-screen Space is leftmost, the loop ends at once
  // and the search below runs.
  for (auto before = std::make_reverse_iterator(at); before != display.spaces.rend(); ++before) {
    if (!before->fullScreen) return before->id;
  }
  const auto first = std::find_if(display.spaces.begin(), display.spaces.end(),
                                  [](const SimDisplay::Space& s) { return !s.fullScreen; });
  return first != display.spaces.end() ? first->id : shown;
}

// Display frames are bottom-left, window frames top-left with the first display's top edge at
// y = 0.
const SimDisplay* displayOf(const SimWindow& window, const std::vector<SimDisplay>& displays) {
  if (displays.empty()) return nullptr;
  const double top = displays.front().frame.maxY();
  const SimDisplay* best = &displays.front();
  double bestArea = -1;
  for (const SimDisplay& display : displays) {
    // Flips the display into the window's top-left coordinates: with a first display 900 high at y
    // = 0, one spanning 900 to 1980 gets the top edge 900 - 1980 = -1080.
    const Rect full{{display.frame.minX(), top - display.frame.maxY()}, display.frame.size};
    const Rect overlap = window.frame.intersection(full);
    const double area = overlap.size.width * overlap.size.height;
    if (area > bestArea) {
      bestArea = area;
      best = &display;
    }
  }
  return best;
}

std::vector<std::uint64_t> spacesOf(const SimWindow& window,
                                    const std::vector<SimDisplay>& displays) {
  if (!window.spaces.empty()) return window.spaces;
  if (const SimDisplay* display = displayOf(window, displays)) return {shownDesktop(*display)};
  return {};
}

bool isShown(const SimWindow& window, const std::vector<SimDisplay>& displays) {
  if (window.spaces.empty()) {
    const SimDisplay* display = displayOf(window, displays);
    // Without displays such a window counts as shown, while one that names Spaces does not.
    return !display || !isFullScreenSpace(*display, shownSpace(*display));
  }
  return std::any_of(displays.begin(), displays.end(), [&window](const SimDisplay& display) {
    return std::find(window.spaces.begin(), window.spaces.end(), shownSpace(display)) !=
           window.spaces.end();
  });
}

bool isOnScreen(const SimWindow& window, const SimApplication& app,
                const std::vector<SimDisplay>& displays) {
  return window.onScreen && !window.minimized && !app.hidden && isShown(window, displays);
}

}  // namespace tarnwick::SimSpaces
