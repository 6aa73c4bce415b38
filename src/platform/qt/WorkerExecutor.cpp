#include "platform/qt/WorkerExecutor.h"

#include <algorithm>

namespace tarnwick {

WorkerExecutor::WorkerExecutor(std::string name, unsigned threads) : name_(std::move(name)) {
  for (unsigned i = 0; i < std::max(threads, 1u); ++i) threads_.emplace_back([this] { run(); });
}

WorkerExecutor::~WorkerExecutor() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& thread : threads_) thread.join();
}

TaskHandle WorkerExecutor::post(Task task) { return schedule({}, {}, std::move(task)); }
TaskHandle WorkerExecutor::postAfter(Duration delay, Task task) {
  return schedule(delay, {}, std::move(task));
}
TaskHandle WorkerExecutor::postRepeating(Duration interval, Task task) {
  return schedule(interval, std::max(interval, Duration{1}), std::move(task));
}

bool WorkerExecutor::runsOnCurrentThread() const {
  const auto id = std::this_thread::get_id();
  return std::any_of(threads_.begin(), threads_.end(), [&](const std::thread& t) { return t.get_id() == id; });
}

TaskHandle WorkerExecutor::schedule(Duration delay, Duration interval, Task task) {
  auto token = std::make_shared<TaskToken>();
  {
    std::lock_guard lock(mutex_);
    entries_.push(Entry{Clock::now() + std::max(delay, Duration{0}), nextSequence_++, token,
                        std::move(task), interval});
  }
  wake_.notify_one();
  return TaskHandle(token);
}

void WorkerExecutor::run() {
  std::unique_lock lock(mutex_);
  while (true) {
    if (stopping_) return;
    if (entries_.empty()) {
      wake_.wait(lock);
      continue;
    }
    const TimePoint due = entries_.top().due;
    if (due > Clock::now()) {
      wake_.wait_until(lock, due);
      continue;
    }
    Entry entry = entries_.top();
    entries_.pop();
    if (entry.token->isCancelled()) continue;
    lock.unlock();
    entry.task();
    lock.lock();
    if (entry.interval > Duration{0} && !entry.token->isCancelled()) {
      entry.due += entry.interval;
      entry.sequence = nextSequence_++;
      entries_.push(std::move(entry));
    }
  }
}

}  // namespace tarnwick
