#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "models/windows/SnapAction.h"
#include "platform/Accessibility.h"
#include "platform/Geometry.h"
#include "platform/Platform.h"

namespace tarnwick {

// Snaps the focused window of an application to the left or right half of its display, fills
// the display with it, or puts back its frame from before the first snap (minimizing a window it
// never snapped). All accessibility work runs in order on its own serial queue, so the caller
// never waits for another application; nothing is reported back.
class WindowSnapper final {
 public:
  static constexpr const char* kQueueLabel = "tarnwick.window-snap";
  static constexpr std::size_t kHistoryLimit = 100;

  // A window's frame from before its first snap.
  struct Remembered {
    AXElement window;
    Rect rect;
  };

  explicit WindowSnapper(const Platform& platform);
  ~WindowSnapper();
  WindowSnapper(const WindowSnapper&) = delete;
  WindowSnapper& operator=(const WindowSnapper&) = delete;

  // On the main thread: reads the display list and queues the action for the focused window of
  // the process.
  void perform(SnapAction action, std::int32_t pid);

  // The remembered frames, oldest first. Only meaningful while the snap queue is idle.
  std::vector<Remembered> remembered() const;

  // Whether every edge of the two rectangles lies within less than a point of the other's.
  static bool matches(const Rect& a, const Rect& b);

 private:
  class Core;
  // Queued actions hold the core only while they run; the snapper's going cancels the rest.
  std::shared_ptr<Core> core_;
};

}  // namespace tarnwick
