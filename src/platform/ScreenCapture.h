#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Geometry.h"

namespace tarnwick {

// One window of the capture service's shareable content.
struct CapturableWindow {
  std::uint32_t windowID = 0;  // the window-server number
  std::int32_t ownerPID = 0;   // the owning application's process
  Rect frame{};                // points, top-left global coordinates
  bool onScreen = false;

  friend bool operator==(const CapturableWindow&, const CapturableWindow&) = default;
};

// How one screenshot is taken: its size in pixels and the capture service's switches.
struct CaptureConfiguration {
  int width = 1;
  int height = 1;
  bool showsCursor = false;
  bool ignoresShadowsSingleWindow = true;
  bool ignoresGlobalClipSingleWindow = true;
  bool scalesToFit = true;
  bool preservesAspectRatio = true;

  friend bool operator==(const CaptureConfiguration&, const CaptureConfiguration&) = default;
};

// Screenshots of single windows and the list of windows that can be captured. Both need the
// Screen Recording permission, whose checks are in Permissions.
//
// Both calls block until the system answers, so they are made from queues and background tasks;
// on the main thread they answer at once, as far as they can.
class ScreenCapture {
 public:
  virtual ~ScreenCapture() = default;

  // The shareable windows, desktop windows excluded: all of them, on every Space, or only those
  // on screen. None when the request fails (without the permission, among others).
  virtual std::optional<std::vector<CapturableWindow>> shareableWindows(bool onScreenOnly) = 0;

  // One image of the window alone, whatever covers it; none when it cannot be captured. With
  // `scalesToFit` and `preservesAspectRatio` the window's picture is fitted into the configured
  // size, keeping its proportions.
  virtual SharedBitmap captureWindow(const CapturableWindow& window,
                                     const CaptureConfiguration& configuration) = 0;
};

}  // namespace tarnwick
