#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/runtime/Scheduler.h"

namespace tarnwick {

// A scheduler for tests: a virtual clock that only moves when the test says so, and every
// executor run on the calling thread, in order of due time and then of posting. A queue task that
// pauses lets the other executors' due work run in the meantime, as real threads would, while its
// own queue stays blocked. Nothing runs until the test calls runUntilIdle() or advance().
// After shutdown() nothing runs at all, and every pause answers "cancelled".
class ManualScheduler final : public Scheduler {
 public:
  ManualScheduler();
  ~ManualScheduler() override;

  TimePoint now() const override { return now_; }
  Executor& main() override;
  Executor& queue(const std::string& label) override;
  Executor& background() override;
  [[nodiscard]] bool pause(Duration duration) override;
  bool isMainThread() const override;
  void shutdown() override;
  bool isShutDown() const override { return shutDown_; }

  // Runs everything that is due now, including what that work posts for now.
  void runUntilIdle();
  // Moves the clock forward, running each task at its due time.
  void advance(Duration duration);
  void advanceTo(TimePoint when);

  // Tasks waiting to run, repeating ones included; cancelled ones are not counted.
  std::size_t pendingCount() const;
  // Whether a queue of this label has been asked for.
  bool hasQueue(const std::string& label) const { return queues_.count(label) != 0; }

 private:
  class ManualExecutor;
  struct Entry {
    TimePoint due;
    std::uint64_t sequence = 0;
    ManualExecutor* executor = nullptr;
    std::shared_ptr<TaskToken> token;
    Executor::Task task;
    Duration interval{0};  // non-zero for repeating tasks
  };
  struct EntryOrder {
    bool operator()(const Entry* a, const Entry* b) const {
      return a->due != b->due ? a->due < b->due : a->sequence < b->sequence;
    }
  };

  TaskHandle schedule(ManualExecutor* executor, Duration delay, Duration interval,
                      Executor::Task task);
  // Runs the earliest entry due by `limit` whose executor is free; false when there is none.
  bool runNext(TimePoint limit);
  void runUntil(TimePoint limit);

  TimePoint now_{};
  std::uint64_t nextSequence_ = 0;
  std::set<Entry*, EntryOrder> entries_;
  std::unique_ptr<ManualExecutor> main_;
  std::unique_ptr<ManualExecutor> background_;
  std::map<std::string, std::unique_ptr<ManualExecutor>> queues_;
  std::vector<ManualExecutor*> running_;
  bool shutDown_ = false;
};

}  // namespace tarnwick
