#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>

#include "platform/ScreenCapture.h"
#include "platform/sim/SimPermissionState.h"
#include "platform/sim/SimScene.h"
#include "platform/sim/SimWindowPainter.h"
#include "platform/sim/SimWorldCore.h"

namespace tarnwick {

// Screen capture as a view of the simulated world: every window of a running application that
// is not a desktop window is shareable; a screenshot is the window's picture (its "backing
// store", drawn by the painter once per look and size, then kept) fitted into the configured
// size, or, for a thumbnail of at most half the picture each way, the window drawn at the
// thumbnail's size (kept too). Without the Screen Recording permission both calls fail.
class SimScreenCapture final : public ScreenCapture {
 public:
  SimScreenCapture(SimWorldCore& world, const SimScene& scene,
                   const SimPermissionState& permissions);
  ~SimScreenCapture() override;

  std::optional<std::vector<CapturableWindow>> shareableWindows(bool onScreenOnly) override;
  SharedBitmap captureWindow(const CapturableWindow& window,
                             const CaptureConfiguration& configuration) override;

  // --- Knobs and inspection ---
  // Draws the windows' pictures from now on; none: the world's own plain painter.
  void setPainter(std::shared_ptr<const SimWindowPainter> painter);
  // Every answer takes this long (seconds) off the main thread.
  void setAnswerDelay(double seconds);
  // Shareable-content requests fail.
  void setContentFails(bool fails);
  // Screenshots of these windows fail.
  void setCaptureFails(std::set<std::uint32_t> windows);
  // Requests made so far, and screenshots taken (numbers of the windows, oldest first).
  int contentRequests() const;
  std::vector<std::uint32_t> captures() const;

  // A colour of its own for each application, made from its bundle identifier.
  static std::uint32_t colourFor(const std::string& bundleIdentifier);

 private:
  struct Backing {
    SimWindowLook look;
    int width = 0;
    int height = 0;
    SharedBitmap picture;
  };
  void keep(const SimLocked& locked, std::map<std::uint32_t, Backing>& kept, Backing backing);

  SimWorldCore& world_;
  const SimScene& scene_;
  const SimPermissionState& permissions_;
  // Guarded by the world's lock.
  std::shared_ptr<const SimWindowPainter> painter_;
  double answerDelay_ = 0;
  bool contentFails_ = false;
  std::set<std::uint32_t> captureFails_;
  int contentRequests_ = 0;
  std::vector<std::uint32_t> captures_;
  // Each window's whole picture, and its last thumbnail, painted at the thumbnail's size.
  std::map<std::uint32_t, Backing> backings_;
  std::map<std::uint32_t, Backing> thumbnails_;
  std::size_t backingBytes_ = 0;
  static constexpr std::size_t kBackingBudget = std::size_t{256} << 20;
};

}  // namespace tarnwick
