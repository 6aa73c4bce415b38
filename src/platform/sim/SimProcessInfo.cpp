/*
 * Models the program's own process: its pid, bundle location, resource files and the windows of
 * the application that has that pid in the scene. Its fields are read and written under the
 * world's lock. The window methods also count calls made off the main thread, and a changed pid
 * redirects them to another application at once.
 */
#include "platform/sim/SimProcessInfo.h"

#include <algorithm>

namespace tarnwick {

std::int32_t SimProcessInfo::processIdentifier() const {
  const auto locked = world_.lock();
  return pid_;
}

void SimProcessInfo::setProcessIdentifier(std::int32_t pid) {
  const auto locked = world_.lock();
  pid_ = pid;
}

bool SimProcessInfo::windowCanBecomeMain(std::uint32_t windowNumber) const {
  // The thread is looked up before locking, but the counter is raised under the lock because
  // several threads may reach it.
  const bool offMain = !world_.scheduler().isMainThread();
  const auto locked = world_.lock();
  if (offMain) ++offMain_;
  const SimApplication* own = scene_.application(locked, pid_);
  // A pid with no application gives the same answer as an unknown window number.
  if (!own) return false;
  auto window = std::find_if(
      own->windows.begin(), own->windows.end(),
      [windowNumber](const SimWindow& w) { return w.number == windowNumber; });
  return window != own->windows.end() && window->canBecomeMain;
}

std::string SimProcessInfo::bundleLocation() const {
  const auto locked = world_.lock();
  return bundleLocation_;
}

void SimProcessInfo::setBundleLocation(std::string location) {
  const auto locked = world_.lock();
  bundleLocation_ = std::move(location);
}

std::optional<std::string> SimProcessInfo::resourceLocation(const std::string& name,
                                                            const std::string& extension) const {
  const auto locked = world_.lock();
  // The key is the joined file name, so "privacy" and "html" find "privacy.html"; addResource must
  // join them the same way.
  const auto found = resources_.find(name + "." + extension);
  if (found == resources_.end()) return std::nullopt;
  return found->second;
}

void SimProcessInfo::addResource(const std::string& name, const std::string& extension, std::string path) {
  const auto locked = world_.lock();
  resources_.insert_or_assign(name + "." + extension, std::move(path));
}

std::vector<ProcessInfo::OwnWindow> SimProcessInfo::windows() const {
  const bool offMain = !world_.scheduler().isMainThread();
  const auto locked = world_.lock();
  if (offMain) ++offMain_;
  std::vector<OwnWindow> list;
  if (const SimApplication* own = scene_.application(locked, pid_)) {
    for (const SimWindow& w : own->windows)
      list.push_back({w.number, w.title, w.minimized, w.canBecomeMain});
  }
  return list;
}

bool SimProcessInfo::orderFrontWindow(std::uint32_t windowNumber) {
  // The pid is copied out in its own block, so this method's lock is released before the scene
  // changes below are requested.
  std::int32_t pid = 0;
  {
    const bool offMain = !world_.scheduler().isMainThread();
    const auto locked = world_.lock();
    if (offMain) ++offMain_;
    pid = pid_;
  }
  // Raising comes first because its failure ends the call: the Space and the front application
  // then stay as they were.
  if (!changes_.raiseWindow(pid, windowNumber, SimMinimized::restored)) return false;
  changes_.showWindowSpace(pid, windowNumber);
  // Activating itself brings the program's windows forward, the one ordered front first.
  changes_.setFrontApplication(pid, SimActivation::allWindows);
  return true;
}

int SimProcessInfo::readsOffMainThread() const {
  const auto locked = world_.lock();
  return offMain_;
}

}  // namespace tarnwick
