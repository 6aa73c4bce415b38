#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/Lifetime.h"
#include "platform/Platform.h"
#include "services/SwitchWindow.h"
#include "services/WindowCatalog.h"
#include "services/WindowFocusHistory.h"

namespace tarnwick {

// A ready list of switchable windows, kept while window tracking is on, so that the switcher can
// open with a list at once and stay current while it is open. Loading runs in the background,
// one scan at a time; requests meanwhile are owed as one more scan; results that went stale are
// dropped; each window keeps its id from one scan to the next. A monitor polls the window server
// every 1.1 s and rescans when anything visible changed, and refreshes a list 2 s old or older
// while the switcher is open.
//
// Main thread only. Work in the background never blocks the main thread: cancelling a scan or
// the monitor only marks it, and what it finds later is ignored.
class WindowInventory final {
 public:
  static constexpr Duration kMonitorInterval = std::chrono::milliseconds(1100);
  static constexpr Duration kOpenRefreshAge = std::chrono::seconds(2);

  // Runs on the main thread with every list applied.
  using Publish = std::function<void(const std::vector<SwitchWindow>&)>;

  WindowInventory(const Platform& platform, const WindowFocusHistory& history, Publish publish);
  // Cancels the scan and the monitor without waiting for them.
  ~WindowInventory();
  WindowInventory(const WindowInventory&) = delete;
  WindowInventory& operator=(const WindowInventory&) = delete;

  // Tracking on (starting the monitor and a rescan) or off (dropping the list and every task's
  // result), for that front application. The same arguments as last time change nothing.
  void track(bool enabled, std::optional<std::int32_t> frontPID);
  // The list is out of date: a rescan starts, or is owed once the running one ends.
  void invalidate();
  // Starts a rescan unless tracking is off or one is running.
  void refresh();
  // The cached list if it is current and was scanned for this front application.
  std::optional<std::vector<SwitchWindow>> warmSnapshot(std::optional<std::int32_t> frontPID) const;

  // Set by the switcher while it is open.
  bool switcherOpen() const { return switcherOpen_; }
  void setSwitcherOpen(bool open) { switcherOpen_ = open; }

  const std::vector<SwitchWindow>& windows() const { return windows_; }
  bool isScanning() const { return scan_ != nullptr; }
  bool isMonitoring() const { return monitor_ != nullptr; }

  // Gives each window of `next` the id of the same window in `previous` (same application, and
  // the same number, else element, else Window-menu item), each id once.
  static void carryIDs(const std::vector<SwitchWindow>& previous, std::vector<SwitchWindow>& next);

 private:
  // One window of the window server's list as the monitor compares it between polls.
  struct SurfaceStamp {
    std::uint32_t window = 0;
    std::int32_t pid = 0;
    Rect frame;
    bool visible = false;
    std::string title;
    friend bool operator==(const SurfaceStamp&, const SurfaceStamp&) = default;
  };
  using Stamps = std::vector<SurfaceStamp>;

  void apply(std::uint64_t generation, std::optional<std::int32_t> frontPID,
             std::vector<SwitchWindow> list);
  void monitorSurfaces();
  static void pollSurfaces(std::shared_ptr<const WindowCatalog> catalog,
                           std::shared_ptr<TaskToken> token, WindowInventory* owner,
                           LifetimeToken alive, std::uint64_t generation,
                           std::shared_ptr<const Stamps> previous);
  void surfacesPolled(std::uint64_t generation, bool changed);

  std::shared_ptr<const WindowCatalog> catalog_;
  WindowFocusHistory::Snapshot history_;
  Publish publish_;
  std::shared_ptr<TaskToken> scan_;     // the running rescan
  std::shared_ptr<TaskToken> monitor_;  // the running surface monitor
  bool enabled_ = false;
  bool dirty_ = false;  // one more rescan is owed
  // Incremented when tracking goes off; results of tasks started before are dropped.
  std::uint64_t generation_ = 0;
  std::optional<std::int32_t> frontPID_;
  std::optional<std::int32_t> scannedFront_;
  std::optional<TimePoint> completedAt_;  // none while there is no usable list
  std::vector<SwitchWindow> windows_;
  // Someone may be waiting for a list: none was published yet, or a warm list was refused since.
  mutable bool owed_ = true;
  bool switcherOpen_ = false;
  // Results reach the main thread through it. Last member.
  Lifetime lifetime_;
};

}  // namespace tarnwick
