#include "platform/sim/SimWorldLock.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace tarnwick {

void SimWorldLock::lock() {
  // Only this thread can have stored its own id, so a relaxed read tells re-entry apart.
  if (owner_.load(std::memory_order_relaxed) == std::this_thread::get_id()) {
    std::fputs("SimWorldLock: the world's lock was taken again by the thread that holds it "
               "(a locked function called one that locks)\n", stderr);
    std::abort();
  }
  mutex_.lock();
  owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
}

void SimWorldLock::unlock() {
  const bool changed = std::exchange(changed_, false);
  owner_.store(std::thread::id(), std::memory_order_relaxed);
  mutex_.unlock();
  if (changed) changeHandlers_.notify();
}

}  // namespace tarnwick
