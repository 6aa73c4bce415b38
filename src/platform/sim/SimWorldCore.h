#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>

#include "platform/runtime/Scheduler.h"
#include "platform/sim/SimWorldLock.h"

namespace tarnwick {

// What every component of a simulated world shares: its one lock and the scheduler whose clock
// stamps its events and whose queues deliver its notifications.
class SimWorldCore {
 public:
  explicit SimWorldCore(Scheduler& scheduler) : scheduler_(scheduler) {}
  SimWorldCore(const SimWorldCore&) = delete;
  SimWorldCore& operator=(const SimWorldCore&) = delete;

  // The world's lock, held for the scope of the result.
  SimLocked lock() const { return SimLocked(*worldLock_); }
  // For handles the world gives out, which may outlive it.
  const std::shared_ptr<SimWorldLock>& worldLock() const { return worldLock_; }
  Scheduler& scheduler() const { return scheduler_; }
  // Nanoseconds of the scheduler's clock.
  std::uint64_t eventTimestamp() const {
    const auto ns = scheduler_.now().time_since_epoch().count();
    return static_cast<std::uint64_t>(std::max<std::int64_t>(ns, 0));
  }

 private:
  Scheduler& scheduler_;
  std::shared_ptr<SimWorldLock> worldLock_ = std::make_shared<SimWorldLock>();
};

}  // namespace tarnwick
