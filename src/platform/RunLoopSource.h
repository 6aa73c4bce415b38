#pragma once

namespace tarnwick {

// The run-loop source of a tap or an observer: its callbacks run on the main run loop while it
// is there. Destroying it removes it from the run loop.
class RunLoopSource {
 public:
  virtual ~RunLoopSource() = default;
  // In the main run loop's common modes.
  virtual void addToMainRunLoop() = 0;
  virtual void removeFromMainRunLoop() = 0;
};

}  // namespace tarnwick
