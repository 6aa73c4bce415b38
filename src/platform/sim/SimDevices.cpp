#include "platform/sim/SimDevices.h"

#include <algorithm>

#include "platform/sim/SimDesktop.h"

namespace tarnwick {

SimDevices::SimDevices(SimDesktop& desktop) : desktop_(desktop) {}

std::uint64_t SimDevices::addKeyboard(SimKeyboard keyboard) {
  const auto locked = desktop_.lock();
  // Each keyboard takes three registry entries; a step of 16 leaves room.
  if (keyboard.registryID == 0) keyboard.registryID = nextKeyboardRegistryID_;
  nextKeyboardRegistryID_ = std::max(nextKeyboardRegistryID_, keyboard.registryID + 16);
  keyboards_.push_back(std::move(keyboard));
  return keyboards_.back().registryID;
}

bool SimDevices::removeKeyboard(std::uint64_t registryID) {
  std::optional<SimKeyboard> gone;
  {
    const auto locked = desktop_.lock();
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
  const auto locked = desktop_.lock();
  return keyboards_;
}

std::optional<SimKeyboard> SimDevices::keyboard(std::uint64_t registryID) const {
  const auto locked = desktop_.lock();
  auto it = std::find_if(keyboards_.begin(), keyboards_.end(),
                         [registryID](const SimKeyboard& k) { return k.registryID == registryID; });
  if (it == keyboards_.end()) return std::nullopt;
  return *it;
}

const SimKeyboard* SimDevices::keyboardWithEntry(const SimLocked&, std::uint64_t entryID) const {
  auto it = std::find_if(keyboards_.begin(), keyboards_.end(), [entryID](const SimKeyboard& k) {
    return entryID >= k.registryID && entryID <= k.registryID + 2;
  });
  return it == keyboards_.end() ? nullptr : &*it;
}

std::uint64_t SimDevices::addMouse(SimMouse mouse) {
  const auto locked = desktop_.lock();
  if (mouse.registryID == 0) mouse.registryID = nextMouseRegistryID_;
  nextMouseRegistryID_ = std::max(nextMouseRegistryID_, mouse.registryID + 1);
  mice_.push_back(std::move(mouse));
  return mice_.back().registryID;
}

std::vector<SimMouse> SimDevices::mice() const {
  const auto locked = desktop_.lock();
  return mice_;
}

std::optional<SimMouse> SimDevices::mouse(std::uint64_t registryID) const {
  const auto locked = desktop_.lock();
  const SimMouse* found = mouse(locked, registryID);
  if (!found) return std::nullopt;
  return *found;
}

const SimMouse* SimDevices::mouse(const SimLocked&, std::uint64_t registryID) const {
  auto it = std::find_if(mice_.begin(), mice_.end(),
                         [registryID](const SimMouse& m) { return m.registryID == registryID; });
  return it == mice_.end() ? nullptr : &*it;
}

std::vector<std::uint64_t> SimDevices::mouseIDs(const SimLocked&) const {
  std::vector<std::uint64_t> ids;
  for (const SimMouse& mouse : mice_) ids.push_back(mouse.registryID);
  return ids;
}

bool SimDevices::updateMouse(std::uint64_t registryID, const std::function<void(SimMouse&)>& change) {
  const auto locked = desktop_.lock();
  auto it = std::find_if(mice_.begin(), mice_.end(),
                         [registryID](const SimMouse& m) { return m.registryID == registryID; });
  if (it == mice_.end()) return false;
  change(*it);
  return true;
}

bool SimDevices::removeMouse(std::uint64_t registryID) {
  auto gone = mouse(registryID);
  {
    const auto locked = desktop_.lock();
    if (std::erase_if(mice_, [registryID](const SimMouse& m) { return m.registryID == registryID; }) == 0) {
      return false;
    }
  }
  if (gone) desktop_.deviceRegistry().terminated({SimDeviceRegistry::entryOf(*gone)});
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
