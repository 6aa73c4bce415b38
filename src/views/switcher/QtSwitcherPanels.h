#pragma once

#include "services/switcher/SwitcherPanel.h"
#include "views/switcher/SwitcherOverlayView.h"
#include "views/switcher/SwitcherPanelWindow.h"

namespace tarnwick {

class ScreenMapping;

// Makes the switcher's panels as real windows placed through `mapping`, their large thumbnails
// scaled on `scheduler`'s background executor; both outlive the panels. Pointer moves over the
// switcher's panel go to `pointerFeed`.
class QtSwitcherPanels final : public SwitcherPanels {
 public:
  QtSwitcherPanels(const ScreenMapping& mapping, Scheduler& scheduler, ApplicationIcon icon = {},
                   PointerFeed pointerFeed = {});

  std::unique_ptr<SwitcherPanel> makeSwitcherPanel() override;
  void prepareSwitcherPanel(SwitcherOverlay overlay, const Rect& frame) override;
  std::unique_ptr<SelectedWindowPanel> makeSelectedWindowPanel() override;
  // The scale the mapping draws the simulated displays at, and times the pixel ratio of the
  // screen they show on.
  double displayScale() const override;
  double displayPixelDensity() const override;

  // Makes the switcher's panel and draws a card of every look once, off screen, and the icons of
  // `applications` (those running), so that the first Option+Tab finds its window made and its
  // fonts, symbols, glyphs and icons loaded, and shows at the end of its delay. The program asks
  // for it on the event loop's first turn.
  void prepare(const std::vector<RunningApplication>& applications = {});

 private:
  const ScreenMapping& mapping_;
  Scheduler& scheduler_;
  ApplicationIcon icon_;
  PointerFeed pointerFeed_;
  std::unique_ptr<SwitcherPanel> prepared_;  // handed out on the first request
};

}  // namespace tarnwick
