#include "platform/runtime/MainThreadHop.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace tarnwick {

namespace {

// What the waiting task and the main task share. Once the waiter has given up, the main task
// must not touch `work`: it lives on the waiter's stack.
struct Hop {
  enum class State { waiting, running, done, abandoned };
  std::mutex mutex;
  std::condition_variable changed;
  State state = State::waiting;
};

}  // namespace

bool runOnMainAndWait(Scheduler& scheduler, const std::function<void()>& work) {
  if (scheduler.isMainThread()) {
    work();
    return true;
  }
  auto hop = std::make_shared<Hop>();
  scheduler.main().post([hop, &work] {
    {
      std::lock_guard lock(hop->mutex);
      if (hop->state != Hop::State::waiting) return;
      hop->state = Hop::State::running;
    }
    work();
    {
      std::lock_guard lock(hop->mutex);
      hop->state = Hop::State::done;
    }
    hop->changed.notify_all();
  });

  std::unique_lock lock(hop->mutex);
  for (;;) {
    if (hop->state == Hop::State::done) return true;
    // A virtual clock runs the main task inside this pause; a real scheduler answers at once.
    lock.unlock();
    const bool live = scheduler.pause(Duration{0});
    lock.lock();
    if (hop->state == Hop::State::done) return true;
    // Work the main thread has taken up is finished, shutdown or not; work it has not taken up
    // is abandoned once the scheduler shuts down, as the main loop may never run again.
    if (hop->state == Hop::State::waiting && (!live || scheduler.isShutDown())) {
      hop->state = Hop::State::abandoned;
      return false;
    }
    hop->changed.wait_for(lock, std::chrono::milliseconds(5),
                          [&] { return hop->state == Hop::State::done; });
  }
}

}  // namespace tarnwick
