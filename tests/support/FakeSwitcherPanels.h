#pragma once

#include <memory>
#include <vector>

#include "services/switcher/SwitcherPanel.h"

namespace tarnwick::test_support {

// The switcher's panel as a test sees it: what it was given, and whether it shows. close()
// orders it out at once and leaves its content to a later release, as the real one does.
class FakeSwitcherPanel final : public SwitcherPanel {
 public:
  void present(SwitcherOverlay overlay, const Rect& frame) override {
    presented.push_back(overlay);
    frame_ = frame;
    visible_ = true;
    hasContent = true;
  }
  void prepare(SwitcherOverlay overlay, const Rect& frame) override {
    prepared.push_back({std::move(overlay), frame});
  }
  void close() override {
    visible_ = false;
    ++closes;
  }
  bool isVisible() const override { return visible_; }
  Rect frame() const override { return frame_; }
  bool contains(Point point) const override {
    if (frame_.contains(point)) return true;
    for (const Rect& owned : ownedWindows) {
      if (owned.contains(point)) return true;
    }
    return false;
  }

  // The overlay it shows now.
  const SwitcherOverlay& current() const { return presented.back(); }

  std::vector<SwitcherOverlay> presented;
  std::vector<Rect> ownedWindows;  // a card's context menu, say
  struct Prepared {
    SwitcherOverlay overlay;
    Rect frame;
  };
  std::vector<Prepared> prepared;  // what it was readied to present
  bool hasContent = false;
  int closes = 0;
  bool visible_ = false;
  Rect frame_{};
};

class FakeSelectedWindowPanel final : public SelectedWindowPanel {
 public:
  struct Shown {
    SharedBitmap image;
    Rect frame;
  };
  void display(const SharedBitmap& image, const Rect& frame, const SwitcherPanel& below) override {
    shown.push_back({image, frame});
    belowVisible = below.isVisible();
    visible_ = true;
  }
  void clear() override {
    visible_ = false;
    ++clears;
  }
  bool isVisible() const override { return visible_; }

  std::vector<Shown> shown;
  int clears = 0;
  bool belowVisible = false;
  bool visible_ = false;
};

// Makes the fakes and keeps a handle on each, for the test to look at.
class FakeSwitcherPanels final : public SwitcherPanels {
 public:
  std::unique_ptr<SwitcherPanel> makeSwitcherPanel() override {
    auto made = std::make_unique<FakeSwitcherPanel>();
    switcherPanel = made.get();
    ++switcherPanelsMade;
    return made;
  }
  void prepareSwitcherPanel(SwitcherOverlay overlay, const Rect& frame) override {
    prepared.push_back({std::move(overlay), frame});
  }
  std::unique_ptr<SelectedWindowPanel> makeSelectedWindowPanel() override {
    auto made = std::make_unique<FakeSelectedWindowPanel>();
    previewPanel = made.get();
    ++previewPanelsMade;
    return made;
  }

  double displayScale() const override { return scale; }
  double displayPixelDensity() const override { return pixelDensity; }

  FakeSwitcherPanel* switcherPanel = nullptr;
  FakeSelectedWindowPanel* previewPanel = nullptr;
  double scale = 1;         // the panels' points per display point
  double pixelDensity = 4;  // sharper than any display
  int switcherPanelsMade = 0;
  int previewPanelsMade = 0;
  std::vector<FakeSwitcherPanel::Prepared> prepared;  // what the panel to be made was readied for
};

}  // namespace tarnwick::test_support
