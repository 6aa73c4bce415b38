/*
 * Worker threads share one heap of tasks ordered by due time, then by posting order, all guarded
 * by one mutex. The post methods funnel into schedule(), which queues an entry and wakes a worker;
 * run() sleeps until the earliest entry is due and runs it unlocked. Stopping empties the heap and
 * ends the loops, and joining then waits for tasks already running.
 */
#include "platform/qt/WorkerExecutor.h"

#include <algorithm>
#include <stdexcept>

namespace tarnwick {

WorkerExecutor::WorkerExecutor(std::string name, unsigned threads) : name_(std::move(name)) {
  for (unsigned i = 0; i < std::max(threads, 1u); ++i) {
    threads_.emplace_back([this] { run(); });
    threadIDs_.push_back(threads_.back().get_id());
  }
}

WorkerExecutor::~WorkerExecutor() { shutdown(); }

TaskHandle WorkerExecutor::post(Task task) { return schedule({}, {}, std::move(task)); }
TaskHandle WorkerExecutor::postAfter(Duration delay, Task task) {
  return schedule(delay, {}, std::move(task));
}
TaskHandle WorkerExecutor::postRepeating(Duration interval, Task task) {
  // At least one tick, because run() takes a zero interval to mean a task that runs once.
  return schedule(interval, std::max(interval, Duration{1}), std::move(task));
}

void WorkerExecutor::stop() {
  decltype(entries_) dropped;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    std::swap(dropped, entries_);
  }
  wake_.notify_all();
  // The dropped tasks go here, outside the lock: their captures may post (and be dropped).
}

void WorkerExecutor::join() {
  if (runsOnCurrentThread()) throw std::logic_error("a queue cannot wait for itself");
  for (auto& thread : threads_) {
    // Threads already joined are skipped, so the destructor may follow an explicit stop() and
    // join().
    if (thread.joinable()) thread.join();
  }
}

bool WorkerExecutor::runsOnCurrentThread() const {
  return std::find(threadIDs_.begin(), threadIDs_.end(), std::this_thread::get_id()) != threadIDs_.end();
}

TaskHandle WorkerExecutor::schedule(Duration delay, Duration interval, Task task) {
  auto token = std::make_shared<TaskToken>();
  {
    std::lock_guard lock(mutex_);
    if (stopping_) {
      token->cancel();
      return TaskHandle(token);
    }
    entries_.push(Entry{Clock::now() + std::max(delay, Duration{0}), nextSequence_++, token,
                        std::move(task), interval});
  }
  wake_.notify_one();
  return TaskHandle(token);
}

void WorkerExecutor::run() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (entries_.empty()) {
      wake_.wait(lock);
      continue;
    }
    const TimePoint due = entries_.top().due;
    if (due > Clock::now()) {
      // A newly posted task can end this wait early, so the loop looks at the top again instead of
      // assuming the same entry is due.
      wake_.wait_until(lock, due);
      continue;
    }
    // Moving leaves the due time and sequence that the heap compares untouched.
    Entry entry = std::move(const_cast<Entry&>(entries_.top()));
    entries_.pop();
    lock.unlock();
    // Cancelling does not remove an entry from the heap; it stays until due and is skipped here.
    if (!entry.token->isCancelled()) entry.task();
    lock.lock();
    if (entry.interval > Duration{0} && !entry.token->isCancelled() && !stopping_) {
      // Counted from the previous due time, so run time adds no drift. With a 100 ms interval, a
      // run due at 0 that ends at 250 is next due at 100 and starts without waiting, catching up
      // on missed turns.
      entry.due += entry.interval;
      entry.sequence = nextSequence_++;
      entries_.push(std::move(entry));
      continue;
    }
    // The task's captures go outside the lock: their destructors may post here.
    lock.unlock();
    entry.task = nullptr;
    lock.lock();
  }
}

}  // namespace tarnwick
