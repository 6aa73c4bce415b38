// How the switcher shows the open session: the presentation delay, the overlay handed to the
// panel, the previews it drives, and what the overlay's callbacks do.

#include <algorithm>

#include "platform/runtime/QueueReply.h"
#include "services/switcher/SwitchWindowControl.h"
#include "services/switcher/WindowSwitcher.h"

namespace tarnwick {

namespace {

std::optional<std::int64_t> positionOf(const std::vector<SwitchWindow>& windows, const Uuid& id) {
  auto found = std::find_if(windows.begin(), windows.end(),
                            [&id](const SwitchWindow& w) { return w.id == id; });
  if (found == windows.end()) return std::nullopt;
  return found - windows.begin();
}

}  // namespace

void WindowSwitcher::schedulePresentation() {
  if (!session_ || !session_->ready || session_->committed || paint_.isValid()) return;
  // A pending presentation reads the session when it runs, so it covers every later change.
  Duration delay{0};
  if (!session_->browse && !(panel_ && panel_->isVisible())) {
    delay = std::max(Duration{0},
                     session_->opened + kPresentationDelay - platform_.scheduler.now());
  }
  const std::weak_ptr<SwitcherSession> weak = session_;
  paint_ = platform_.scheduler.main().postAfter(delay, lifetime_.guard([this, weak] {
    const auto session = weak.lock();
    if (!session || session != session_ || session->committed) return;
    paint_ = TaskHandle();
    present(session);
  }));
  // The panel is readied while the presentation waits, on the next turn: the key that opened the
  // switcher is answered first.
  if (delay > Duration{0}) {
    platform_.scheduler.main().post(lifetime_.guard([this, weak] {
      const auto session = weak.lock();
      if (session && session == session_ && !session->committed) preparePanel(session);
    }));
  }
}

SwitcherOverlay WindowSwitcher::overlay(const std::shared_ptr<SwitcherSession>& session) {
  SwitcherOverlay made;
  made.items = session->matches;
  made.totalCount = static_cast<std::int64_t>(session->windows.size());
  made.selection = session->index;
  made.layout = session->layout;
  made.style = session->options.style;
  made.query = session->query;
  made.showActions = session->options.windowActions;
  made.previews = &previews_;
  // Each callback holds the switcher and the session weakly and acts only while both are current.
  const std::weak_ptr<SwitcherSession> weak = session;
  auto current = [this, weak](auto act) {
    return lifetime_.guard([this, weak, act](auto&&... args) {
      if (const auto session = weak.lock(); session && session == session_) act(session, args...);
    });
  };
  made.highlight = current([this](const auto& s, const Uuid& id) { highlight(s, id); });
  made.choose = current([this](const auto& s, const Uuid& id) { choose(s, id); });
  made.performAction = current([this](const auto& s, const Uuid& id, SwitchWindowAction action) {
    performAction(s, id, action);
  });
  made.allowPreviews = current([this](const auto&) { allowPreviews(); });
  made.clearQuery = current([this](const auto& s) { clearQuery(s); });
  return made;
}

Rect WindowSwitcher::panelFrame(const SwitcherSession& session) const {
  // In the system's bottom-left coordinates: the plate's size in the panel's points, as much of
  // the screen as it covers.
  const Size size{session.layout.panel.width / session.panelScale,
                  session.layout.panel.height / session.panelScale};
  const Rect visible = screen_->visibleFrame;
  return {{visible.midX() - size.width / 2, visible.midY() - size.height / 2}, size};
}

void WindowSwitcher::preparePanel(const std::shared_ptr<SwitcherSession>& session) {
  if (!screen_) return;
  if (panel_) {
    panel_->prepare(overlay(session), panelFrame(*session));
  } else if (panels_) {
    panels_->prepareSwitcherPanel(overlay(session), panelFrame(*session));
  }
}

void WindowSwitcher::present(const std::shared_ptr<SwitcherSession>& session) {
  if (!screen_) return;
  if (!panel_ && panels_) panel_ = panels_->makeSwitcherPanel();
  if (!panel_) return;
  const Rect frame = panelFrame(*session);
  panel_->present(overlay(session), frame);

  const SwitchWindow* selected = session->selected();
  if (session->options.style == SwitcherStyle::thumbnails) {
    previews_.show(session->matches, session->layout.tile,
                   selected ? selected->windowNumber() : std::nullopt);
  }
  if (session->options.showsFullSizePreview() && selected) {
    selectedPreview_.show(*selected, *panel_, previews_);
  } else {
    selectedPreview_.clear();
  }
}

void WindowSwitcher::highlight(const std::shared_ptr<SwitcherSession>& session, const Uuid& id) {
  // A pointer resting where it was when the switcher opened never moves the selection, even when
  // a card appears under it.
  const Point pointer = pointerLocation();
  if (pointer == lastPointerPosition_) return;
  lastPointerPosition_ = pointer;
  const SwitchWindow* selected = session->selected();
  if (selected && selected->id == id) return;
  if (const auto position = positionOf(session->matches, id)) {
    session->index = *position;
    schedulePresentation();
  }
}

void WindowSwitcher::choose(const std::shared_ptr<SwitcherSession>& session, const Uuid& id) {
  if (const auto position = positionOf(session->matches, id)) {
    session->index = *position;
    finish();
  }
}

void WindowSwitcher::performAction(const std::shared_ptr<SwitcherSession>& session, const Uuid& id,
                                   SwitchWindowAction action) {
  if (actionInFlight_) return;
  const auto position = positionOf(session->matches, id);
  if (!position) return;
  actionInFlight_ = true;
  postWithReply(
      queue_, platform_.scheduler.main(), lifetime_.token(),
      [catalog = catalog_, window = session->matches[static_cast<std::size_t>(*position)], action] {
        return SwitchWindowControl(*catalog).perform(window, action);
      },
      [this, weak = std::weak_ptr<SwitcherSession>(session)](bool done) {
        if (!done) platform_.workspace.beep();
        // Both none counts as the same session.
        const auto session = weak.lock();
        if (session == session_) actionInFlight_ = false;
        // The changed window comes back through a rescan.
        inventory().invalidate();
      });
}

void WindowSwitcher::allowPreviews() {
  cancelActivation();
  dismiss();
  WindowPreviews::requestAccess(platform_.permissions, platform_.workspace);
}

void WindowSwitcher::clearQuery(const std::shared_ptr<SwitcherSession>& session) {
  session->query.clear();
  session->updateResults();
  session->initialSelection();
  schedulePresentation();
}

}  // namespace tarnwick
