// The simulated accessibility's observers: their registrations, run-loop sources and the
// focused-window notifications they hear.

#include <algorithm>

#include "platform/sim/SimAccessibilityElements.h"

namespace tarnwick {

using namespace simax;

// An observer as the world keeps it. Guarded by the world's lock.
struct SimAccessibility::Observer {
  std::int32_t pid = 0;
  // Held by shared pointer so that a task already on the main queue keeps the callback alive after
  // the observer itself is gone.
  std::shared_ptr<const AXObserverCallback> callback;
  // Pairs of element and notification name, in the order they were added. Duplicates are kept;
  // they do not multiply deliveries, since a focus change only asks whether one pair matches.
  std::vector<std::pair<AXElement, std::string>> registrations;
  bool inRunLoop = false;
  // Set once, when the client's handle is destroyed, and never cleared.
  bool ended = false;
};

// An observer's run-loop source. It shares the world's lock and may outlive the world.
class SimAccessibility::ObserverSource final : public RunLoopSource {
 public:
  ObserverSource(std::shared_ptr<SimWorldLock> lock, std::shared_ptr<Observer> observer)
      : lock_(std::move(lock)), observer_(std::move(observer)) {}

  void addToMainRunLoop() override {
    SimLocked locked(*lock_);
    // An ended observer stays out of the run loop, so a late call here cannot bring its
    // notifications back.
    if (!observer_->ended) observer_->inRunLoop = true;
  }
  void removeFromMainRunLoop() override {
    SimLocked locked(*lock_);
    observer_->inRunLoop = false;
  }

 private:
  std::shared_ptr<SimWorldLock> lock_;
  std::shared_ptr<Observer> observer_;
};

// The client's observer. It shares the world's lock and may outlive the world; destroying it
// ends its notifications, except those already posted to the main queue.
class SimAccessibility::ObserverHandle final : public AXObserver {
 public:
  // Members are initialized in declaration order: `lock_` and `observer_` must be declared before
  // `source_`, which is built from the first and takes over the parameter that the second has
  // copied.
  ObserverHandle(SimAccessibility& accessibility, std::shared_ptr<Observer> observer)
      : accessibility_(accessibility),
        lock_(accessibility.world_.worldLock()),
        observer_(observer),
        source_(lock_, std::move(observer)) {}

  ~ObserverHandle() override {
    std::shared_ptr<Observer> gone;  // released after the lock, with its callback
    SimLocked locked(*lock_);
    observer_->ended = true;
    observer_->inRunLoop = false;
    // The flags above live in the shared observer and can be set at any time, but `accessibility_`
    // may dangle once the world is gone, so the list is touched only after this check.
    if (!lock_->worldAlive(locked)) return;
    auto& observers = accessibility_.observers_;
    auto it = std::find(observers.begin(), observers.end(), observer_);
    if (it != observers.end()) {
      gone = std::move(*it);
      observers.erase(it);
    }
  }

  // Works in three steps: check that world and observer still exist, wait for the application with
  // the lock released, then take the lock again and register. The two early returns leave no entry
  // among the recorded calls.
  AXError addNotification(const AXElement& element, const std::string& notification) override {
    {
      SimLocked locked(*lock_);
      if (!lock_->worldAlive(locked) || observer_->ended) return AXError::invalidUIElement;
    }
    // Read without the lock because the pid is set before the observer is shared and does not
    // change afterwards.
    if (element.pid() != observer_->pid) return AXError::illegalArgument;
    const TimePoint start = accessibility_.world_.scheduler().now();
    AXError result = accessibility_.deliver(element);
    if (result == AXError::success) {
      const auto locked = accessibility_.world_.lock();
      const SimApplication* app = liveApplication(accessibility_.scene_, locked, observer_->pid);
      // The wait ran unlocked, so the application or window may have vanished meanwhile; the
      // element is resolved only now, under the same hold that adds the registration.
      if (!accessibility_.resolve(locked, element)) {
        result = AXError::invalidUIElement;
      } else if (app && app->observing == SimObserving::notificationsRefused) {
        result = AXError::cannotComplete;
      } else {
        observer_->registrations.emplace_back(element, notification);
      }
    }
    // Refused and timed-out registrations are recorded too, with the time taken before the wait.
    accessibility_.record(start, SimAXCall::Kind::observe, element, notification, result);
    return result;
  }

  RunLoopSource& runLoopSource() override { return source_; }

 private:
  SimAccessibility& accessibility_;  // only while the world is alive
  std::shared_ptr<SimWorldLock> lock_;
  std::shared_ptr<Observer> observer_;
  ObserverSource source_;
};

std::unique_ptr<AXObserver> SimAccessibility::createObserver(std::int32_t pid,
                                                             AXObserverCallback callback) {
  // An empty callback is turned away before anything is registered, so a delivery can call it
  // without checking.
  if (!callback) return nullptr;
  auto observer = std::make_shared<Observer>();
  observer->pid = pid;
  observer->callback = std::make_shared<const AXObserverCallback>(std::move(callback));
  {
    const auto locked = world_.lock();
    const SimApplication* app = liveApplication(scene_, locked, pid);
    // Missing permission, an application that is absent or terminated, and a refusal all give
    // null; the caller cannot tell them apart.
    if (!permissions_.permissions(locked).accessibility || !app ||
        app->observing == SimObserving::observerRefused)
      return nullptr;
    // Copied here and moved into the handle below: the world's list and the handle share one
    // observer, and the handle's destructor finds it again by pointer.
    observers_.push_back(observer);
  }
  return std::make_unique<ObserverHandle>(*this, std::move(observer));
}

// Collects the callbacks to run while the lock is held and posts them after releasing it.
void SimAccessibility::focusMayHaveMoved(std::int32_t pid, std::optional<std::uint32_t> before) {
  std::vector<std::shared_ptr<const AXObserverCallback>> due;
  std::uint32_t now = 0;
  {
    const auto locked = world_.lock();
    const SimApplication* app = liveApplication(scene_, locked, pid);
    const SimWindow* focused = app ? keyWindow(*app, scene_.displays(locked)) : nullptr;
    // With `before` 7 and window 7 still focused nothing is sent; with none before and 7 now,
    // observers hear of 7. Losing the last focused window sends nothing, as there is no window to
    // report.
    if (!focused || focused->number == before) return;
    now = focused->number;
    const AXElement appElement = application(pid);
    for (const auto& observer : observers_) {
      // An observer outside the run loop at this moment misses the change for good; nothing is
      // kept for when its source is added.
      if (observer->pid != pid || !observer->inRunLoop || observer->ended) continue;
      const bool registered = std::any_of(
          observer->registrations.begin(), observer->registrations.end(),
          [&appElement](const auto& registration) {
            return registration.first == appElement && registration.second == kFocusedWindowChanged;
          });
      if (registered) due.push_back(observer->callback);
    }
  }
  // Posted now, delivered on the main run loop: a notification on its way reaches its callback
  // even if the observer goes meanwhile.
  const AXElement window = windowElement(pid, now);
  for (auto& callback : due) {
    world_.scheduler().main().post(lifetime_.guard(
        [callback = std::move(callback), window] { (*callback)(window, kFocusedWindowChanged); }));
  }
}

std::size_t SimAccessibility::observerCount() const {
  const auto locked = world_.lock();
  return observers_.size();
}

std::size_t SimAccessibility::observersInRunLoop() const {
  const auto locked = world_.lock();
  return static_cast<std::size_t>(
      std::count_if(observers_.begin(), observers_.end(),
                    [](const auto& observer) { return observer->inRunLoop; }));
}

}  // namespace tarnwick
