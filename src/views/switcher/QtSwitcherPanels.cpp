#include "views/switcher/QtSwitcherPanels.h"

#include "views/switcher/SelectedWindowPanelWindow.h"
#include "views/switcher/SwitcherPanelWindow.h"

namespace tarnwick {

QtSwitcherPanels::QtSwitcherPanels(const ScreenMapping& mapping, Scheduler& scheduler,
                                   ApplicationIcon icon, PointerFeed pointerFeed)
    : mapping_(mapping),
      scheduler_(scheduler),
      icon_(std::move(icon)),
      pointerFeed_(std::move(pointerFeed)) {}

std::unique_ptr<SwitcherPanel> QtSwitcherPanels::makeSwitcherPanel() {
  return std::make_unique<SwitcherPanelWindow>(mapping_, &scheduler_, icon_, pointerFeed_);
}

std::unique_ptr<SelectedWindowPanel> QtSwitcherPanels::makeSelectedWindowPanel() {
  return std::make_unique<SelectedWindowPanelWindow>(mapping_);
}

}  // namespace tarnwick
