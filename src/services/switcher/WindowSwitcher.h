#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "models/configuration/Configuration.h"
#include "platform/Platform.h"
#include "platform/runtime/Lifetime.h"
#include "services/switcher/SelectedWindowPreview.h"
#include "services/switcher/SwitcherPanel.h"
#include "services/switcher/SwitcherSession.h"
#include "services/switcher/WindowFocusHistory.h"
#include "services/switcher/WindowInventory.h"
#include "services/switcher/WindowPreviews.h"

namespace tarnwick {

// The window switcher's controller. The input engine makes the one instance and drives it:
// modifier+Tab opens or steps it (cycle), releasing commits (finish), Escape and stray keys close
// it (dismiss), key and mouse presses cancel a running activation, a click outside the panel
// closes it, and a change of Space refreshes its list. Keys meanwhile go to the open session
// (session()->navigate) followed by schedulePresentation().
//
// It owns the open session, the focus history and the window inventory (both made on first use),
// the thumbnails, the full-size preview, the panel (made by the views on the first presentation
// and kept), a serial queue for window actions and the background task that activates the chosen
// window. A commit made before the first list arrives is carried out when it does.
//
// Main thread only. Work elsewhere (window actions, activation) comes back through its Lifetime;
// cancelling the activation only marks its token, and the task gives up at its next check.
class WindowSwitcher final {
 public:
  static constexpr const char* kQueueLabel = "tarnwick.window-actions";
  // A switcher released sooner than this after opening switches without showing itself.
  static constexpr Duration kPresentationDelay = std::chrono::milliseconds(85);

  explicit WindowSwitcher(const Platform& platform);
  // Cancels the activation and the pending presentation; waits for nothing.
  ~WindowSwitcher();
  WindowSwitcher(const WindowSwitcher&) = delete;
  WindowSwitcher& operator=(const WindowSwitcher&) = delete;

  // Where the panels come from (the views); until then the switcher works but shows nothing.
  void setPanels(std::shared_ptr<SwitcherPanels> panels);

  // Steps the open switcher (back with `reverse`), or opens a new one on the screen under the
  // pointer, with the configuration's switcher settings, for that front application.
  void cycle(bool reverse, const Configuration& config, std::optional<std::int32_t> frontPID,
             bool browse);
  // Commits: records the switch, closes, and activates the selected window in the background.
  // Before the first list only marks the session committed.
  void finish();
  // Closes the switcher; nothing happens when none is open.
  void dismiss();
  // Cancels the running activation; closes a committed switcher still waiting for its list.
  void cancelActivation();
  // A mouse-down at `point` (the system's bottom-left screen coordinates): closes the switcher
  // unless it lands on the visible panel or a window the panel owns.
  void clickOutside(Point point);
  // The active Space changed: the list is out of date, and the front application's window may
  // be remembered.
  void spaceChanged();
  // The overlay is (re)presented: 85 ms after opening at the earliest (at once in browse mode or
  // while the panel shows), coalesced into one pending presentation.
  void schedulePresentation();

  // The open session; none while closed.
  SwitcherSession* session() const { return session_.get(); }
  // Made on first use.
  WindowFocusHistory& history();
  WindowInventory& inventory();
  WindowPreviews& previews() { return previews_; }
  SelectedWindowPreview& selectedPreview() { return selectedPreview_; }

  // --- Inspection ---
  SwitcherPanel* panel() const { return panel_.get(); }
  bool actionInFlight() const { return actionInFlight_; }
  bool presentationPending() const { return paint_.isValid(); }

 private:
  void publish(const std::vector<SwitchWindow>& windows);
  void focusRecorded(std::int32_t pid);
  void present(const std::shared_ptr<SwitcherSession>& session);
  // The panel readied for the session's overlay while the presentation waits.
  void preparePanel(const std::shared_ptr<SwitcherSession>& session);
  // Where the session's plate goes: centred on the screen's usable area.
  Rect panelFrame(const SwitcherSession& session) const;
  SwitcherOverlay overlay(const std::shared_ptr<SwitcherSession>& session);
  // The pointer in the system's bottom-left screen coordinates.
  Point pointerLocation();
  // Whether `session` is still the open one (and this switcher still exists: checked by callers).
  bool isCurrent(const std::weak_ptr<SwitcherSession>& session) const;

  // Overlay callbacks.
  void highlight(const std::shared_ptr<SwitcherSession>& session, const Uuid& id);
  void choose(const std::shared_ptr<SwitcherSession>& session, const Uuid& id);
  void performAction(const std::shared_ptr<SwitcherSession>& session, const Uuid& id,
                     SwitchWindowAction action);
  void allowPreviews();
  void clearQuery(const std::shared_ptr<SwitcherSession>& session);

  Platform platform_;
  std::shared_ptr<const WindowCatalog> catalog_;
  Executor& queue_;  // window actions
  std::shared_ptr<TaskToken> activationTask_;
  TaskHandle paint_;
  WindowPreviews previews_;
  SelectedWindowPreview selectedPreview_;
  std::unique_ptr<WindowFocusHistory> history_;
  std::unique_ptr<WindowInventory> inventory_;
  std::shared_ptr<SwitcherSession> session_;
  std::optional<Screen> screen_;
  std::shared_ptr<SwitcherPanels> panels_;
  std::unique_ptr<SwitcherPanel> panel_;
  Point lastPointerPosition_{};
  bool actionInFlight_ = false;
  // Callbacks and hops back to the main thread reach the switcher through it. Last member.
  Lifetime lifetime_;
};

}  // namespace tarnwick
