#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/sim/SimObjects.h"
#include "platform/sim/SimTypes.h"
#include "platform/sim/SimWorldLock.h"

namespace tarnwick {

class SimDeviceRegistry;
class SimHidSystem;
class SimInput;

// The world's keyboards and mice: what is plugged in, the registry entry IDs the world assigns
// them, and unplugging, which the device registry and the HID managers hear of. Guarded by the
// world's lock; the overloads that take a `const SimLocked&` are for views that hold it.
class SimDevices {
 public:
  SimDevices(SimWorldLock& lock, SimInput& input, SimDeviceRegistry& deviceRegistry,
             SimHidSystem& hid);
  SimDevices(const SimDevices&) = delete;
  SimDevices& operator=(const SimDevices&) = delete;

  // Gives the keyboard's HID device registry entry ID (assigned by the world when it has none).
  std::uint64_t addKeyboard(SimKeyboard keyboard);
  // Unplugs a keyboard: its registry entries terminate and the HID managers that had it hear of
  // its removal, both on the main queue. False when there is none.
  bool removeKeyboard(std::uint64_t registryID);
  std::vector<SimKeyboard> keyboards() const;
  std::optional<SimKeyboard> keyboard(std::uint64_t registryID) const;

  // Gives the mouse's registry entry ID (assigned by the world when the mouse has none).
  std::uint64_t addMouse(SimMouse mouse);
  std::vector<SimMouse> mice() const;
  std::optional<SimMouse> mouse(std::uint64_t registryID) const;
  // Changes one mouse, as another program or the user would: `change` runs outside the world's
  // lock and may read or change the world itself (see SimObjects::update). False when there is
  // none.
  bool updateMouse(std::uint64_t registryID, const std::function<void(SimMouse&)>& change);
  // Disconnects a mouse; its registry entry terminates. False when there is none.
  bool removeMouse(std::uint64_t registryID);

  // Whether the HID event system refuses to list its services (a knob for failure paths).
  void setPointerServiceListFails(bool fails);
  bool pointerServiceListFails() const;

  // --- Under the world's lock ---
  // The keyboard whose device, interface or event service has this registry entry ID.
  const SimKeyboard* keyboardWithEntry(const SimLocked&, std::uint64_t entryID) const;
  const SimMouse* mouse(const SimLocked&, std::uint64_t registryID) const;
  std::vector<std::uint64_t> mouseIDs(const SimLocked&) const;
  bool pointerServiceListFails(const SimLocked&) const { return pointerServiceListFails_; }

 private:
  SimWorldLock& lock_;
  SimInput& input_;
  SimDeviceRegistry& deviceRegistry_;
  SimHidSystem& hid_;
  SimObjects<SimKeyboard, &SimKeyboard::registryID> keyboards_;
  SimObjects<SimMouse, &SimMouse::registryID> mice_;
  std::uint64_t nextKeyboardRegistryID_ = 0x100001000;
  std::uint64_t nextMouseRegistryID_ = 4294969800;
  bool pointerServiceListFails_ = false;
};

}  // namespace tarnwick
