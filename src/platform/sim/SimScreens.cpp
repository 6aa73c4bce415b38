/*
 * Copies the simulated displays into a fresh screen list under the world's lock, and under that
 * same lock counts the calls that came from off the main thread.
 */
#include "platform/sim/SimScreens.h"

namespace tarnwick {

std::vector<Screen> SimScreens::screens() {
  const bool offMain = !world_.scheduler().isMainThread();
  const auto locked = world_.lock();
  if (offMain) ++offMain_;
  std::vector<Screen> list;
  for (const SimDisplay& display : scene_.displays(locked)) {
    list.push_back(Screen{display.id, display.frame, display.visibleFrame, display.scale});
  }
  return list;
}

int SimScreens::readsOffMainThread() const {
  const auto locked = world_.lock();
  return offMain_;
}

}  // namespace tarnwick
