#pragma once

#include "platform/sim/SimTypes.h"
#include "platform/sim/SimWorldLock.h"

namespace tarnwick {

// The permissions the user has granted the program. Guarded by the world's lock; the overloads
// that take a `const SimLocked&` are for callers that hold it. A change is one the world shows.
class SimPermissionState {
 public:
  explicit SimPermissionState(SimWorldLock& lock) : lock_(lock) {}
  SimPermissionState(const SimPermissionState&) = delete;
  SimPermissionState& operator=(const SimPermissionState&) = delete;

  SimPermissions permissions() const {
    const SimLocked locked(lock_);
    return permissions_;
  }
  SimPermissions permissions(const SimLocked&) const { return permissions_; }
  void setPermissions(SimPermissions permissions) {
    const SimLocked locked(lock_);
    setPermissions(locked, permissions);
  }
  void setPermissions(const SimLocked& locked, SimPermissions permissions) {
    locked.noteChange();
    permissions_ = permissions;
  }

 private:
  SimWorldLock& lock_;
  SimPermissions permissions_;
};

}  // namespace tarnwick
