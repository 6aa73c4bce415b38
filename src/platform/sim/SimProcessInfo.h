#pragma once

#include <unistd.h>

#include "platform/ProcessInfo.h"
#include "platform/sim/SimWorldLock.h"

namespace tarnwick {

// The program's own process in the simulated desktop. Its id starts as the real one; a world
// that holds the program's own application and windows sets the pid it gave them.
class SimProcessInfo final : public ProcessInfo {
 public:
  explicit SimProcessInfo(SimWorldLock& lock) : lock_(lock) {}

  std::int32_t processIdentifier() const override {
    SimLocked locked(lock_);
    return pid_;
  }
  void setProcessIdentifier(std::int32_t pid) {
    SimLocked locked(lock_);
    pid_ = pid;
  }

 private:
  SimWorldLock& lock_;
  std::int32_t pid_ = static_cast<std::int32_t>(::getpid());
};

}  // namespace tarnwick
