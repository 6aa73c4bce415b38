#pragma once

#include "services/SwitcherPanel.h"
#include "views/switcher/SwitcherOverlayView.h"

namespace tarnwick {

class ScreenMapping;

// Makes the switcher's panels as real windows placed through `mapping`, which outlives them.
class QtSwitcherPanels final : public SwitcherPanels {
 public:
  explicit QtSwitcherPanels(const ScreenMapping& mapping, ApplicationIcon icon = {});

  std::unique_ptr<SwitcherPanel> makeSwitcherPanel() override;
  std::unique_ptr<SelectedWindowPanel> makeSelectedWindowPanel() override;

 private:
  const ScreenMapping& mapping_;
  ApplicationIcon icon_;
};

}  // namespace tarnwick
