/*
 * Keeps the world's keyboards and mice in two keyed collections and assigns registry IDs to those
 * added without one. The public queries take the lock and return copies; the overloads given a
 * SimLocked return pointers or IDs read under the caller's lock, and such a pointer should not be
 * kept past it. Removal has two stages: the object leaves its collection under the lock, then the
 * device registry, and for keyboards the HID system, are told from the removed copy once the lock
 * is released.
 */
#include "platform/sim/SimDevices.h"

#include <algorithm>

#include "platform/sim/SimDeviceRegistry.h"
#include "platform/sim/SimHidSystem.h"
#include "platform/sim/SimInput.h"

namespace tarnwick {

SimDevices::SimDevices(SimWorldLock& lock, SimInput& input, SimDeviceRegistry& deviceRegistry,
                       SimHidSystem& hid)
    : lock_(lock),
      input_(input),
      deviceRegistry_(deviceRegistry),
      hid_(hid),
      keyboards_(lock),
      mice_(lock) {}

std::uint64_t SimDevices::addKeyboard(SimKeyboard keyboard) {
  const SimLocked locked(lock_);
  // Each keyboard takes three registry entries; a step of 16 leaves room.
  if (keyboard.registryID == 0) keyboard.registryID = nextKeyboardRegistryID_;
  // The counter also moves past an ID the caller chose, so later assigned IDs lie above it: a
  // keyboard added with 0x100002000 makes the next assigned ID 0x100002010.
  nextKeyboardRegistryID_ = std::max(nextKeyboardRegistryID_, keyboard.registryID + 16);
  return keyboards_.add(locked, std::move(keyboard)).registryID;
}

bool SimDevices::removeKeyboard(std::uint64_t registryID) {
  // The keys it holds come up first, as the HID system releases them when a device goes.
  input_.releaseAllKeys(registryID);
  std::optional<SimKeyboard> gone;
  {
    const SimLocked locked(lock_);
    gone = keyboards_.remove(locked, registryID);
  }
  if (!gone) return false;
  // Told after the lock is released: the registry and the HID managers take it themselves.
  auto entries = SimDeviceRegistry::entriesOf(*gone);
  std::reverse(entries.begin(), entries.end());  // children terminate first
  deviceRegistry_.terminated(entries);
  hid_.keyboardRemoved(*gone);
  return true;
}

std::vector<SimKeyboard> SimDevices::keyboards() const {
  const SimLocked locked(lock_);
  return keyboards_.all(locked);
}

std::optional<SimKeyboard> SimDevices::keyboard(std::uint64_t registryID) const {
  const SimLocked locked(lock_);
  const SimKeyboard* found = keyboards_.find(locked, registryID);
  if (!found) return std::nullopt;
  return *found;
}

const SimKeyboard* SimDevices::keyboardWithEntry(const SimLocked& locked, std::uint64_t entryID) const {
  return keyboards_.findIf(locked, [entryID](const SimKeyboard& k) {
    // The device's ID and the two after it belong to one keyboard: for 0x100001000, an entry ID of
    // 0x100001002 matches and 0x100001003 does not.
    return entryID >= k.registryID && entryID <= k.registryID + 2;
  });
}

std::uint64_t SimDevices::addMouse(SimMouse mouse) {
  const SimLocked locked(lock_);
  if (mouse.registryID == 0) mouse.registryID = nextMouseRegistryID_;
  nextMouseRegistryID_ = std::max(nextMouseRegistryID_, mouse.registryID + 1);
  return mice_.add(locked, std::move(mouse)).registryID;
}

std::vector<SimMouse> SimDevices::mice() const {
  const SimLocked locked(lock_);
  return mice_.all(locked);
}

std::optional<SimMouse> SimDevices::mouse(std::uint64_t registryID) const {
  const SimLocked locked(lock_);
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
  // Takes no lock here, because the change has to run outside it.
  return mice_.update(registryID, change);
}

bool SimDevices::removeMouse(std::uint64_t registryID) {
  std::optional<SimMouse> gone;
  {
    const SimLocked locked(lock_);
    gone = mice_.remove(locked, registryID);
  }
  if (!gone) return false;
  // A mouse has a single entry, so there is no order of termination to keep.
  deviceRegistry_.terminated({SimDeviceRegistry::entryOf(*gone)});
  return true;
}

void SimDevices::setPointerServiceListFails(bool fails) {
  const SimLocked locked(lock_);
  pointerServiceListFails_ = fails;
}

bool SimDevices::pointerServiceListFails() const {
  const SimLocked locked(lock_);
  return pointerServiceListFails(locked);
}

}  // namespace tarnwick
