#pragma once

#include <cstdint>
#include <vector>

#include "platform/sim/SimTypes.h"

namespace tarnwick {

// The Spaces of the simulated world: each display's desktops and full-screen Spaces, the one it
// shows, and the Spaces each window is on. Plain functions of the world's state; callers hold
// the world's lock.
namespace SimSpaces {

// The id of the one desktop of a display that lists no Spaces.
inline std::uint64_t implicitDesktop(const SimDisplay& display) {
  return (std::uint64_t{1} << 32) | display.id;
}

// The display's Spaces: those it lists, or its one desktop.
std::vector<SimDisplay::Space> spacesOf(const SimDisplay& display);
// The Space the display shows.
std::uint64_t shownSpace(const SimDisplay& display);
// Whether the display has that Space, and whether it is one of its full-screen Spaces.
bool hasSpace(const SimDisplay& display, std::uint64_t space);
bool isFullScreenSpace(const SimDisplay& display, std::uint64_t space);
// The desktop the display is at: the one it shows, or while it shows a full-screen Space the
// desktop it showed before (else the nearest desktop to the left of it, else its first).
std::uint64_t shownDesktop(const SimDisplay& display);

// The display whose frame the window overlaps most; the first one on ties; none without
// displays.
const SimDisplay* displayOf(const SimWindow& window, const std::vector<SimDisplay>& displays);
// The Spaces the window is on: those it names, else the desktop its display (the one it overlaps
// most) is at (none without displays).
std::vector<std::uint64_t> spacesOf(const SimWindow& window,
                                    const std::vector<SimDisplay>& displays);
// Whether some display shows one of the window's Spaces. A window that names none is on every
// desktop of its display, and so shown unless the display shows a full-screen Space.
bool isShown(const SimWindow& window, const std::vector<SimDisplay>& displays);
// Whether it can be seen: shown, not minimized, its application not hidden, and not taken off
// screen otherwise.
bool isOnScreen(const SimWindow& window, const SimApplication& app,
                const std::vector<SimDisplay>& displays);

}  // namespace SimSpaces
}  // namespace tarnwick
