#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/qt/WorkerExecutor.h"
#include "platform/runtime/Scheduler.h"

class QObject;

namespace tarnwick {

// The real scheduler: main tasks on the Qt event loop of the thread that made it, each named
// queue on a thread of its own, detached work on a small pool. Shut it down (or destroy it) once
// the event loop has ended and before the world the tasks use goes away.
class QtScheduler final : public Scheduler {
 public:
  QtScheduler();
  ~QtScheduler() override;

  TimePoint now() const override;
  Executor& main() override;
  Executor& queue(const std::string& label) override;
  Executor& background() override;
  [[nodiscard]] bool pause(Duration duration) override;
  bool isMainThread() const override;
  void shutdown() override;
  bool isShutDown() const override { return shutDown_.load(std::memory_order_acquire); }

 private:
  class MainExecutor;
  std::thread::id mainThread_;
  std::atomic<bool> shutDown_{false};
  // Wakes pausing tasks when shutdown begins.
  std::mutex pauseMutex_;
  std::condition_variable pauseWake_;
  std::unique_ptr<MainExecutor> main_;
  std::mutex queuesMutex_;
  std::map<std::string, std::unique_ptr<WorkerExecutor>> queues_;
  std::unique_ptr<WorkerExecutor> background_;
};

}  // namespace tarnwick
