#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace tarnwick {

using Clock = std::chrono::steady_clock;
using Duration = std::chrono::nanoseconds;
using TimePoint = std::chrono::time_point<Clock, Duration>;

// Shared between a scheduled task and whoever holds its handle. Cancelling is safe from any
// thread; a cancelled task that has not started never runs, and a repeating one stops.
class TaskToken {
 public:
  void cancel() { cancelled_.store(true, std::memory_order_release); }
  bool isCancelled() const { return cancelled_.load(std::memory_order_acquire); }

 private:
  std::atomic<bool> cancelled_{false};
};

// The handle of a scheduled task: a cancel token, never something to wait on. Dropping the
// handle does not cancel the task.
class TaskHandle {
 public:
  TaskHandle() = default;
  explicit TaskHandle(std::shared_ptr<TaskToken> token) : token_(std::move(token)) {}

  void cancel() const {
    if (token_) token_->cancel();
  }
  bool isCancelled() const { return token_ && token_->isCancelled(); }
  bool isValid() const { return token_ != nullptr; }

 private:
  std::shared_ptr<TaskToken> token_;
};

// Somewhere tasks run: the main thread, one serial queue, or the background pool.
class Executor {
 public:
  using Task = std::function<void()>;

  virtual ~Executor() = default;

  virtual TaskHandle post(Task task) = 0;
  virtual TaskHandle postAfter(Duration delay, Task task) = 0;
  // Runs `task` every `interval`, first after one interval, until cancelled.
  virtual TaskHandle postRepeating(Duration interval, Task task) = 0;
};

// Time and threads for the whole program. The real one runs main tasks on Qt's event loop and
// queues on worker threads; ManualScheduler runs everything on the calling thread in virtual time.
class Scheduler {
 public:
  virtual ~Scheduler() = default;

  // Monotonic.
  virtual TimePoint now() const = 0;

  virtual Executor& main() = 0;
  // The serial queue of that label, made on first use; tasks of one queue never overlap.
  virtual Executor& queue(const std::string& label) = 0;
  // Detached, concurrent work.
  virtual Executor& background() = 0;

  // Waits on a queue or background task, never on the main thread. Other executors' work goes on
  // meanwhile, so a queue can poll the world in steps of its clock. False, at once, when the
  // scheduler is shutting down: the task must then give up its work and return.
  [[nodiscard]] virtual bool pause(Duration duration) = 0;

  virtual bool isMainThread() const = 0;

  // Ends all scheduled work, on the main thread, before the world the tasks use goes away:
  // pending tasks of every executor are dropped, and running queue and background tasks are
  // waited for (their pauses and main-thread hops answer "cancelled" from now on). Later posts
  // are dropped. Safe to call more than once.
  virtual void shutdown() = 0;
  // Whether shutdown() has begun. Safe from any thread.
  virtual bool isShutDown() const = 0;
};

inline Duration seconds(double s) {
  return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(s));
}
inline Duration milliseconds(std::int64_t ms) { return std::chrono::milliseconds(ms); }

}  // namespace tarnwick
