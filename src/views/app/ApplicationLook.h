#pragma once

namespace tarnwick {

// Gives the application the look of the settings views: the Fusion style (so the platform's
// own controls and menus draw with the palette), Inter at 13 points, and the palette of the
// appearance: TARNWICK_APPEARANCE ("light" or "dark") when set, else the desktop's own.
void adoptApplicationLook();

}  // namespace tarnwick
