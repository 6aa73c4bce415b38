/*
 * Wraps the real Qt switcher panels so that a benchmark can time an opening from the outside. Each
 * panel made is put inside a forwarding Panel, which writes its timings into the shared fields of
 * the factory that made it. A benchmark clears the first-present time before it opens the
 * switcher, waits until that time is set, then looks through the panel pointer at the cards. The
 * factory must outlive its panels, since they hold a reference to it.
 */
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "desktop/SimApplicationIcons.h"
#include "platform/qt/ScreenMapping.h"
#include "services/switcher/SwitcherPanel.h"
#include "views/switcher/QtSwitcherPanels.h"
#include "views/switcher/SwitcherPanelWindow.h"

namespace tarnwick::bench {

// The program's switcher panels, with the applications' icons drawn as the program draws them,
// noting when the switcher first hands its panel an overlay and how long the panel's present()
// takes on the main thread.
class TimedSwitcherPanels final : public SwitcherPanels {
 public:
  using Clock = std::chrono::steady_clock;

  TimedSwitcherPanels(const ScreenMapping& mapping, Scheduler& scheduler)
      : panels_(mapping, scheduler,
                [this](const RunningApplication& app) { return icons_.icon(app); }) {}

  class Panel final : public SwitcherPanel {
   public:
    Panel(std::unique_ptr<SwitcherPanel> panel, TimedSwitcherPanels& owner)
        : panel_(std::move(panel)), owner_(owner) {}
    void present(SwitcherOverlay overlay, const Rect& frame) override {
      const auto start = Clock::now();
      // Only the first present after a reset counts, and the time is taken before forwarding, so
      // an interval measured from it includes building the content.
      if (!owner_.presented) owner_.presented = start;
      panel_->present(std::move(overlay), frame);
      owner_.building += Clock::now() - start;
    }
    void prepare(SwitcherOverlay overlay, const Rect& frame) override {
      panel_->prepare(std::move(overlay), frame);
    }
    void close() override { panel_->close(); }
    bool isVisible() const override { return panel_->isVisible(); }
    Rect frame() const override { return panel_->frame(); }
    bool contains(Point point) const override { return panel_->contains(point); }
    // Unchecked cast: it holds only while QtSwitcherPanels makes its panels as
    // SwitcherPanelWindow.
    SwitcherPanelWindow& window() const { return static_cast<SwitcherPanelWindow&>(*panel_); }

   private:
    std::unique_ptr<SwitcherPanel> panel_;
    TimedSwitcherPanels& owner_;
  };

  std::unique_ptr<SwitcherPanel> makeSwitcherPanel() override {
    auto made = std::make_unique<Panel>(panels_.makeSwitcherPanel(), *this);
    // Non-owning: the caller owns the panel, and a later call points this at the newer one.
    panel = made.get();
    return made;
  }
  void prepareSwitcherPanel(SwitcherOverlay overlay, const Rect& frame) override {
    panels_.prepareSwitcherPanel(std::move(overlay), frame);
  }
  std::unique_ptr<SelectedWindowPanel> makeSelectedWindowPanel() override {
    return panels_.makeSelectedWindowPanel();
  }
  double displayScale() const override { return panels_.displayScale(); }
  double displayPixelDensity() const override { return panels_.displayPixelDensity(); }
  // Readies the panels as the program does at launch.
  void prepare(const std::vector<RunningApplication>& applications) {
    panels_.prepare(applications);
  }

  std::optional<Clock::time_point> presented;
  // Summed over every present and not cleared here: calls of 5 ms and 3 ms leave 8 ms.
  Clock::duration building{};  // inside the panel's present()
  Panel* panel = nullptr;

 private:
  // Declared before panels_, whose icon callback reads it, so it is destroyed after them.
  SimApplicationIcons icons_;
  QtSwitcherPanels panels_;
};

}  // namespace tarnwick::bench
