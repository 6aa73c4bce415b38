/*
 * Carries a switcher session from opening to activation. cycle steps the open session or builds a
 * new one, and the inventory then feeds it window lists through publish, after a warm list taken
 * at once when there is one. finish marks the session committed and, once a list has arrived,
 * takes the target, closes the switcher and leaves the activation to a background task. session_
 * is the state they share: publish and finish do nothing while it is empty.
 */
#include "services/switcher/WindowSwitcher.h"

#include <algorithm>
#include <cmath>

#include "services/switcher/SwitchWindowControl.h"

namespace tarnwick {

WindowSwitcher::WindowSwitcher(const Platform& platform)
    : platform_(platform),
      catalog_(std::make_shared<const WindowCatalog>(platform)),
      queue_(platform.scheduler.queue(kQueueLabel)),
      previews_(platform),
      selectedPreview_(platform) {}

WindowSwitcher::~WindowSwitcher() {
  // The posted task captures the catalog and the token by shared pointer and not this object, so
  // it may still be running after the switcher is gone.
  if (activationTask_) activationTask_->cancel();
  paint_.cancel();
}

void WindowSwitcher::setPanels(std::shared_ptr<SwitcherPanels> panels) {
  panels_ = std::move(panels);
  // Both callbacks hold their own share of the panels, so they stay valid if panels_ is replaced
  // later. Null panels give a density of 0 and no preview panel.
  selectedPreview_.setPixelDensity(
      [panels = panels_] { return panels ? panels->displayPixelDensity() : 0; });
  selectedPreview_.setMakePanel([panels = panels_]() -> std::unique_ptr<SelectedWindowPanel> {
    return panels ? panels->makeSelectedWindowPanel() : nullptr;
  });
}

WindowFocusHistory& WindowSwitcher::history() {
  if (!history_) {
    history_ = std::make_unique<WindowFocusHistory>(
        platform_, lifetime_.guard([this](std::int32_t pid) { focusRecorded(pid); }));
  }
  return *history_;
}

WindowInventory& WindowSwitcher::inventory() {
  if (!inventory_) {
    // The inventory is handed a reference to the history, so the history must exist first. Being
    // declared earlier, it is also destroyed later.
    WindowFocusHistory& focus = history();
    inventory_ = std::make_unique<WindowInventory>(
        platform_, focus,
        lifetime_.guard([this](const std::vector<SwitchWindow>& windows) { publish(windows); }));
  }
  return *inventory_;
}

Point WindowSwitcher::pointerLocation() {
  const Point topLeft = platform_.events.mouseLocation();
  const auto screens = platform_.screens.screens();
  // With a first screen whose top is at 900, a pointer 100 points below that top comes out as y =
  // 800.
  const double top = screens.empty() ? 0 : screens.front().frame.maxY();
  return {topLeft.x, top - topLeft.y};
}

bool WindowSwitcher::isCurrent(const std::weak_ptr<SwitcherSession>& session) const {
  const auto locked = session.lock();
  return locked && locked == session_;
}

void WindowSwitcher::cycle(bool reverse, const Configuration& config,
                           std::optional<std::int32_t> frontPID, bool browse) {
  // A committed session still waiting for its list is not stepped; it is closed below and a new
  // one takes its place.
  if (session_ && !session_->committed) {
    session_->navigate(reverse ? SwitcherCommand::previous() : SwitcherCommand::next());
    schedulePresentation();
    return;
  }
  cancelActivation();
  dismiss();

  // The screen under the pointer, else the main one; none at all: nothing opens.
  const auto screens = platform_.screens.screens();
  if (screens.empty()) return;
  const Point pointer = pointerLocation();
  auto under = std::find_if(screens.begin(), screens.end(),
                            [&pointer](const Screen& s) { return s.frame.contains(pointer); });
  screen_ = under != screens.end() ? *under : screens.front();

  auto session = std::make_shared<SwitcherSession>();
  session->options = config.switcher();
  session->browse = browse;
  session->reversed = reverse;
  session->frontPID = frontPID;
  session->includeMinimized = config.includeMinimized;
  session->opened = platform_.scheduler.now();
  // Flips the display into top-left coordinates: with a first screen ending at 900, a display
  // reaching from 900 to 1900 above it gets y = 900 - 1900 = -1000.
  const double top = screens.front().frame.maxY();
  session->display = {{screen_->frame.minX(), top - screen_->frame.maxY()}, screen_->frame.size};
  session->oneDisplay = screens.size() == 1;
  session->needsPreviewAccess = session->options.style == SwitcherStyle::thumbnails &&
                                !platform_.permissions.preflightScreenCaptureAccess();
  // The panel lays itself out in its own points, in the room the visible frame gives it where
  // the screen shows.
  const double scale = panels_ ? panels_->displayScale() : 1;
  // panelFrame divides by this scale, so zero, negative and non-finite values become 1. At 1.25, a
  // visible width of 1440 gives the panel 1800 of its own points.
  session->panelScale = std::isfinite(scale) && scale > 0 ? scale : 1;
  session->availableSize = {screen_->visibleFrame.size.width * session->panelScale,
                            screen_->visibleFrame.size.height * session->panelScale};
  // Set before the inventory starts working, because publish drops any list that comes while no
  // session is open.
  session_ = session;

  WindowInventory& windows = inventory();
  windows.setSwitcherOpen(true);
  lastPointerPosition_ = pointer;
  windows.track(true, frontPID);
  if (auto warm = windows.warmSnapshot(frontPID)) {
    session->receive(std::move(*warm));
    schedulePresentation();
  }
  windows.refresh();
}

void WindowSwitcher::publish(const std::vector<SwitchWindow>& windows) {
  if (!session_) return;
  session_->receive(windows);
  if (session_->committed) {
    finish();
  } else {
    schedulePresentation();
  }
}

void WindowSwitcher::focusRecorded(std::int32_t pid) {
  previews_.focusChanged(pid);
  inventory().invalidate();
}

void WindowSwitcher::finish() {
  if (!session_) return;
  session_->committed = true;
  if (!session_->ready) return;  // the first list completes the commit
  std::optional<SwitchWindow> target;
  // A commit made during a window action, or with nothing selected, only closes the switcher. The
  // window is copied because dismiss releases the session.
  if (!actionInFlight_ && session_->selected()) target = *session_->selected();
  if (target) {
    std::optional<SwitchWindow> source;
    for (const SwitchWindow& window : session_->windows) {
      if (window.focused) {
        source = window;
        break;
      }
    }
    history().willSelect(*target, source);
  }
  dismiss();
  if (!target) return;

  auto token = std::make_shared<TaskToken>();
  activationTask_ = token;
  Scheduler& scheduler = platform_.scheduler;
  Workspace& workspace = platform_.workspace;
  scheduler.background().post(
      [catalog = catalog_, window = std::move(*target), token, &scheduler, &workspace] {
        const bool activated = SwitchWindowControl(*catalog).activate(
            window, [&token] { return token->isCancelled(); });
        if (activated || token->isCancelled()) return;
        // The token is checked again on the main thread, as a cancellation can come between this
        // post and its run; a cancelled activation must not beep.
        scheduler.main().post([token, &workspace] {
          if (!token->isCancelled()) workspace.beep();
        });
      });
}

void WindowSwitcher::dismiss() {
  paint_.cancel();
  paint_ = TaskHandle();
  // Released before the panel closes, so an overlay callback arriving during the closing no longer
  // finds its session current.
  session_.reset();
  // Tests the member instead of calling inventory(), which would create one just to close it.
  if (inventory_) inventory_->setSwitcherOpen(false);
  actionInFlight_ = false;
  if (panel_) panel_->close();
  selectedPreview_.clear();
  previews_.clear();
}

void WindowSwitcher::cancelActivation() {
  if (activationTask_) activationTask_->cancel();
  activationTask_.reset();
  if (session_ && session_->committed) dismiss();
}

void WindowSwitcher::clickOutside(Point point) {
  if (!session_ || session_->committed) return;
  // Until the panel is visible, a click anywhere closes the switcher.
  if (panel_ && panel_->isVisible() && panel_->contains(point)) return;
  cancelActivation();
  dismiss();
}

void WindowSwitcher::spaceChanged() {
  inventory().invalidate();
  if (const auto front = platform_.workspace.frontmostApplication())
    previews_.focusChanged(front->pid);
}

}  // namespace tarnwick
