#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "models/switcher/SwitcherLayout.h"
#include "models/switcher/SwitcherOptions.h"
#include "models/switcher/SwitcherSearch.h"
#include "platform/Geometry.h"
#include "platform/runtime/Scheduler.h"
#include "services/switcher/SwitchWindow.h"

namespace tarnwick {

// The state of one open window switcher, from the shortcut that opens it to its commit or close:
// the windows it lists (filtered by the settings and scope, in an order that stays put while the
// list is refreshed underneath), the search, the selection kept on the same window across
// refreshes, and the overlay's geometry. Commands that come before the first list wait and are
// replayed when it arrives. It draws nothing and touches no window. Main thread only.
//
// The switcher fills the settings when it opens one; it also writes `committed`, `index` and
// `query` (then calling updateResults() and initialSelection()). The input engine reads
// `committed`, `browse` and `options.switchOnRelease`.
class SwitcherSession final {
 public:
  // The query holds at most this many user-perceived characters.
  static constexpr std::size_t kQueryLimit = 120;

  SwitcherOptions options{};
  bool browse =
      false;  // opened by the settings page: shown at once, first window, no release commit
  TimePoint opened{};                      // the presentation delay counts from here
  bool reversed = false;                   // opened with Shift held
  std::optional<std::int32_t> frontPID{};  // the front application when it opened
  bool includeMinimized = true;
  Rect display{};  // the switcher's screen, top-left global coordinates
  bool oneDisplay = true;
  bool needsPreviewAccess = false;  // thumbnails wanted, Screen Recording missing
  double panelScale = 1;            // the panel's points per point of the screen
  Size availableSize{};             // the screen's visible size, in the panel's points

  std::vector<SwitcherCommand> pending{};  // before the first list, in arrival order
  bool ready = false;                      // the first list has arrived; never false again
  bool committed = false;
  std::vector<SwitchWindow> windows{};  // filtered, in session order
  std::vector<SwitchWindow>
      matches{};           // shown: all of `windows`, or the query's matches, best first
  std::int64_t index = 0;  // the selection in `matches`; outside it: none
  std::string query{};
  SwitcherLayout layout{};  // for `matches`

  // Replaces the list: filtered, kept in the order the session already had (new windows last),
  // with the selection kept on the same window. The first list makes the session ready, selects
  // the starting window and replays the waiting commands.
  void receive(std::vector<SwitchWindow> list);
  // One command, or queued before the first list.
  void navigate(const SwitcherCommand& command);
  // `matches` and `layout` from `windows` and `query`.
  void updateResults();
  // The starting selection: the window behind the focused one, the last when reversed, the
  // first when browsing, searching or when nothing is listed.
  void initialSelection();

  // Whether `index` names a match.
  bool hasSelection() const {
    return index >= 0 && index < static_cast<std::int64_t>(matches.size());
  }
  const SwitchWindow* selected() const {
    return hasSelection() ? &matches[static_cast<std::size_t>(index)] : nullptr;
  }

 private:
  bool passes(const SwitchWindow& window) const;

  // `windows`' titles and application names folded for the search, in the same order.
  std::vector<SwitcherSearch::Subject> subjects_;
};

}  // namespace tarnwick
