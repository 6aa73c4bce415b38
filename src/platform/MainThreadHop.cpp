#include "platform/MainThreadHop.h"

#include <condition_variable>
#include <memory>
#include <mutex>

namespace tarnwick {

void runOnMainAndWait(Scheduler& scheduler, const std::function<void()>& work) {
  if (scheduler.isMainThread()) {
    work();
    return;
  }
  struct Hop {
    std::mutex mutex;
    std::condition_variable ran;
    bool done = false;
  };
  auto hop = std::make_shared<Hop>();
  // `work` is borrowed: this call does not return before the main task has run it.
  scheduler.main().post([hop, &work] {
    work();
    std::lock_guard lock(hop->mutex);
    hop->done = true;
    hop->ran.notify_all();
  });
  std::unique_lock lock(hop->mutex);
  while (!hop->done) {
    // A virtual clock runs the main task inside this pause; real threads wake on the signal.
    lock.unlock();
    scheduler.pause(Duration{0});
    lock.lock();
    if (!hop->done) hop->ran.wait_for(lock, std::chrono::milliseconds(5), [&] { return hop->done; });
  }
}

}  // namespace tarnwick
