#include "platform/sim/SimDevices.h"

#include <algorithm>

#include "platform/sim/SimDesktop.h"

namespace tarnwick {

SimDevices::SimDevices(SimDesktop& desktop) : desktop_(desktop) {}

std::uint64_t SimDevices::addKeyboard(SimKeyboard keyboard) {
  std::lock_guard lock(mutex_);
  // Each keyboard takes three registry entries; a step of 16 leaves room.
  if (keyboard.registryID == 0) keyboard.registryID = nextKeyboardRegistryID_;
  nextKeyboardRegistryID_ = std::max(nextKeyboardRegistryID_, keyboard.registryID + 16);
  keyboards_.push_back(std::move(keyboard));
  return keyboards_.back().registryID;
}

bool SimDevices::removeKeyboard(std::uint64_t registryID) {
  std::optional<SimKeyboard> gone;
  {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(keyboards_.begin(), keyboards_.end(),
                           [registryID](const SimKeyboard& k) { return k.registryID == registryID; });
    if (it == keyboards_.end()) return false;
    gone = std::move(*it);
    keyboards_.erase(it);
  }
  auto entries = SimDeviceRegistry::entriesOf(*gone);
  std::reverse(entries.begin(), entries.end());  // children terminate first
  desktop_.deviceRegistry().terminated(entries);
  desktop_.hid().keyboardRemoved(*gone);
  return true;
}

std::vector<SimKeyboard> SimDevices::keyboards() const {
  std::lock_guard lock(mutex_);
  return keyboards_;
}

std::uint64_t SimDevices::addMouse(SimMouse mouse) {
  std::lock_guard lock(mutex_);
  if (mouse.registryID == 0) mouse.registryID = nextMouseRegistryID_;
  nextMouseRegistryID_ = std::max(nextMouseRegistryID_, mouse.registryID + 1);
  mice_.push_back(std::move(mouse));
  return mice_.back().registryID;
}

std::vector<SimMouse> SimDevices::mice() const {
  std::lock_guard lock(mutex_);
  return mice_;
}

std::optional<SimMouse> SimDevices::mouse(std::uint64_t registryID) const {
  std::lock_guard lock(mutex_);
  auto it = std::find_if(mice_.begin(), mice_.end(),
                         [registryID](const SimMouse& m) { return m.registryID == registryID; });
  if (it == mice_.end()) return std::nullopt;
  return *it;
}

bool SimDevices::updateMouse(std::uint64_t registryID, const std::function<void(SimMouse&)>& change) {
  std::lock_guard lock(mutex_);
  auto it = std::find_if(mice_.begin(), mice_.end(),
                         [registryID](const SimMouse& m) { return m.registryID == registryID; });
  if (it == mice_.end()) return false;
  change(*it);
  return true;
}

bool SimDevices::removeMouse(std::uint64_t registryID) {
  auto gone = mouse(registryID);
  {
    std::lock_guard lock(mutex_);
    if (std::erase_if(mice_, [registryID](const SimMouse& m) { return m.registryID == registryID; }) == 0) {
      return false;
    }
  }
  if (gone) desktop_.deviceRegistry().terminated({SimDeviceRegistry::entryOf(*gone)});
  return true;
}

void SimDevices::setPointerServiceListFails(bool fails) {
  std::lock_guard lock(mutex_);
  pointerServiceListFails_ = fails;
}

bool SimDevices::pointerServiceListFails() const {
  std::lock_guard lock(mutex_);
  return pointerServiceListFails_;
}

}  // namespace tarnwick
