#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "models/switcher/WindowFocusRecord.h"
#include "platform/Platform.h"
#include "platform/runtime/Lifetime.h"
#include "services/switcher/SwitchWindow.h"

namespace tarnwick {

// The windows the user focused, newest first, across applications, so that the switcher lists
// windows in most-recently-used order and modifier+Tab goes back to the previous window. It
// follows the front application's "AXFocusedWindowChanged" notifications. Around a switch made
// by the switcher it records the window being left and, for a second, ignores the focus noise
// of the activation, so the target ends up first and the window left second.
//
// Its state lives on the queue "tarnwick.window-focus"; the calls below are made on the main
// thread, except snapshot(), which any thread may call. The program's own focused window is read
// on the main thread, and the record handed to the queue.
class WindowFocusHistory final {
 public:
  static constexpr const char* kQueueLabel = "tarnwick.window-focus";
  static constexpr std::size_t kLimit = 100;
  // How long after a switch the focus changes of its two applications are filtered.
  static constexpr Duration kSwitchGuard = std::chrono::seconds(1);

  // `didFocus` runs on the main thread with the process id after each recorded focus.
  using DidFocus = std::function<void(std::int32_t pid)>;
  using Snapshot = std::function<std::vector<WindowFocusRecord>()>;

  WindowFocusHistory(const Platform& platform, DidFocus didFocus);
  // Never waits: work still queued does nothing, and a notification arriving later is ignored.
  ~WindowFocusHistory();
  WindowFocusHistory(const WindowFocusHistory&) = delete;
  WindowFocusHistory& operator=(const WindowFocusHistory&) = delete;

  // Follows that application's focused window (recording the one focused now), or none: stops
  // watching and forgets the history. The same process id as last time changes nothing.
  void watch(std::optional<std::int32_t> pid);

  // Before the switcher activates `target`: records `source`, the window being left, and
  // filters the focus noise of the switch for a second.
  void willSelect(const SwitchWindow& target, const std::optional<SwitchWindow>& source);

  // The records, newest first.
  std::vector<WindowFocusRecord> snapshot() const;
  // snapshot() for work that may outlive the history; empty once it is gone.
  Snapshot snapshotSource() const;

 private:
  class Core;
  std::shared_ptr<Core> core_;
  std::optional<std::int32_t> requested_;
  // didFocus reaches the main thread through it. Last member.
  Lifetime lifetime_;
};

}  // namespace tarnwick
