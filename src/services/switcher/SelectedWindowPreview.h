#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/Platform.h"
#include "platform/runtime/Lifetime.h"
#include "services/switcher/SwitchWindow.h"
#include "services/switcher/SwitcherPanel.h"
#include "services/switcher/WindowPreviews.h"

namespace tarnwick {

// The window selected in the open switcher, shown full size exactly where it lies, just below
// the switcher's panel, so the user sees it in front of the others before choosing it, even when
// it is covered, minimized, hidden or on another Space. A remembered image shows at once; 75 ms
// later a capture at the display's density replaces it, repeated every second while the window is
// visible on screen. Main thread only.
class SelectedWindowPreview final {
 public:
  static constexpr Duration kFirstCaptureDelay = std::chrono::milliseconds(75);
  static constexpr Duration kRefreshInterval = std::chrono::seconds(1);
  static constexpr double kLongestSide = 4096;

  using MakePanel = std::function<std::unique_ptr<SelectedWindowPanel>()>;
  using PixelDensity = std::function<double()>;

  explicit SelectedWindowPreview(const Platform& platform);
  ~SelectedWindowPreview();
  SelectedWindowPreview(const SelectedWindowPreview&) = delete;
  SelectedWindowPreview& operator=(const SelectedWindowPreview&) = delete;

  // Where its panel comes from, made on the first display; without one nothing is shown.
  void setMakePanel(MakePanel makePanel) { makePanel_ = std::move(makePanel); }
  // The pixels per point the panel shows the displays with, when that is fewer than a display
  // has: captures need no more. Without it, the display's own density.
  void setPixelDensity(PixelDensity density) { density_ = std::move(density); }

  // Starts, keeps or replaces the preview of `window` below `switcherPanel`. A window that cannot
  // be shown (no rectangle or number, a shared window-server window, on no screen, no Screen
  // Recording) clears the preview. The panel and the previews must outlive this object.
  void show(const SwitchWindow& window, const SwitcherPanel& switcherPanel,
            WindowPreviews& previews);
  // Stops capturing and hides the preview.
  void clear();

  // --- Inspection ---
  std::optional<Uuid> selectedID() const { return selectedID_; }
  std::optional<Rect> selectedFrame() const { return selectedFrame_; }
  bool isLive() const { return live_; }
  bool isCapturing() const { return capture_ != nullptr; }
  // The pixel size a window of `frame` (points) is captured at on a screen of `scale`.
  static Size pixelSize(const Rect& frame, double scale);

 private:
  struct Capture;
  void display(const SharedBitmap& image, const Rect& frame, const SwitcherPanel& switcherPanel);
  void captureStep(const std::shared_ptr<Capture>& capture);

  Scheduler& scheduler_;
  Permissions& permissions_;
  Screens& screens_;
  MakePanel makePanel_;
  PixelDensity density_;
  std::unique_ptr<SelectedWindowPanel> panel_;
  std::shared_ptr<Capture> capture_;
  std::optional<Uuid> selectedID_;
  std::optional<Rect> selectedFrame_;
  std::optional<PreviewTarget> selectedTarget_;
  bool live_ = false;
  // The capture loop reaches this object through it. Last member.
  Lifetime lifetime_;
};

}  // namespace tarnwick
