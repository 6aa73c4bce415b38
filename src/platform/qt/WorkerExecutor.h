#pragma once

#include <condition_variable>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

#include "platform/runtime/Scheduler.h"

namespace tarnwick {

// Runs tasks on threads of its own, each at its due time. With one thread it is a serial queue;
// with several, the background pool.
class WorkerExecutor final : public Executor {
 public:
  WorkerExecutor(std::string name, unsigned threads);
  // Shuts down.
  ~WorkerExecutor() override;

  TaskHandle post(Task task) override;
  TaskHandle postAfter(Duration delay, Task task) override;
  TaskHandle postRepeating(Duration interval, Task task) override;

  // Drops the pending tasks and waits for the running ones; later posts are dropped. Never from
  // one of its own threads.
  void shutdown() {
    stop();
    join();
  }
  // The two halves of shutdown(): taking no more tasks, then waiting for the running ones.
  void stop();
  void join();

  bool runsOnCurrentThread() const;

 private:
  struct Entry {
    TimePoint due;
    std::uint64_t sequence;
    std::shared_ptr<TaskToken> token;
    Task task;
    Duration interval;
    bool operator>(const Entry& other) const {
      return due != other.due ? due > other.due : sequence > other.sequence;
    }
  };

  TaskHandle schedule(Duration delay, Duration interval, Task task);
  void run();

  std::string name_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> entries_;
  std::uint64_t nextSequence_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
  std::vector<std::thread::id> threadIDs_;
};

}  // namespace tarnwick
