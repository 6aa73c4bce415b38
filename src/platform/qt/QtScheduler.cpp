#include "platform/qt/QtScheduler.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <stdexcept>

namespace tarnwick {

namespace {

int toMilliseconds(Duration d) {
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(std::max(d, Duration{0})).count();
  return static_cast<int>(std::min<std::int64_t>(ms, std::numeric_limits<int>::max()));
}

}  // namespace

class QtScheduler::MainExecutor final : public Executor {
 public:
  MainExecutor() : context_(std::make_unique<QObject>()) {}

  TaskHandle post(Task task) override { return postAfter(Duration{0}, std::move(task)); }

  TaskHandle postAfter(Duration delay, Task task) override {
    auto token = std::make_shared<TaskToken>();
    const int ms = toMilliseconds(delay);
    // Hop to the main thread first: a timer must be started by the thread it fires on.
    QMetaObject::invokeMethod(
        context_.get(),
        [context = context_.get(), token, ms, task = std::move(task)]() mutable {
          QTimer::singleShot(ms, context, [token, task = std::move(task)] {
            if (!token->isCancelled()) task();
          });
        },
        Qt::QueuedConnection);
    return TaskHandle(token);
  }

  TaskHandle postRepeating(Duration interval, Task task) override {
    auto token = std::make_shared<TaskToken>();
    const int ms = std::max(1, toMilliseconds(interval));
    QMetaObject::invokeMethod(
        context_.get(),
        [context = context_.get(), token, ms, task = std::move(task)]() mutable {
          auto* timer = new QTimer(context);
          timer->setInterval(ms);
          QObject::connect(timer, &QTimer::timeout, timer, [timer, token, task = std::move(task)] {
            if (token->isCancelled()) {
              timer->deleteLater();
              return;
            }
            task();
          });
          timer->start();
        },
        Qt::QueuedConnection);
    return TaskHandle(token);
  }

 private:
  std::unique_ptr<QObject> context_;
};

QtScheduler::QtScheduler()
    : mainThread_(std::this_thread::get_id()),
      main_(std::make_unique<MainExecutor>()),
      background_(std::make_unique<WorkerExecutor>("background", 4)) {}

QtScheduler::~QtScheduler() = default;

TimePoint QtScheduler::now() const { return std::chrono::time_point_cast<Duration>(Clock::now()); }

Executor& QtScheduler::main() { return *main_; }
Executor& QtScheduler::background() { return *background_; }

Executor& QtScheduler::queue(const std::string& label) {
  std::lock_guard lock(queuesMutex_);
  auto& slot = queues_[label];
  if (!slot) slot = std::make_unique<WorkerExecutor>(label, 1);
  return *slot;
}

void QtScheduler::pause(Duration duration) {
  if (isMainThread()) throw std::logic_error("the main thread never pauses");
  std::this_thread::sleep_for(duration);
}

bool QtScheduler::isMainThread() const { return std::this_thread::get_id() == mainThread_; }

}  // namespace tarnwick
