/*
 * Keeps an up-to-date list of windows ready, so that a caller can be given one without waiting for
 * a scan. track() starts a monitor that samples the window surfaces in the background; a changed
 * sample, or a new front process, leads to invalidate() and then refresh(), which loads a list in
 * the background and hands it to apply() on the main thread. One scan runs at a time, and changes
 * during it set dirty_, so that apply() starts another. Switching tracking off raises generation_,
 * which makes replies and samples still on their way harmless.
 */
#include "services/switcher/WindowInventory.h"

#include <algorithm>
#include <unordered_map>

#include "platform/runtime/QueueReply.h"
#include "services/switcher/SwitchWindowLoader.h"

namespace tarnwick {

namespace {

// The strongest evidence both sides have decides alone: two different window numbers mean
// different windows even if their elements are equal. Menu items are compared only when numbers
// and elements cannot be. With nothing in common the answer is false.
bool sameWindow(const SwitchWindow& a, const SwitchWindow& b) {
  const auto numberA = a.windowNumber();
  const auto numberB = b.windowNumber();
  if (numberA && numberB) return *numberA == *numberB;
  if (a.element && b.element) return *a.element == *b.element;
  if (a.menuEntry && b.menuEntry) return a.menuEntry->item == b.menuEntry->item;
  return false;
}

}  // namespace

WindowInventory::WindowInventory(const Platform& platform, const WindowFocusHistory& history,
                                 Publish publish)
    : catalog_(std::make_shared<const WindowCatalog>(platform)),
      history_(history.snapshotSource()),
      publish_(std::move(publish)) {}

WindowInventory::~WindowInventory() {
  if (scan_) scan_->cancel();
  if (monitor_) monitor_->cancel();
}

void WindowInventory::track(bool enabled, std::optional<std::int32_t> frontPID) {
  if (enabled == enabled_ && frontPID == frontPID_) return;
  enabled_ = enabled;
  frontPID_ = frontPID;
  if (enabled) {
    // A change of front process keeps the running monitor, whose generation is still the current
    // one.
    if (!monitor_) monitorSurfaces();
    invalidate();
    return;
  }
  ++generation_;
  if (scan_) scan_->cancel();
  scan_.reset();
  if (monitor_) monitor_->cancel();
  monitor_.reset();
  windows_.clear();
  completedAt_.reset();
  dirty_ = false;
}

void WindowInventory::invalidate() {
  if (!enabled_) return;
  // Without a completion time warmSnapshot() refuses the old list. refresh() does nothing while a
  // scan runs, and dirty_ then carries the request over to apply().
  completedAt_.reset();
  dirty_ = true;
  refresh();
}

void WindowInventory::refresh() {
  if (!enabled_ || scan_) return;
  dirty_ = false;
  auto token = std::make_shared<TaskToken>();
  scan_ = token;
  Scheduler& scheduler = catalog_->scheduler();
  postWithReply(
      scheduler.background(), scheduler.main(), lifetime_.token(),
      [catalog = catalog_, history = history_, token, front = frontPID_] {
        if (token->isCancelled()) return std::vector<SwitchWindow>{};
        const std::vector<WindowFocusRecord> records = history();
        return SwitchWindowLoader(*catalog).load(front, records,
                                                 [token] { return token->isCancelled(); });
      },
      [this, token, generation = generation_, front = frontPID_](std::vector<SwitchWindow> list) {
        if (!token->isCancelled()) apply(generation, front, std::move(list));
      });
}

void WindowInventory::apply(std::uint64_t generation, std::optional<std::int32_t> frontPID,
                            std::vector<SwitchWindow> list) {
  if (generation != generation_) return;
  // Must come before the refresh() below, which returns at once while scan_ is set.
  scan_.reset();
  // A list scanned for an earlier front process is dropped. The track() call that changed the
  // process also set dirty_, so the right scan follows here.
  if (frontPID == frontPID_) {
    // Before the comparison, so that a rescanned window is compared under the id it was handed out
    // with.
    carryIDs(windows_, list);
    // The list already handed out, unchanged, is not handed out again, unless someone who was
    // refused a warm list waits for it.
    const bool unchanged = !owed_ && scannedFront_ == frontPID && list == windows_;
    windows_ = std::move(list);
    scannedFront_ = frontPID;
    completedAt_ = catalog_->scheduler().now();
    if (!unchanged && publish_) {
      owed_ = false;
      // The receiver may destroy the inventory; no member may be touched after that.
      const LifetimeToken alive = lifetime_.token();
      publish_(windows_);
      if (!alive.isAlive()) return;
    }
  }
  if (dirty_) refresh();
}

std::optional<std::vector<SwitchWindow>> WindowInventory::warmSnapshot(
    std::optional<std::int32_t> frontPID) const {
  // A refusal is remembered in owed_, so the next finished list is published even when it equals
  // the one before.
  if (dirty_ || scannedFront_ != frontPID || !completedAt_) {
    owed_ = true;
    return std::nullopt;
  }
  return windows_;
}

void WindowInventory::monitorSurfaces() {
  auto token = std::make_shared<TaskToken>();
  monitor_ = token;
  catalog_->scheduler().background().post([catalog = catalog_, token, owner = this,
                                           alive = lifetime_.token(), generation = generation_] {
    pollSurfaces(catalog, token, owner, alive, generation, nullptr);
  });
}

// One pass of the monitor, in the background; the next follows 1.1 s later. It ends when
// cancelled or once the inventory is gone.
void WindowInventory::pollSurfaces(std::shared_ptr<const WindowCatalog> catalog,
                                   std::shared_ptr<TaskToken> token, WindowInventory* owner,
                                   LifetimeToken alive, std::uint64_t generation,
                                   std::shared_ptr<const Stamps> previous) {
  if (token->isCancelled() || !alive.isAlive()) return;
  auto stamps = std::make_shared<Stamps>();
  for (const WindowSurface& surface : WindowSurface::snapshot(catalog->windowServer(), false, {})) {
    stamps->push_back({surface.id, surface.pid, surface.rect, surface.onScreen, surface.title});
  }
  // The first pass has nothing to compare with and reports no change. Stamps are compared in
  // sequence, so the same surfaces in another order count as changed.
  const bool changed = previous && *previous != *stamps;
  Scheduler& scheduler = catalog->scheduler();
  scheduler.main().post([owner, alive, generation, changed] {
    if (alive.isAlive()) owner->surfacesPolled(generation, changed);
  });
  scheduler.background().postAfter(kMonitorInterval,
                                   [catalog, token, owner, alive, generation,
                                    stamps = std::shared_ptr<const Stamps>(std::move(stamps))] {
                                     pollSurfaces(catalog, token, owner, alive, generation, stamps);
                                   });
}

void WindowInventory::surfacesPolled(std::uint64_t generation, bool changed) {
  if (generation != generation_) return;
  if (changed) {
    invalidate();
  } else if (switcherOpen_ && completedAt_ &&
             catalog_->scheduler().now() - *completedAt_ >= kOpenRefreshAge) {
    // Unlike invalidate(), this leaves the present list available as a warm one while the scan
    // runs.
    refresh();
  }
}

void WindowInventory::carryIDs(const std::vector<SwitchWindow>& previous,
                               std::vector<SwitchWindow>& next) {
  std::unordered_map<std::int32_t, std::vector<const SwitchWindow*>> groups;
  for (const SwitchWindow& window : previous) groups[window.app.pid].push_back(&window);
  for (SwitchWindow& window : next) {
    auto group = groups.find(window.app.pid);
    if (group == groups.end()) continue;
    auto& candidates = group->second;
    auto match = std::find_if(
        candidates.begin(), candidates.end(),
        [&window](const SwitchWindow* old) { return sameWindow(*old, window); });
    if (match == candidates.end()) continue;
    window.id = (*match)->id;
    // Each old id is given away once. If two new windows both match one old window, the first
    // takes its id and the second keeps its own or matches another.
    candidates.erase(match);
  }
}

}  // namespace tarnwick
