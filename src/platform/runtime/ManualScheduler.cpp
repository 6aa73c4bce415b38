/*
 * Plays all executors on the calling thread from one set of entries, ordered by due time and then
 * by posting sequence. Every post goes through schedule() into that set; runUntilIdle(),
 * advance(), advanceTo() and pause() all reach runNext(), which takes out one entry, moves the
 * clock up to its due time and calls the task. A task that pauses enters runNext() again from
 * inside, so the stack of running executors tells which thread is being played, and each
 * executor's busy count tells which serial queues are blocked. Nothing here locks, so all calls
 * must come from one thread.
 */
#include "platform/runtime/ManualScheduler.h"

#include <algorithm>
#include <stdexcept>

namespace tarnwick {

class ManualScheduler::ManualExecutor final : public Executor {
 public:
  ManualExecutor(ManualScheduler& owner, bool serial, bool isMain)
      : owner_(owner), serial_(serial), isMain_(isMain) {}

  TaskHandle post(Task task) override {
    return owner_.schedule(this, Duration{0}, {}, std::move(task));
  }
  TaskHandle postAfter(Duration delay, Task task) override {
    return owner_.schedule(this, delay, {}, std::move(task));
  }
  TaskHandle postRepeating(Duration interval, Task task) override {
    // runNext() tells repeating entries by an interval above zero, so a zero interval would pass
    // for a task that runs once.
    if (interval <= Duration{0}) throw std::invalid_argument("repeating interval must be positive");
    return owner_.schedule(this, interval, interval, std::move(task));
  }

  bool serial() const { return serial_; }
  bool isMain() const { return isMain_; }
  int busy = 0;

 private:
  ManualScheduler& owner_;
  bool serial_;
  bool isMain_;
};

ManualScheduler::ManualScheduler()
    : main_(std::make_unique<ManualExecutor>(*this, true, true)),
      background_(std::make_unique<ManualExecutor>(*this, false, false)) {}

ManualScheduler::~ManualScheduler() {
  for (Entry* entry : entries_) delete entry;
}

Executor& ManualScheduler::main() { return *main_; }
Executor& ManualScheduler::background() { return *background_; }

Executor& ManualScheduler::queue(const std::string& label) {
  auto& slot = queues_[label];
  if (!slot) slot = std::make_unique<ManualExecutor>(*this, true, false);
  return *slot;
}

bool ManualScheduler::isMainThread() const {
  // The test body itself stands for the main thread.
  return running_.empty() || running_.back()->isMain();
}

TaskHandle ManualScheduler::schedule(ManualExecutor* executor, Duration delay, Duration interval,
                                     Executor::Task task) {
  auto token = std::make_shared<TaskToken>();
  if (shutDown_) {
    token->cancel();
    return TaskHandle(token);
  }
  // A negative delay counts as due now. The sequence number also keeps entries with equal due
  // times distinct, as the set would otherwise refuse the second one.
  auto* entry = new Entry{now_ + std::max(delay, Duration{0}),
                          nextSequence_++,
                          executor,
                          token,
                          std::move(task),
                          interval};
  entries_.insert(entry);
  return TaskHandle(token);
}

// True means progress, be it a task run or a cancelled entry thrown away. The search starts afresh
// on each call because a task may change the set.
bool ManualScheduler::runNext(TimePoint limit) {
  if (shutDown_) return false;
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    Entry* entry = *it;
    if (entry->due > limit) return false;
    if (entry->token->isCancelled()) {
      entries_.erase(it);
      delete entry;
      return true;
    }
    ManualExecutor* executor = entry->executor;
    if (executor->serial() && executor->busy > 0) continue;

    // The entry leaves the set before its task runs: the task may call shutdown(), which deletes
    // what the set holds, and the entry is still needed afterwards.
    entries_.erase(it);
    now_ = std::max(now_, entry->due);
    ++executor->busy;
    running_.push_back(executor);
    struct Done {
      ManualScheduler* self;
      ManualExecutor* executor;
      ~Done() {
        self->running_.pop_back();
        --executor->busy;
      }
    };
    {
      Done done{this, executor};
      if (entry->interval > Duration{0}) {
        // A repeating task keeps its callable; run a copy so re-posting stays safe.
        auto task = entry->task;
        task();
      } else {
        entry->task();
      }
    }
    if (entry->interval > Duration{0} && !entry->token->isCancelled() && !shutDown_) {
      // Counted from the last due time, not from the clock: with an interval of 10, a run due at
      // 10 that pauses until 25 is next due at 20, so it runs late but keeps its rhythm.
      entry->due += entry->interval;
      entry->sequence = nextSequence_++;
      entries_.insert(entry);
    } else {
      delete entry;
    }
    return true;
  }
  return false;
}

void ManualScheduler::runUntil(TimePoint limit) {
  while (runNext(limit)) {
  }
}

void ManualScheduler::runUntilIdle() { runUntil(now_); }

void ManualScheduler::advance(Duration duration) { advanceTo(now_ + duration); }

void ManualScheduler::advanceTo(TimePoint when) {
  runUntil(when);
  // A pausing task may have taken the clock past the limit, and time must not run backwards.
  now_ = std::max(now_, when);
}

bool ManualScheduler::pause(Duration duration) {
  if (isMainThread()) throw std::logic_error("the main thread never pauses");
  if (shutDown_) return false;
  // A zero pause still runs what is due now, which runOnMainAndWait() relies on.
  const TimePoint target = now_ + std::max(duration, Duration{0});
  runUntil(target);
  if (shutDown_) return false;
  now_ = std::max(now_, target);
  return true;
}

void ManualScheduler::shutdown() {
  shutDown_ = true;
  // The task running now (if shutdown came from inside one) is not in the set; it finishes.
  // Dropped tasks may post from their destructors; those posts are dropped too.
  auto dropped = std::move(entries_);
  entries_.clear();
  for (Entry* entry : dropped) {
    entry->token->cancel();
    delete entry;
  }
}

std::size_t ManualScheduler::pendingCount() const {
  return static_cast<std::size_t>(std::count_if(
      entries_.begin(), entries_.end(), [](const Entry* e) { return !e->token->isCancelled(); }));
}

}  // namespace tarnwick
