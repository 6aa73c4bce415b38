#include "platform/sim/SimScreens.h"

#include "platform/sim/SimDesktop.h"

namespace tarnwick {

std::vector<Screen> SimScreens::screens() {
  if (!desktop_.scheduler().isMainThread()) ++offMain_;
  std::vector<Screen> list;
  for (const SimDisplay& display : desktop_.displays()) {
    list.push_back(Screen{display.id, display.frame, display.visibleFrame, display.scale});
  }
  return list;
}

}  // namespace tarnwick
