#pragma once

#include "platform/Geometry.h"
#include "platform/sim/SimWorldLock.h"

namespace tarnwick {

// The state the world's events are made from: where the pointer is, the natural-scrolling
// setting, and whether making events fails. Guarded by the world's lock; the overloads that take
// a `const SimLocked&` are for callers that hold it.
class SimEventState {
 public:
  explicit SimEventState(SimWorldLock& lock) : lock_(lock) {}
  SimEventState(const SimEventState&) = delete;
  SimEventState& operator=(const SimEventState&) = delete;

  Point pointer() const {
    const SimLocked locked(lock_);
    return pointer_;
  }
  Point pointer(const SimLocked&) const { return pointer_; }
  void setPointer(Point location) {
    const SimLocked locked(lock_);
    pointer_ = location;
  }

  // On, as on a new Mac: wheel events report their deltas inverted from the device.
  bool naturalScrolling() const {
    const SimLocked locked(lock_);
    return naturalScrolling_;
  }
  bool naturalScrolling(const SimLocked&) const { return naturalScrolling_; }
  void setNaturalScrolling(bool on) {
    const SimLocked locked(lock_);
    naturalScrolling_ = on;
  }

  bool eventCreationFails() const {
    const SimLocked locked(lock_);
    return eventCreationFails_;
  }
  bool eventCreationFails(const SimLocked&) const { return eventCreationFails_; }
  void setEventCreationFails(bool fails) {
    const SimLocked locked(lock_);
    eventCreationFails_ = fails;
  }

 private:
  SimWorldLock& lock_;
  Point pointer_;
  bool naturalScrolling_ = true;
  bool eventCreationFails_ = false;
};

}  // namespace tarnwick
