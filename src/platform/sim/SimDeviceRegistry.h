#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/DeviceRegistry.h"
#include "platform/runtime/Lifetime.h"
#include "platform/sim/SimTypes.h"
#include "platform/sim/SimWorldCore.h"
#include "platform/sim/SimWorldLock.h"

namespace tarnwick {

class SimDevices;

// One entry of the simulated I/O registry.
struct SimRegistryEntry {
  RegistryEntryID id = 0;
  std::optional<RegistryEntryID> parent;  // in the service plane; none at the root
  std::vector<std::string> classes;       // its own class first, then its superclasses
  std::vector<std::pair<std::string, RegistryValue>> properties;

  const RegistryValue* property(std::string_view key) const;
  bool conformsTo(std::string_view className) const;
};

// The world's I/O registry. Keyboards and mice of the world appear in it as the entries their
// fields describe; tests may add entries of their own. When entries terminate, the
// notifications registered for them are delivered on the main queue. Its state is guarded by
// the world's lock; callbacks run after the lock is released.
class SimDeviceRegistry final : public DeviceRegistry {
 public:
  SimDeviceRegistry(SimWorldCore& world, const SimDevices& devices);
  ~SimDeviceRegistry() override;

  std::unique_ptr<NotificationPort> createNotificationPort() override;
  std::optional<RegistryEntryID> matchingService(RegistryEntryID id) override;
  bool conformsTo(RegistryEntryID entry, std::string_view className) override;
  std::optional<RegistryValue> property(RegistryEntryID entry, std::string_view key) override;
  std::optional<RegistryEntryID> parent(RegistryEntryID entry, std::string_view plane) override;

  // --- The world's side ---
  std::optional<SimRegistryEntry> entry(RegistryEntryID id) const;

  // Entries of a test's own making; an entry with the ID of an existing one replaces it.
  void addEntry(SimRegistryEntry entry);
  // Terminates an entry of a test's own making and its descendants; false when there is none.
  bool removeEntry(RegistryEntryID id);

  // The entries a keyboard or mouse of the world shows: device, interface, event service.
  static std::vector<SimRegistryEntry> entriesOf(const SimKeyboard& keyboard);
  static SimRegistryEntry entryOf(const SimMouse& mouse);

  // Delivers the terminate notifications of these entries, as when a device goes away.
  void terminated(const std::vector<SimRegistryEntry>& entries);

  // Knobs for failure paths.
  void setNotificationPortFails(bool fails);
  void setNotificationRegistrationFails(bool fails);

  // Notifications registered and not yet released, on ports that still exist.
  std::size_t liveNotificationCount() const;

  struct Notification;
  struct Port;

 private:
  class PortHandle;
  class IteratorHandle;

  std::optional<SimRegistryEntry> entry(const SimLocked&, RegistryEntryID id) const;
  // Posts a notification's callback to the main queue.
  void deliver(const std::shared_ptr<Port>& port, const std::shared_ptr<Notification>& notification);
  // Runs on the main queue: the callback of a notification still registered and armed.
  void deliverNow(const std::weak_ptr<Port>& port, const std::weak_ptr<Notification>& notification);

  SimWorldCore& world_;
  const SimDevices& devices_;
  std::map<RegistryEntryID, SimRegistryEntry> extras_;
  std::vector<std::weak_ptr<Port>> ports_;
  bool portFails_ = false;
  bool registrationFails_ = false;
  // Deliveries wait on the main queue; they do nothing once the world is gone. Last.
  Lifetime lifetime_;
};

}  // namespace tarnwick
