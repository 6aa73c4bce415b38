#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/sim/SimTypes.h"

namespace tarnwick {

// Which of its windows an application brings forward when it becomes the front one.
enum class SimActivation {
  // All of them, keeping their order: a click on its Dock icon, the system's application
  // switcher, accessibility's "AXFrontmost".
  allWindows,
  // Its frontmost window only (and any minimized or elsewhere before it): a click on a window,
  // an activation without options, fronting a process with one of its windows.
  frontWindow,
};

// One window in the stacking order, pointing into the world: good while its lock is held.
struct SimStackedWindow {
  const SimApplication* app = nullptr;
  const SimWindow* window = nullptr;
};

// The window server's stacking order of the running applications' windows, front to back.
//
// Each application keeps its own windows' order (SimApplication::windows, front to back, which
// ordering a window front changes); the stack keeps how the applications' windows lie among each
// other, so bringing one application forward leaves every other one's windows where they were.
// An application's windows fill its places in the stack in their own order; a window the stack
// has not seen yet goes just before the next of its application's windows that it has, after
// the last of them, or, for an application it has seen none of, at the top for the front
// application and at the bottom for the others, in the order they were added.
//
// Plain state of the scene: guarded by the world's lock, which callers hold.
class SimWindowStack {
 public:
  // The windows of `applications` (in the order they were added) that have not quit, front to
  // back.
  std::vector<SimStackedWindow> order(const std::vector<const SimApplication*>& applications,
                                      std::optional<std::int32_t> front) const;

  // Moves the first `count` windows of the application (in its own order) to the top, in their
  // order; the others keep theirs. False when the order stayed as it was.
  bool bringForward(const std::vector<const SimApplication*>& applications,
                    std::optional<std::int32_t> front, std::int32_t pid, std::size_t count);
  // Moves one window to the top; the others keep their order. Its application then puts it
  // before its other windows, so that the two orders agree. False when the order stayed as it
  // was.
  bool raise(const std::vector<const SimApplication*>& applications,
             std::optional<std::int32_t> front, std::int32_t pid, std::uint32_t number);

 private:
  struct Entry {
    std::int32_t pid = 0;
    std::uint32_t number = 0;
    friend bool operator==(const Entry&, const Entry&) = default;
  };
  // Moves the windows `chosen` picks (asked once each, top to bottom) to the top, in their
  // order, ahead of the others in theirs; whether the order changed.
  bool moveToTop(const std::vector<SimStackedWindow>& now,
                 const std::function<bool(const Entry&)>& chosen);
  // Takes `arranged` as the record; whether it differs from `before`.
  bool arrange(const std::vector<SimStackedWindow>& before, std::vector<Entry> arranged);

  std::vector<Entry> entries_;  // front to back, as last arranged
};

}  // namespace tarnwick
