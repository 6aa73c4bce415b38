/*
 * Turns a window's flags and Space numbers into its badges: minimized, hidden and full screen can
 * appear together, followed by at most one badge for where the window is.
 */
#include "services/switcher/SwitchWindow.h"

namespace tarnwick {

std::vector<SwitchWindowState> SwitchWindow::states() const {
  std::vector<SwitchWindowState> states;
  if (minimized) states.push_back(SwitchWindowState::minimized());
  if (hidden) states.push_back(SwitchWindowState::hidden());
  if (fullScreen) states.push_back(SwitchWindowState::fullScreen());
  // Spaces 2 and 3 give the single multiple-Spaces badge; 2 alone gives its own number.
  if (spaceNumbers.size() >= 2) {
    states.push_back(SwitchWindowState::multipleSpaces());
  } else if (spaceNumbers.size() == 1) {
    states.push_back(SwitchWindowState::space(spaceNumbers.front()));
  } else if (!minimized && !hidden && surface && !surface->onScreen) {
    states.push_back(SwitchWindowState::offScreen());
  }
  return states;
}

}  // namespace tarnwick
