#pragma once

#include <atomic>
#include <unistd.h>

#include "platform/ProcessInfo.h"

namespace tarnwick {

// The program's own process in the simulated desktop. Its id starts as the real one; a world
// that holds the program's own application and windows sets the pid it gave them.
class SimProcessInfo final : public ProcessInfo {
 public:
  std::int32_t processIdentifier() const override { return pid_.load(); }
  void setProcessIdentifier(std::int32_t pid) { pid_.store(pid); }

 private:
  std::atomic<std::int32_t> pid_{static_cast<std::int32_t>(::getpid())};
};

}  // namespace tarnwick
