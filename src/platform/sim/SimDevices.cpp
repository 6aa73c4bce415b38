#include "platform/sim/SimDevices.h"

#include <algorithm>

#include "platform/sim/SimDesktop.h"

namespace tarnwick {

SimDevices::SimDevices(SimDesktop& desktop)
    : desktop_(desktop), keyboards_(*desktop.worldLock()), mice_(*desktop.worldLock()) {}

std::uint64_t SimDevices::addKeyboard(SimKeyboard keyboard) {
  const auto locked = desktop_.lock();
  // Each keyboard takes three registry entries; a step of 16 leaves room.
  if (keyboard.registryID == 0) keyboard.registryID = nextKeyboardRegistryID_;
  nextKeyboardRegistryID_ = std::max(nextKeyboardRegistryID_, keyboard.registryID + 16);
  return keyboards_.add(locked, std::move(keyboard)).registryID;
}

bool SimDevices::removeKeyboard(std::uint64_t registryID) {
  // The keys it holds come up first, as the HID system releases them when a device goes.
  desktop_.input().releaseAllKeys(registryID);
  std::optional<SimKeyboard> gone;
  {
    const auto locked = desktop_.lock();
    gone = keyboards_.remove(locked, registryID);
  }
  if (!gone) return false;
  // Told after the lock is released: the registry and the HID managers take it themselves.
  auto entries = SimDeviceRegistry::entriesOf(*gone);
  std::reverse(entries.begin(), entries.end());  // children terminate first
  desktop_.deviceRegistry().terminated(entries);
  desktop_.hid().keyboardRemoved(*gone);
  return true;
}

std::vector<SimKeyboard> SimDevices::keyboards() const {
  const auto locked = desktop_.lock();
  return keyboards_.all(locked);
}

std::optional<SimKeyboard> SimDevices::keyboard(std::uint64_t registryID) const {
  const auto locked = desktop_.lock();
  const SimKeyboard* found = keyboards_.find(locked, registryID);
  if (!found) return std::nullopt;
  return *found;
}

const SimKeyboard* SimDevices::keyboardWithEntry(const SimLocked& locked, std::uint64_t entryID) const {
  return keyboards_.findIf(locked, [entryID](const SimKeyboard& k) {
    return entryID >= k.registryID && entryID <= k.registryID + 2;
  });
}

std::uint64_t SimDevices::addMouse(SimMouse mouse) {
  const auto locked = desktop_.lock();
  if (mouse.registryID == 0) mouse.registryID = nextMouseRegistryID_;
  nextMouseRegistryID_ = std::max(nextMouseRegistryID_, mouse.registryID + 1);
  return mice_.add(locked, std::move(mouse)).registryID;
}

std::vector<SimMouse> SimDevices::mice() const {
  const auto locked = desktop_.lock();
  return mice_.all(locked);
}

std::optional<SimMouse> SimDevices::mouse(std::uint64_t registryID) const {
  const auto locked = desktop_.lock();
  const SimMouse* found = mice_.find(locked, registryID);
  if (!found) return std::nullopt;
  return *found;
}

const SimMouse* SimDevices::mouse(const SimLocked& locked, std::uint64_t registryID) const {
  return mice_.find(locked, registryID);
}

std::vector<std::uint64_t> SimDevices::mouseIDs(const SimLocked& locked) const {
  return mice_.keys(locked);
}

bool SimDevices::updateMouse(std::uint64_t registryID, const std::function<void(SimMouse&)>& change) {
  return mice_.update(registryID, change);
}

bool SimDevices::removeMouse(std::uint64_t registryID) {
  std::optional<SimMouse> gone;
  {
    const auto locked = desktop_.lock();
    gone = mice_.remove(locked, registryID);
  }
  if (!gone) return false;
  desktop_.deviceRegistry().terminated({SimDeviceRegistry::entryOf(*gone)});
  return true;
}

void SimDevices::setPointerServiceListFails(bool fails) {
  const auto locked = desktop_.lock();
  pointerServiceListFails_ = fails;
}

bool SimDevices::pointerServiceListFails() const {
  const auto locked = desktop_.lock();
  return pointerServiceListFails(locked);
}

}  // namespace tarnwick
