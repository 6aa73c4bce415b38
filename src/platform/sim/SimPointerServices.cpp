/*
 * Presents the simulated mice as HID services whose handle is the mouse's ID, looked up afresh on
 * each call. The reading methods hold the world's lock until they return, because they work
 * through a pointer to the mouse itself. Writes go through updateMouse and take no lock here. A
 * handle that finds no mouse reads as false or nullopt.
 */
#include "platform/sim/SimPointerServices.h"

#include <algorithm>

namespace tarnwick {

namespace {

std::string transportText(SimTransport transport) {
  switch (transport) {
    case SimTransport::builtIn: return "SPI";
    case SimTransport::usb: return "USB";
    case SimTransport::bluetooth: return "Bluetooth";
    case SimTransport::virtualDevice: return "Virtual";
  }
  return {};
}

// What the service reports for a key the mouse does not name among its properties.
std::optional<HIDPropertyValue> derivedProperty(const SimMouse& mouse, const std::string& key) {
  if (key == "Transport") return transportText(mouse.transport);
  if (key == "Product") return mouse.name;
  if (key == "VendorID") return std::int64_t{mouse.vendorID};
  if (key == "ProductID") return std::int64_t{mouse.productID};
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<HIDService>> SimPointerServices::copyServices() {
  const SimLocked locked(lock_);
  const SimDevices& devices = devices_;
  // nullopt means the list could not be read, which callers can tell from an empty list.
  if (devices.pointerServiceListFails(locked)) return std::nullopt;
  std::vector<HIDService> services;
  for (const auto id : devices.mouseIDs(locked)) services.push_back(HIDService{id});
  return services;
}

bool SimPointerServices::conformsTo(HIDService service, std::uint32_t usagePage, std::uint32_t usage) {
  const SimLocked locked(lock_);
  const SimMouse* mouse = devices_.mouse(locked, service.handle);
  if (!mouse) return false;
  return std::any_of(mouse->usages.begin(), mouse->usages.end(), [&](const SimHIDUsage& u) {
    return u.page == usagePage && u.usage == usage;
  });
}

std::optional<HIDPropertyValue> SimPointerServices::copyProperty(HIDService service,
                                                                 const std::string& key) {
  const SimLocked locked(lock_);
  const SimMouse* mouse = devices_.mouse(locked, service.handle);
  if (!mouse) return std::nullopt;
  auto it = mouse->properties.find(key);
  // An entry on the mouse hides the derived value, so an accepted write to "ProductID" changes
  // what later reads return. An entry holding neither a number nor text ends in the nullopt below,
  // even for a key such as "Product".
  if (it == mouse->properties.end()) return derivedProperty(*mouse, key);
  if (auto* number = std::get_if<std::int64_t>(&it->second)) return *number;
  if (auto* text = std::get_if<std::string>(&it->second)) return *text;
  return std::nullopt;
}

bool SimPointerServices::setProperty(HIDService service, const std::string& key, std::int64_t value) {
  bool accepted = false;
  // accepted stays false when the callback is not run.
  devices_.updateMouse(service.handle, [&](SimMouse& mouse) {
    accepted = !mouse.refusedWrites.contains(key);
    // Refused writes are logged too, while the property keeps its old value.
    mouse.writes.push_back(SimPropertyWrite{key, value, accepted});
    if (accepted) mouse.properties.insert_or_assign(key, value);
  });
  return accepted;
}

std::optional<std::uint64_t> SimPointerServices::registryEntryID(HIDService service) {
  const SimLocked locked(lock_);
  const SimMouse* mouse = devices_.mouse(locked, service.handle);
  if (!mouse || !mouse->reportsRegistryID) return std::nullopt;
  return mouse->registryID;
}

}  // namespace tarnwick
