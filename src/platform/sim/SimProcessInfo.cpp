#include "platform/sim/SimProcessInfo.h"

#include <algorithm>

#include "platform/sim/SimDesktop.h"

namespace tarnwick {

std::int32_t SimProcessInfo::processIdentifier() const {
  const auto locked = desktop_.lock();
  return pid_;
}

void SimProcessInfo::setProcessIdentifier(std::int32_t pid) {
  const auto locked = desktop_.lock();
  pid_ = pid;
}

bool SimProcessInfo::windowCanBecomeMain(std::uint32_t windowNumber) const {
  const bool offMain = !desktop_.scheduler().isMainThread();
  const auto locked = desktop_.lock();
  if (offMain) ++offMain_;
  const SimApplication* own = desktop_.application(locked, pid_);
  if (!own) return false;
  auto window = std::find_if(
      own->windows.begin(), own->windows.end(),
      [windowNumber](const SimWindow& w) { return w.number == windowNumber; });
  return window != own->windows.end() && window->canBecomeMain;
}

int SimProcessInfo::readsOffMainThread() const {
  const auto locked = desktop_.lock();
  return offMain_;
}

}  // namespace tarnwick
