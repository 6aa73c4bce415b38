/*
 * Answers what the simulated world shows, and changes it, by combining three pieces of state under
 * one lock: the displays, the window stack and the pid in front. Calls without a SimLocked take
 * the lock themselves and return copies; those given one rely on the caller's hold and may return
 * pointers to the stored applications and windows. Each stacking call hands the stack the
 * applications in the order they were added along with the current front pid. Raising or bringing
 * forward goes through the count-based bringForward, which notes a change only when the stack
 * reports one.
 */
#include "platform/sim/SimScene.h"

#include <algorithm>

#include "platform/sim/SimSpaces.h"

namespace tarnwick {

// The order of adding matters: the top edge of the first display is the zero from which full
// screen computes window coordinates.
void SimScene::addDisplay(SimDisplay display) {
  const SimLocked locked(lock_);
  locked.noteChange();
  displays_.push_back(std::move(display));
}

std::vector<SimDisplay> SimScene::displays() const {
  const SimLocked locked(lock_);
  return displays_;
}

// Only listed Spaces are accepted, so a display that lists none refuses every id, its implicit
// desktop's included. Asking for the Space already shown still returns true and notes a change.
bool SimScene::showSpace(const SimLocked& locked, std::uint32_t displayID, std::uint64_t spaceID) {
  auto display = std::find_if(displays_.begin(), displays_.end(),
                              [displayID](const SimDisplay& d) { return d.id == displayID; });
  if (display == displays_.end()) return false;
  if (std::none_of(display->spaces.begin(), display->spaces.end(),
                   [spaceID](const SimDisplay::Space& space) { return space.id == spaceID; })) {
    return false;
  }
  show(locked, *display, spaceID);
  return true;
}

void SimScene::show(const SimLocked& locked, SimDisplay& display, std::uint64_t space) {
  // Must come before currentSpace is overwritten, while the display still tells which desktop it
  // is at. Going from desktop 1 to full-screen Space 5 leaves lastDesktop 1 and currentSpace 5;
  // going to a desktop leaves lastDesktop alone.
  if (SimSpaces::isFullScreenSpace(display, space))
    display.lastDesktop = SimSpaces::shownDesktop(display);
  display.currentSpace = space;
  locked.noteChange();
}

bool SimScene::showWindowSpace(const SimLocked& locked, std::int32_t pid, std::uint32_t number) {
  const SimApplication* app = applications_.find(locked, pid);
  if (!app) return false;
  auto window = std::find_if(app->windows.begin(), app->windows.end(),
                             [number](const SimWindow& w) { return w.number == number; });
  if (window == app->windows.end() || SimSpaces::isShown(*window, displays_)) return false;
  // A window that names no Space is at its display's desktop, which a full-screen Space hides.
  for (std::uint64_t space : SimSpaces::spacesOf(*window, displays_)) {
    // The order of the window's Spaces decides, not that of the displays: for Spaces 7 and 3, 7 is
    // shown even if it is on the second display and 3 on the first. Only one display changes.
    for (SimDisplay& display : displays_) {
      if (SimSpaces::hasSpace(display, space)) {
        show(locked, display, space);
        return true;
      }
    }
  }
  return false;
}

std::vector<SimApplication> SimScene::applications() const {
  const SimLocked locked(lock_);
  return applications_.all(locked);
}

std::optional<SimApplication> SimScene::application(std::int32_t pid) const {
  const SimLocked locked(lock_);
  const SimApplication* found = applications_.find(locked, pid);
  if (!found) return std::nullopt;
  return *found;
}

std::optional<std::int32_t> SimScene::frontApplication() const {
  const SimLocked locked(lock_);
  return front_;
}

// The pid isn't checked against the applications, so code that looks front_ up has to allow for
// finding none.
bool SimScene::setFrontApplication(const SimLocked& locked, std::optional<std::int32_t> pid) {
  if (front_ == pid) return false;
  front_ = pid;
  locked.noteChange();
  return true;
}

std::vector<const SimApplication*> SimScene::applicationsInOrder(const SimLocked& locked) const {
  std::vector<const SimApplication*> list;
  applications_.forEach(locked, [&list](const SimApplication& app) { list.push_back(&app); });
  return list;
}

std::vector<SimStackedWindow> SimScene::stackingOrder(const SimLocked& locked) const {
  return stack_.order(applicationsInOrder(locked), front_);
}

// Windows are kept front to back, so the first match is the frontmost.
std::vector<SimWindow>::const_iterator SimScene::firstShown(const SimApplication& app) const {
  // Not minimized, on a Space shown now.
  return std::find_if(app.windows.begin(), app.windows.end(), [this](const SimWindow& w) {
    return !w.minimized && SimSpaces::isShown(w, displays_);
  });
}

const SimWindow* SimScene::frontWindow(const SimLocked& locked, std::int32_t pid) const {
  const SimApplication* app = applications_.find(locked, pid);
  if (!app) return nullptr;
  const auto shown = firstShown(*app);
  return shown == app->windows.end() ? nullptr : &*shown;
}

std::optional<std::int32_t> SimScene::applicationInFront(const SimLocked& locked) const {
  for (const SimStackedWindow& stacked : stackingOrder(locked)) {
    const SimApplication& app = *stacked.app;
    if (stacked.window->layer == 0 && app.policy != ActivationPolicy::prohibited &&
        SimSpaces::isOnScreen(*stacked.window, app, displays_)) {
      return app.pid;
    }
  }
  return std::nullopt;
}

std::size_t SimScene::upToFrontWindow(const SimApplication& app) const {
  // The minimized and those on Spaces not shown before it come along unseen, so that its
  // windows keep their own order.
  const auto shown = firstShown(app);
  // The position becomes a count: with the first window minimized, the second on a hidden Space
  // and the third showing, the result is 3. It is 0 when none shows.
  return shown == app.windows.end() ? 0 : static_cast<std::size_t>(shown - app.windows.begin()) + 1;
}

void SimScene::bringForward(const SimLocked& locked, std::int32_t pid, SimActivation windows) {
  const SimApplication* app = applications_.find(locked, pid);
  if (!app) return;
  bringForward(locked, pid,
               windows == SimActivation::frontWindow ? upToFrontWindow(*app) : app->windows.size());
}

void SimScene::raiseWindow(const SimLocked& locked, std::int32_t pid, std::uint32_t number) {
  if (stack_.raise(applicationsInOrder(locked), front_, pid, number)) locked.noteChange();
  // A window can't be ordered in front of the key window unless it is of the key window's
  // application: the front application's windows up to its key window go back over it, so that
  // the key window stays where the person sees it and their keys go.
  const SimApplication* front = front_ ? applications_.find(locked, *front_) : nullptr;
  // With A in front showing a1 above a2, raising B's b2 counts one window of A, giving a1, b2,
  // while a2 isn't brought forward. When the raised window is A's own, it may pass the key window.
  if (front && front->pid != pid) bringForward(locked, front->pid, upToFrontWindow(*front));
}

void SimScene::restackAsBuilt(const SimLocked& locked) {
  stack_ = SimWindowStack{};
  locked.noteChange();
}

void SimScene::bringForward(const SimLocked& locked, std::int32_t pid, std::size_t count) {
  if (stack_.bringForward(applicationsInOrder(locked), front_, pid, count)) locked.noteChange();
}

}  // namespace tarnwick
