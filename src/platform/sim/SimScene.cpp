#include "platform/sim/SimScene.h"

#include <algorithm>

#include "platform/sim/SimSpaces.h"

namespace tarnwick {

void SimScene::addDisplay(SimDisplay display) {
  const SimLocked locked(lock_);
  locked.noteChange();
  displays_.push_back(std::move(display));
}

std::vector<SimDisplay> SimScene::displays() const {
  const SimLocked locked(lock_);
  return displays_;
}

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

void SimScene::bringForward(const SimLocked& locked, std::int32_t pid, SimActivation windows) {
  const SimApplication* app = applications_.find(locked, pid);
  if (!app) return;
  std::size_t count = app->windows.size();
  if (windows == SimActivation::frontWindow) {
    // Up to its frontmost window that can be seen; the minimized and those on Spaces not shown
    // before it come along unseen, so that its windows keep their own order.
    auto seen = std::find_if(app->windows.begin(), app->windows.end(), [this](const SimWindow& w) {
      return !w.minimized && SimSpaces::isShown(w, displays_);
    });
    count = seen == app->windows.end() ? 0
                                       : static_cast<std::size_t>(seen - app->windows.begin()) + 1;
  }
  bringForward(locked, pid, count);
}

void SimScene::raiseWindow(const SimLocked& locked, std::int32_t pid, std::uint32_t number) {
  if (stack_.raise(applicationsInOrder(locked), front_, pid, number)) locked.noteChange();
}

void SimScene::restackAsBuilt(const SimLocked& locked) {
  stack_ = SimWindowStack{};
  locked.noteChange();
}

void SimScene::bringForward(const SimLocked& locked, std::int32_t pid, std::size_t count) {
  if (stack_.bringForward(applicationsInOrder(locked), front_, pid, count)) locked.noteChange();
}

}  // namespace tarnwick
