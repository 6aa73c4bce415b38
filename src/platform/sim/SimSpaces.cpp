#include "platform/sim/SimSpaces.h"

#include <algorithm>

namespace tarnwick::SimSpaces {

std::vector<SimDisplay::Space> spacesOf(const SimDisplay& display) {
  if (display.spaces.empty()) return {{implicitDesktop(display), false}};
  return display.spaces;
}

std::uint64_t shownSpace(const SimDisplay& display) {
  if (display.spaces.empty()) return implicitDesktop(display);
  return display.currentSpace.value_or(display.spaces.front().id);
}

namespace {

// The display whose frame the window overlaps most; the first one on ties. Display frames are
// bottom-left, window frames top-left with the first display's top edge at y = 0.
const SimDisplay* displayOf(const SimWindow& window, const std::vector<SimDisplay>& displays) {
  if (displays.empty()) return nullptr;
  const double top = displays.front().frame.maxY();
  const SimDisplay* best = &displays.front();
  double bestArea = -1;
  for (const SimDisplay& display : displays) {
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

}  // namespace

std::vector<std::uint64_t> spacesOf(const SimWindow& window,
                                    const std::vector<SimDisplay>& displays) {
  if (!window.spaces.empty()) return window.spaces;
  if (const SimDisplay* display = displayOf(window, displays)) return {shownSpace(*display)};
  return {};
}

bool isShown(const SimWindow& window, const std::vector<SimDisplay>& displays) {
  if (window.spaces.empty()) return true;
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
