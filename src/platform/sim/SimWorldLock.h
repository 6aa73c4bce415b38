#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/runtime/HandlerList.h"

namespace tarnwick {

class SimLocked;

// The one lock of a simulated world (see docs/simulated-desktop.md, "Locking"). Every view takes
// it for every access to the world's state, so what one view changes the others see whole.
// It is not recursive: a function that needs the state while the lock is held takes the
// caller's SimLocked instead of locking again. Taking it twice on one thread ends the program
// with a message rather than hanging.
//
// The handles a world gives out (HID managers, notification ports, taps) share the lock and may
// outlive the world; once it has gone they find it so and do nothing.
class SimWorldLock {
 public:
  SimWorldLock() = default;
  SimWorldLock(const SimWorldLock&) = delete;
  SimWorldLock& operator=(const SimWorldLock&) = delete;

  bool worldAlive(const SimLocked&) const { return worldAlive_; }
  void endWorld(const SimLocked&) { worldAlive_ = false; }

  // Tells `handler` that the world changed (see SimLocked::noteChange), once per hold of the
  // lock that changed it, just after the lock is let go, on the thread that changed it. It may
  // run inside the world's own calls, so it should do no more than schedule work (a repaint).
  Subscription onChange(std::function<void()> handler) {
    return changeHandlers_.add(std::move(handler));
  }

 private:
  friend class SimLocked;
  void lock();
  void unlock();

  std::mutex mutex_;
  std::atomic<std::thread::id> owner_{};
  bool worldAlive_ = true;
  bool changed_ = false;  // during the current hold
  HandlerList<> changeHandlers_;
};

// Holds the world's lock for its scope, and proves it: functions that take a `const SimLocked&`
// expect the lock held by their caller and never take it again.
class [[nodiscard]] SimLocked {
 public:
  explicit SimLocked(SimWorldLock& lock) : lock_(lock) { lock_.lock(); }
  ~SimLocked() { lock_.unlock(); }
  SimLocked(const SimLocked&) = delete;
  SimLocked& operator=(const SimLocked&) = delete;

  // Notes that what the world shows changed during this hold (its applications and windows,
  // the front application, displays, devices, permissions, what the applications received), so
  // its change handlers hear of it when the lock is let go.
  void noteChange() const { lock_.changed_ = true; }

 private:
  SimWorldLock& lock_;
};

// The objects of a list of weak references that are still there. Taken under the world's lock
// into a variable declared before it, so that an object whose last other owner went meanwhile
// is destroyed after the lock is released: what it holds (a client's callback) may use the
// world as it goes.
template <typename T>
std::vector<std::shared_ptr<T>> liveObjects(const std::vector<std::weak_ptr<T>>& references) {
  std::vector<std::shared_ptr<T>> live;
  live.reserve(references.size());
  for (const auto& reference : references) {
    if (auto object = reference.lock()) live.push_back(std::move(object));
  }
  return live;
}

}  // namespace tarnwick
