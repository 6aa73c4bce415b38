#include "services/windows/WindowSnapper.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <optional>

#include "platform/runtime/MainThreadHop.h"
#include "services/switcher/WindowMenuEntry.h"
#include "services/windows/WindowAccess.h"

namespace tarnwick {

namespace {

using std::chrono::milliseconds;

// Applications get this long to answer each message through their application element.
constexpr double kMessagingTimeout = 0.2;
constexpr Duration kFullScreenPoll = milliseconds(80);
constexpr Duration kFullScreenLimit = std::chrono::seconds(2);
constexpr Duration kFramePoll = milliseconds(25);
constexpr Duration kFrameLimit = milliseconds(450);
constexpr Duration kFillSettle = milliseconds(350);

}  // namespace

class WindowSnapper::Core : public std::enable_shared_from_this<Core> {
 public:
  explicit Core(const Platform& platform)
      : scheduler_(platform.scheduler),
        screens_(platform.screens),
        process_(platform.process),
        menus_(platform.accessibility, platform.frameworkStrings),
        queue_(platform.scheduler.queue(kQueueLabel)) {}

  void perform(SnapAction action, std::int32_t pid) {
    std::vector<DisplayBounds> displays = DisplayBounds::current(screens_);
    if (action == SnapAction::maximize) {
      enqueue([pid, displays = std::move(displays)](Core& core) { core.maximize(pid, displays); });
      return;
    }
    enqueue([action, pid, displays = std::move(displays)](Core& core) {
      core.step(pid, [&] {
        const AXElement app = core.applicationElement(pid);
        const auto window = core.access().element(app, "AXFocusedWindow");
        if (!window || core.isFullScreen(*window)) return;
        core.apply(action, *window, displays);
      });
    });
  }

  std::vector<Remembered> remembered() const {
    std::lock_guard lock(historyMutex_);
    return history_;
  }

  // The snapper is going: queued actions are dropped and the running one stops at its next step.
  void cancel() { cancelled_.store(true, std::memory_order_release); }

 private:
  // Thrown inside a queued action to give it up: the snapper is gone or the program is quitting.
  struct Abandoned {};

  const WindowAccess& access() const { return menus_.access(); }
  Accessibility& accessibility() const { return menus_.accessibility(); }

  bool isOwn(std::int32_t pid) const { return pid == process_.processIdentifier(); }

  // Queued actions reach the core weakly and hold it only while they run, so a snapper that
  // goes away never waits for them and leaves nothing behind in the queue.
  void enqueue(std::function<void(Core&)> action) {
    queue_.post([weak = weak_from_this(), action = std::move(action)] {
      auto core = weak.lock();
      if (!core || core->cancelled_.load(std::memory_order_acquire)) return;
      try {
        action(*core);
      } catch (const Abandoned&) {
      }
    });
  }

  // One accessibility step of an action. Calls on the program's own windows are made on the
  // main thread while the snap queue waits; the main thread never waits on the queue, so this
  // cannot deadlock.
  template <typename Step>
  auto step(std::int32_t pid, Step&& work) -> std::invoke_result_t<Step&> {
    using Result = std::invoke_result_t<Step&>;
    if (cancelled_.load(std::memory_order_acquire)) throw Abandoned{};
    if (!isOwn(pid)) return work();
    if constexpr (std::is_void_v<Result>) {
      if (!runOnMainAndWait(scheduler_, std::function<void()>(work))) throw Abandoned{};
    } else {
      auto result = runOnMainAndWait(scheduler_, work);
      if (!result) throw Abandoned{};
      return std::move(*result);
    }
  }

  // Waits on the snap queue through the scheduler's clock.
  void wait(Duration duration) {
    if (cancelled_.load(std::memory_order_acquire) || !scheduler_.pause(duration))
      throw Abandoned{};
  }

  AXElement applicationElement(std::int32_t pid) {
    AXElement app = accessibility().application(pid);
    app.setMessagingTimeout(kMessagingTimeout);
    return app;
  }

  // A failed read, or a value that is not a Boolean, counts as not in full screen.
  bool isFullScreen(const AXElement& window) {
    const AXAttributeRead read = accessibility().copyAttributeValue(window, "AXFullScreen");
    return read.error == AXError::success && read.value && read.value->boolean() == true;
  }

  void apply(SnapAction action, const AXElement& window,
             const std::vector<DisplayBounds>& displays) {
    const auto frame = access().frame(window);
    if (!frame) return;
    const auto display = DisplayBounds::best(*frame, displays);
    if (!display) return;
    const Rect& u = display->usable;
    const double half = std::floor(u.size.width * 0.5);

    switch (action) {
      case SnapAction::left:
      case SnapAction::right: {
        const Rect target = action == SnapAction::left
                                ? Rect{{u.minX(), u.minY()}, {half, u.size.height}}
                                : Rect{{u.minX() + half, u.minY()},
                                       {u.size.width - half, u.size.height}};
        if (access().setFrame(target, window)) remember(*frame, window);
        return;
      }
      case SnapAction::restore: {
        auto entry = std::find_if(history_.begin(), history_.end(),
                                  [&window](const Remembered& r) { return r.window == window; });
        if (entry == history_.end()) {
          accessibility().setAttributeValue(window, "AXMinimized", AXValue(true));
          return;
        }
        // A restore that cannot be written keeps the entry, so a later restore tries again.
        if (access().setFrame(entry->rect, window)) {
          std::lock_guard lock(historyMutex_);
          history_.erase(entry);
        }
        return;
      }
      case SnapAction::maximize: return;  // queued on its own road
    }
  }

