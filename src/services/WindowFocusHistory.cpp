#include "services/WindowFocusHistory.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "platform/MainThreadHop.h"
#include "services/WindowCatalog.h"

namespace tarnwick {

namespace {

constexpr const char* kFocusNotification = "AXFocusedWindowChanged";

// Whether the window focused now is the switch's target.
bool isTarget(const WindowFocusRecord& focused, const SwitchWindow& target) {
  const auto number = target.windowNumber();
  if (!focused.windowID || !number) {
    if (target.element) return focused.element == target.element;
    return focused.title == target.windowTitle;
  }
  return *focused.windowID == *number;
}

}  // namespace

// The state of the history, confined to its queue (the records also to a lock, for snapshots).
// Queued work and the observer's callback reach it weakly; the history holds the only owning
// reference and stops it when it goes.
class WindowFocusHistory::Core : public std::enable_shared_from_this<Core> {
 public:
  Core(const Platform& platform, DidFocus didFocus, LifetimeToken owner)
      : catalog_(platform),
        queue_(platform.scheduler.queue(kQueueLabel)),
        didFocus_(std::move(didFocus)),
        owner_(std::move(owner)) {}

  ~Core() { dropObserver(); }

  void stop() { stopped_.store(true, std::memory_order_release); }

  void post(std::function<void(Core&)> work) {
    queue_.post([weak = weak_from_this(), work = std::move(work)] {
      auto core = weak.lock();
      if (core && !core->stopped_.load(std::memory_order_acquire)) work(*core);
    });
  }

  std::vector<WindowFocusRecord> records() const {
    std::lock_guard lock(recentMutex_);
    return recent_;
  }

  void retarget(std::optional<std::int32_t> target) {
    dropObserver();
    pid_ = target;
    if (!target) {
      std::lock_guard lock(recentMutex_);
      recent_.clear();
      pending_.reset();
      return;
    }
    const AXElement app = catalog_.applicationElement(*target);
    const std::uint64_t serial = ++observerSerial_;
    // The callback holds the core weakly: a notification that arrives after the history is gone
    // finds nothing to do.
    auto callback = [weak = weak_from_this(), serial](const AXElement&, const std::string&) {
      if (auto core = weak.lock()) core->post([serial](Core& c) { c.focusChanged(serial); });
    };
    if (auto observer = catalog_.accessibility().createObserver(*target, std::move(callback))) {
      if (observer->addNotification(app, kFocusNotification) == AXError::success) {
        observer_ = std::move(observer);
        observer_->runLoopSource().addToMainRunLoop();
      }
    }
    // Whatever became of the observer, the window focused now counts.
    record(app);
  }

  void announce(const SwitchWindow& target, const std::optional<SwitchWindow>& source) {
    if (source) {
      remember({source->app.pid, source->element, source->windowTitle, source->windowNumber()});
    }
    pending_ = PendingSwitch{target, source ? std::optional(source->app.pid) : std::nullopt,
                             catalog_.scheduler().now() + kSwitchGuard};
  }

 private:
  struct PendingSwitch {
    SwitchWindow target;
    std::optional<std::int32_t> sourcePID;
    TimePoint deadline;
  };

  void focusChanged(std::uint64_t serial) {
    if (!observer_ || serial != observerSerial_ || !pid_) return;
    record(catalog_.applicationElement(*pid_));
  }

  void dropObserver() {
    if (!observer_) return;
    observer_->runLoopSource().removeFromMainRunLoop();
    observer_.reset();
  }

  void record(const AXElement& app) {
    if (!pid_) return;
    const std::int32_t pid = *pid_;
    const auto focused = readFocus(pid, app);
    if (!focused || filtered(*focused)) return;
    remember(*focused);
    catalog_.scheduler().main().post([owner = owner_, didFocus = didFocus_, pid] {
      if (owner.isAlive() && didFocus) didFocus(pid);
    });
  }

  // The application's focused window as a record; none when it cannot be read.
  std::optional<WindowFocusRecord> readFocus(std::int32_t pid, const AXElement& app) const {
    auto read = [&]() -> std::optional<WindowFocusRecord> {
      auto window = catalog_.access().element(app, "AXFocusedWindow");
      if (!window) return std::nullopt;
      window->setMessagingTimeout(WindowCatalog::kMessagingTimeout);
      return WindowFocusRecord{pid, window,
                               catalog_.access().windowTitle(*window, catalog_.names(pid)),
                               catalog_.access().windowNumber(*window)};
    };
    if (catalog_.isOwn(pid) && !catalog_.scheduler().isMainThread()) {
      // The program's own windows are read on the main thread; the queue waits for the record.
      auto own = runOnMainAndWait(catalog_.scheduler(), read);
      return own ? *own : std::nullopt;
    }
    return read();
  }

  // Whether a switch in progress makes this focus change noise to ignore.
  bool filtered(const WindowFocusRecord& focused) {
    if (!pending_) return false;
    const bool guarding = catalog_.scheduler().now() < pending_->deadline;
    if (guarding && focused.pid == pending_->target.app.pid)
      return !isTarget(focused, pending_->target);
    if (guarding && pending_->sourcePID == focused.pid) return true;
    pending_.reset();
    return false;
  }

  void remember(const WindowFocusRecord& record) {
    std::lock_guard lock(recentMutex_);
    std::erase_if(recent_, [&](const WindowFocusRecord& r) { return r.denotesSameWindow(record); });
    recent_.insert(recent_.begin(), record);
    if (recent_.size() > kLimit) recent_.pop_back();
  }

  const WindowCatalog catalog_;
  Executor& queue_;
  const DidFocus didFocus_;
  const LifetimeToken owner_;
  std::atomic<bool> stopped_{false};

  std::optional<std::int32_t> pid_;
  std::unique_ptr<AXObserver> observer_;
  std::uint64_t observerSerial_ = 0;
  std::optional<PendingSwitch> pending_;
  mutable std::mutex recentMutex_;
  std::vector<WindowFocusRecord> recent_;
};

WindowFocusHistory::WindowFocusHistory(const Platform& platform, DidFocus didFocus) {
  // Made here, once the lifetime member it takes a token of exists.
  core_ = std::make_shared<Core>(platform, std::move(didFocus), lifetime_.token());
}

WindowFocusHistory::~WindowFocusHistory() { core_->stop(); }

void WindowFocusHistory::watch(std::optional<std::int32_t> pid) {
  if (pid == requested_) return;
  requested_ = pid;
  core_->post([pid](Core& core) { core.retarget(pid); });
}

void WindowFocusHistory::willSelect(const SwitchWindow& target,
                                    const std::optional<SwitchWindow>& source) {
  core_->post([target, source](Core& core) { core.announce(target, source); });
}

std::vector<WindowFocusRecord> WindowFocusHistory::snapshot() const { return core_->records(); }

WindowFocusHistory::Snapshot WindowFocusHistory::snapshotSource() const {
  return [weak = std::weak_ptr<Core>(core_)]() -> std::vector<WindowFocusRecord> {
    if (auto core = weak.lock()) return core->records();
    return {};
  };
}

}  // namespace tarnwick
