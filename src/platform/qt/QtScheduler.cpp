#include "platform/qt/QtScheduler.h"

#include "platform/qt/MainWaker.h"

#include <QCoreApplication>
#include <QObject>
#include <QTimer>
#include <functional>
#include <stdexcept>
#include <vector>

namespace tarnwick {

namespace {

int toMilliseconds(Duration d) {
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(std::max(d, Duration{0})).count();
  return static_cast<int>(std::min<std::int64_t>(ms, std::numeric_limits<int>::max()));
}

}  // namespace

// Tasks cross to the main thread through this executor's own lock, and only a wake-up goes
// through Qt's event queue: every hand-off is then one the thread sanitizer can see. On the main
// thread each task becomes a Qt timer, since a timer must be started by the thread it fires on.
class QtScheduler::MainExecutor final : public Executor {
 public:
  explicit MainExecutor(const std::atomic<bool>& shutDown)
      : shutDown_(shutDown), waker_(std::make_unique<MainWaker>([this] { takeUp(); })) {}

  TaskHandle post(Task task) override { return enqueue(Duration{0}, 0, std::move(task)); }
  TaskHandle postAfter(Duration delay, Task task) override { return enqueue(delay, 0, std::move(task)); }
  TaskHandle postRepeating(Duration interval, Task task) override {
    return enqueue(interval, std::max(1, toMilliseconds(interval)), std::move(task));
  }

 private:
  struct Pending {
    std::shared_ptr<TaskToken> token;
    Task task;
    int delayMs = 0;
    int intervalMs = 0;  // non-zero for repeating tasks
  };

  TaskHandle enqueue(Duration delay, int intervalMs, Task task) {
    auto token = std::make_shared<TaskToken>();
    if (dropped(*token)) return TaskHandle(token);
    bool wake = false;
    {
      std::lock_guard lock(mutex_);
      pending_.push_back({token, std::move(task), toMilliseconds(delay), intervalMs});
      wake = !wakePosted_;
      wakePosted_ = true;
    }
    if (wake) waker_->wakeLater();
    return TaskHandle(token);
  }

  // On the main thread: starts a timer for each task posted since the last wake-up, in order.
  void takeUp() {
    std::vector<Pending> batch;
    {
      std::lock_guard lock(mutex_);
      batch.swap(pending_);
      wakePosted_ = false;
    }
    for (Pending& pending : batch) start(std::move(pending));
  }

  void start(Pending pending) {
    if (pending.intervalMs == 0) {
      QTimer::singleShot(pending.delayMs, waker_.get(),
                         [this, token = std::move(pending.token), task = std::move(pending.task)] {
                           if (!dropped(*token)) task();
                         });
      return;
    }
    auto* timer = new QTimer(waker_.get());
    timer->setInterval(pending.intervalMs);
    QObject::connect(timer, &QTimer::timeout, timer,
                     [this, timer, token = std::move(pending.token), task = std::move(pending.task)] {
                       if (dropped(*token)) {
                         timer->deleteLater();
                         return;
                       }
                       task();
                     });
    timer->start();
  }

  // Cancelled, or posted or due once shutdown began: cancels the token so that its holder sees it.
  bool dropped(TaskToken& token) const {
    if (shutDown_.load(std::memory_order_acquire)) token.cancel();
    return token.isCancelled();
  }

  const std::atomic<bool>& shutDown_;
  std::mutex mutex_;
  std::vector<Pending> pending_;
  bool wakePosted_ = false;
  // Lives until the scheduler goes, after every worker thread has been joined, so no thread
  // posts to it once it is gone.
  std::unique_ptr<MainWaker> waker_;
};

QtScheduler::QtScheduler()
    : mainThread_(std::this_thread::get_id()),
      main_(std::make_unique<MainExecutor>(shutDown_)),
      background_(std::make_unique<WorkerExecutor>("background", 4)) {}

QtScheduler::~QtScheduler() { shutdown(); }

TimePoint QtScheduler::now() const { return std::chrono::time_point_cast<Duration>(Clock::now()); }

Executor& QtScheduler::main() { return *main_; }
Executor& QtScheduler::background() { return *background_; }

Executor& QtScheduler::queue(const std::string& label) {
  std::lock_guard lock(queuesMutex_);
  auto& slot = queues_[label];
  if (!slot) {
    slot = std::make_unique<WorkerExecutor>(label, 1);
    if (isShutDown()) slot->stop();  // asked for late: it takes nothing
  }
  return *slot;
}

bool QtScheduler::pause(Duration duration) {
  if (isMainThread()) throw std::logic_error("the main thread never pauses");
  std::unique_lock lock(pauseMutex_);
  return !pauseWake_.wait_for(lock, duration, [this] { return isShutDown(); });
}

void QtScheduler::shutdown() {
  if (!isMainThread()) throw std::logic_error("the scheduler shuts down on the main thread");
  std::vector<WorkerExecutor*> executors{background_.get()};
  {
    // Queues are made on first use from any thread; one made once the flag is up takes nothing.
    std::lock_guard lock(queuesMutex_);
    for (auto& [label, queue] : queues_) executors.push_back(queue.get());
    // No queue takes up another task, and only then do the running ones stop waiting.
    for (WorkerExecutor* executor : executors) executor->stop();
    shutDown_.store(true, std::memory_order_release);
  }
  {
    std::lock_guard lock(pauseMutex_);
  }
  pauseWake_.notify_all();
  for (WorkerExecutor* executor : executors) executor->join();
}

bool QtScheduler::isMainThread() const { return std::this_thread::get_id() == mainThread_; }

}  // namespace tarnwick
