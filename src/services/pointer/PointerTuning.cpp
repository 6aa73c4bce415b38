/*
 * Takes tuner updates off the calling thread. A request stores its mode and speed in a shared slot
 * and posts a job unless one is pending; the job empties the slot when it runs, so a burst of
 * requests costs one update. One mutex guards the slot briefly, the other is held for a whole
 * update. The final restore takes the second too, so it waits for a running update and then ends
 * the tuning for good.
 */
#include "services/pointer/PointerTuning.h"

#include <mutex>

#include "platform/runtime/QueueReply.h"
#include "services/pointer/PointerTuner.h"

namespace tarnwick {

struct PointerTuning::Core {
  explicit Core(const Platform& platform) : tuner(platform) {}

  struct Request {
    PointerMode mode = PointerMode::system;
    double speed = 1.0;
  };

  // Runs the latest waiting request; none when there was none, or the tuning has ended.
  std::optional<std::optional<std::string>> runLatest() {
    std::lock_guard running(tuning);
    std::optional<Request> request;
    {
      std::lock_guard lock(mutex);
      request = std::exchange(waiting, std::nullopt);
      // Cleared under the lock that takes the request, so a later request finds no job pending and
      // posts its own instead of being lost.
      posted = false;
    }
    if (!request || ended) return std::nullopt;
    return tuner.update(request->mode, request->speed);
  }

  std::mutex tuning;  // held for the length of an update: the tuner is one thread's at a time
  PointerTuner tuner;
  bool ended = false;  // under `tuning`

  std::mutex mutex;  // guards what follows
  std::optional<Request> waiting;
  bool posted = false;
};

PointerTuning::PointerTuning(const Platform& platform, StatusChanged statusChanged)
    : scheduler_(platform.scheduler),
      core_(std::make_shared<Core>(platform)),
      statusChanged_(std::move(statusChanged)) {}

PointerTuning::~PointerTuning() = default;

void PointerTuning::request(PointerMode mode, double speed) {
  {
    std::lock_guard lock(core_->mutex);
    core_->waiting = Core::Request{.mode = mode, .speed = speed};
    // The pending job will read the new values: of 1.0, 1.5 and 2.0 asked before it runs, only 2.0
    // reaches the tuner.
    if (std::exchange(core_->posted, true)) return;
  }
  postWithReply(
      scheduler_.queue(kQueue), scheduler_.main(), lifetime_.token(),
      [weak = std::weak_ptr(core_)]() -> std::optional<std::optional<std::string>> {
        const auto core = weak.lock();
        if (!core) return std::nullopt;
        return core->runLatest();
      },
      [this](const std::optional<std::optional<std::string>>& status) {
        if (status) statusChanged_(*status);
      });
}

void PointerTuning::restoreNow() {
  {
    // Released before `tuning` is taken: runLatest nests the two locks the other way round, so
    // nesting them here could deadlock.
    std::lock_guard lock(core_->mutex);
    core_->waiting.reset();
  }
  std::lock_guard running(core_->tuning);
  if (core_->ended) return;
  core_->ended = true;
  core_->tuner.update(PointerMode::system, 1.0);
}

}  // namespace tarnwick
