#include "platform/sim/SimScreens.h"

#include "platform/sim/SimDesktop.h"

namespace tarnwick {

std::vector<Screen> SimScreens::screens() {
  const bool offMain = !desktop_.scheduler().isMainThread();
  const auto locked = desktop_.lock();
  if (offMain) ++offMain_;
  std::vector<Screen> list;
  for (const SimDisplay& display : desktop_.displays(locked)) {
    list.push_back(Screen{display.id, display.frame, display.visibleFrame, display.scale});
  }
  return list;
}

int SimScreens::readsOffMainThread() const {
  const auto locked = desktop_.lock();
  return offMain_;
}

}  // namespace tarnwick
