#include "views/switcher/QtSwitcherPanels.h"

#include "views/switcher/SelectedWindowPanelWindow.h"
#include "views/switcher/SwitcherPanelWindow.h"

namespace tarnwick {

QtSwitcherPanels::QtSwitcherPanels(const ScreenMapping& mapping, Scheduler& scheduler, ApplicationIcon icon)
    : mapping_(mapping), scheduler_(scheduler), icon_(std::move(icon)) {}

std::unique_ptr<SwitcherPanel> QtSwitcherPanels::makeSwitcherPanel() {
  return std::make_unique<SwitcherPanelWindow>(mapping_, &scheduler_, icon_);
}

std::unique_ptr<SelectedWindowPanel> QtSwitcherPanels::makeSelectedWindowPanel() {
  return std::make_unique<SelectedWindowPanelWindow>(mapping_);
}

}  // namespace tarnwick