  void maximize(std::int32_t pid, std::vector<DisplayBounds> displays) {
    const AXElement app = applicationElement(pid);
    const auto window = step(pid, [&] { return access().element(app, "AXFocusedWindow"); });
    if (!window) return;

    if (step(pid, [&] { return isFullScreen(*window); })) {
      if (!leaveFullScreen(*window, pid)) return;
      // The window may have come out of full screen on another display.
      auto current = runOnMainAndWait(scheduler_,
                                      [this] { return DisplayBounds::current(screens_); });
      if (!current) throw Abandoned{};
      displays = std::move(*current);
    }

    const auto before = step(pid, [&] { return access().frame(*window); });
    if (!before) return;
    const auto display = DisplayBounds::best(*before, displays);
    if (!display) return;
    const Rect target = display->usable;

    if (matches(*before, target)) {
      remember(*before, *window);
      return;
    }
    // The application's own fill command resizes the way it wants to; only when the frame does
    // not settle on the target does the frame get written directly.
    if (step(pid, [&] { return WindowMenuEntry::fill(menus_, *window, app); }) &&
        waitForFrame(target, *window, pid, kFillSettle)) {
      remember(*before, *window);
      return;
    }
    step(pid, [&] { return access().setFrame(target, *window); });
    if (waitForFrame(target, *window, pid, Duration{0})) {
      remember(*before, *window);
      return;
    }
    const auto after = step(pid, [&] { return access().frame(*window); });
    if (!after || matches(*after, *before)) return;
    // It moved, if not onto the target: a restore should still bring it back.
    remember(*before, *window);
  }

  // Asks the window out of full screen and waits until two polls in a row find it out, with
  // the same non-empty frame.
  bool leaveFullScreen(const AXElement& window, std::int32_t pid) {
    // The limit counts from the request: one answered only after it leaves no time to wait.
    const TimePoint deadline = scheduler_.now() + kFullScreenLimit;
    const AXError asked = step(pid, [&] {
      return accessibility().setAttributeValue(window, "AXFullScreen", AXValue(false));
    });
    if (asked != AXError::success) return false;
    if (!(scheduler_.now() < deadline)) return false;
    std::optional<Rect> previous;
    for (;;) {
      wait(kFullScreenPoll);
      const auto current = step(pid, [&]() -> std::optional<Rect> {
        const AXAttributeRead read = accessibility().copyAttributeValue(window, "AXFullScreen");
        if (read.error != AXError::success || !read.value || read.value->boolean() != false)
          return std::nullopt;
        return access().frame(window);
      });
      if (!current) {
        previous.reset();
      } else {
        if (previous && !current->isEmpty() && *current == *previous) return true;
        previous = current;
      }
      if (!(scheduler_.now() < deadline)) return false;
    }
  }

  // Polls the frame until it has matched the target for `stable` (at once for zero), within
  // 0.45 s plus that time.
  bool waitForFrame(const Rect& target, const AXElement& window, std::int32_t pid,
                    Duration stable) {
    const TimePoint deadline = scheduler_.now() + kFrameLimit + stable;
    std::optional<TimePoint> since;
    for (;;) {
      const auto frame = step(pid, [&] { return access().frame(window); });
      if (frame && matches(*frame, target)) {
        const TimePoint now = scheduler_.now();
        if (!since) since = now;
        if (now - *since >= stable) return true;
      } else {
        since.reset();
      }
      wait(kFramePoll);
      if (!(scheduler_.now() < deadline)) return false;
    }
  }

  // Keeps the frame from before the first snap; the oldest entry goes when the list is full.
  void remember(const Rect& frame, const AXElement& window) {
    const bool known = std::any_of(history_.begin(), history_.end(),
                                   [&window](const Remembered& r) { return r.window == window; });
    if (known) return;
    std::lock_guard lock(historyMutex_);
    if (history_.size() >= kHistoryLimit) history_.erase(history_.begin());
    history_.push_back({window, frame});
  }

  Scheduler& scheduler_;
  Screens& screens_;
  ProcessInfo& process_;
  WindowMenuReader menus_;
  Executor& queue_;
  std::atomic<bool> cancelled_{false};
  // Only the snap queue's work changes it; the lock is for inspection from elsewhere.
  std::vector<Remembered> history_;
  mutable std::mutex historyMutex_;
};

WindowSnapper::WindowSnapper(const Platform& platform) : core_(std::make_shared<Core>(platform)) {}

WindowSnapper::~WindowSnapper() { core_->cancel(); }

void WindowSnapper::perform(SnapAction action, std::int32_t pid) { core_->perform(action, pid); }

std::vector<WindowSnapper::Remembered> WindowSnapper::remembered() const {
  return core_->remembered();
}

bool WindowSnapper::matches(const Rect& a, const Rect& b) {
  return std::abs(a.minX() - b.minX()) < 1 && std::abs(a.minY() - b.minY()) < 1 &&
         std::abs(a.maxX() - b.maxX()) < 1 && std::abs(a.maxY() - b.maxY()) < 1;
}

}  // namespace tarnwick
