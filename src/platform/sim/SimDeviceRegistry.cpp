/*
 * Answers registry questions about the world's keyboards and mice, and tells clients when entries
 * terminate. Device entries are built afresh at each lookup, while entries added by hand are
 * stored and looked at first. Notices follow one path: a client gets a port, registers a callback
 * and reads the returned iterator to its end, which arms the notification; terminated() then
 * queues matching ids and posts a delivery to the main queue, where the callback gets an iterator
 * it must drain to be armed again. The world's lock guards this state and is let go before a
 * callback runs.
 */
#include "platform/sim/SimDeviceRegistry.h"

#include <algorithm>
#include <deque>
#include <functional>

#include "platform/sim/SimDevices.h"

namespace tarnwick {

namespace {

// Each list spells out an entry's class and those it descends from, because conformsTo just looks
// for the name in the list. Asking for "IOService" therefore matches all three kinds.
const std::vector<std::string> kDeviceClasses = {"IOHIDDevice", "IOService", "IORegistryEntry"};
const std::vector<std::string> kInterfaceClasses = {"IOHIDInterface", "IOService", "IORegistryEntry"};
const std::vector<std::string> kEventServiceClasses = {"IOHIDEventDriver", "IOHIDEventService",
                                                       "IOService", "IORegistryEntry"};

std::string transportName(SimTransport transport) {
  switch (transport) {
    case SimTransport::builtIn: return "SPI";
    case SimTransport::usb: return "USB";
    case SimTransport::bluetooth: return "Bluetooth";
    case SimTransport::virtualDevice: return "Virtual";
  }
  return "USB";
}

void set(SimRegistryEntry& entry, const std::string& key, RegistryValue value) {
  for (auto& [name, existing] : entry.properties) {
    if (name == key) {
      existing = std::move(value);
      return;
    }
  }
  entry.properties.emplace_back(key, std::move(value));
}

// An override with a value replaces or adds the property, and one without takes it away: "Product"
// with no value leaves an entry without that key, not one with an empty name.
void apply(SimRegistryEntry& entry,
           const std::map<std::string, std::optional<RegistryValue>>& overrides) {
  for (const auto& [key, value] : overrides) {
    if (value) {
      set(entry, key, *value);
    } else {
      std::erase_if(entry.properties, [&name = key](const auto& property) { return property.first == name; });
    }
  }
}

RegistryValue usagePairs(const std::vector<std::pair<std::int64_t, std::int64_t>>& pairs) {
  RegistryValue::Array list;
  for (const auto& [page, usage] : pairs) {
    list.emplace_back(RegistryValue::Dictionary{{"DeviceUsagePage", page}, {"DeviceUsage", usage}});
  }
  return list;
}

}  // namespace

// --- Entries ---

const RegistryValue* SimRegistryEntry::property(std::string_view key) const {
  for (const auto& [name, value] : properties) {
    if (name == key) return &value;
  }
  return nullptr;
}

bool SimRegistryEntry::conformsTo(std::string_view className) const {
  return std::find(classes.begin(), classes.end(), className) != classes.end();
}

// A keyboard takes three consecutive ids, each entry the parent of the next: registryID 100 gives
// device 100, interface 101 below it and event service 102 below that. entry() uses the distance
// from registryID as the index into this list, so id and position must stay in step, and the two
// ids after registryID must not belong to another device.
std::vector<SimRegistryEntry> SimDeviceRegistry::entriesOf(const SimKeyboard& keyboard) {
  const auto id = keyboard.registryID;
  const auto transport = transportName(keyboard.transport);
  std::string manufacturer = keyboard.manufacturer;
  if (manufacturer.empty() && keyboard.apple) manufacturer = "Apple Inc.";

  SimRegistryEntry device{id, std::nullopt, kDeviceClasses, {}};
  set(device, "PrimaryUsagePage", 1);
  set(device, "PrimaryUsage", keyboard.usage);
  set(device, "DeviceUsagePairs", usagePairs({{1, keyboard.usage}}));
  set(device, "Transport", transport);
  set(device, "VendorID", keyboard.vendorID);
  set(device, "ProductID", keyboard.productID);
  set(device, "Product", keyboard.name);
  if (!manufacturer.empty()) set(device, "Manufacturer", manufacturer);
  if (keyboard.transport == SimTransport::builtIn) set(device, "Built-In", true);
  if (keyboard.transport == SimTransport::virtualDevice) set(device, "HIDVirtualDevice", true);
  // Applied after the derived properties, so a keyboard's own settings win over them and can
  // remove them. The device and the event service have separate overrides, and the interface has
  // none.
  apply(device, keyboard.deviceProperties);

  SimRegistryEntry interface{id + 1, id, kInterfaceClasses, {}};
  set(interface, "Transport", transport);

  SimRegistryEntry service{id + 2, id + 1, kEventServiceClasses, {}};
  set(service, "PrimaryUsagePage", 1);
  set(service, "PrimaryUsage", keyboard.usage);
  set(service, "Transport", transport);
  set(service, "VendorID", keyboard.vendorID);
  set(service, "ProductID", keyboard.productID);
  set(service, "Product", keyboard.name);
  apply(service, keyboard.serviceProperties);

  return {std::move(device), std::move(interface), std::move(service)};
}

SimRegistryEntry SimDeviceRegistry::entryOf(const SimMouse& mouse) {
  SimRegistryEntry service{mouse.registryID, std::nullopt, kEventServiceClasses, {}};
  std::vector<std::pair<std::int64_t, std::int64_t>> pairs;
  for (const auto& usage : mouse.usages) pairs.emplace_back(usage.page, usage.usage);
  if (!pairs.empty()) {
    set(service, "PrimaryUsagePage", pairs.front().first);
    set(service, "PrimaryUsage", pairs.front().second);
  }
  set(service, "DeviceUsagePairs", usagePairs(pairs));
  set(service, "Transport", transportName(mouse.transport));
  set(service, "VendorID", mouse.vendorID);
  set(service, "ProductID", mouse.productID);
  set(service, "Product", mouse.name);
  for (const auto& [key, value] : mouse.properties) {
    if (const auto* number = std::get_if<std::int64_t>(&value)) {
      set(service, key, *number);
    } else if (const auto* text = std::get_if<std::string>(&value)) {
      set(service, key, *text);
    } else {
      // A value that is neither a number nor a text removes the property, even one derived from
      // the mouse above.
      std::erase_if(service.properties, [&name = key](const auto& property) { return property.first == name; });
    }
  }
  return service;
}

// --- Notifications ---

struct SimDeviceRegistry::Notification {
  std::string type;
  std::string serviceClass;
  std::function<void(ServiceIterator&)> callback;
  std::deque<IteratedService> pending;
  bool armed = false;      // drained to the end since its callback last ran
  bool scheduled = false;  // a delivery waits on the main queue
  // Set when the client's iterator goes. The port still lists the notification, so terminated()
  // and deliverNow() check this flag instead.
  bool released = false;
};

struct SimDeviceRegistry::Port {
  bool onMainQueue = false;
  // The port owns its notifications, while the registry refers to ports weakly; a port dropped by
  // its client no longer receives terminations.
  std::vector<std::shared_ptr<Notification>> notifications;
};

// An iterator over a notification's pending services. The client's own one (`owning`) ends
// the notification when it goes. It shares the world's lock and may outlive the world.
class SimDeviceRegistry::IteratorHandle final : public ServiceIterator {
 public:
  IteratorHandle(std::shared_ptr<SimWorldLock> lock, std::shared_ptr<Notification> notification,
                 bool owning)
      : lock_(std::move(lock)), notification_(std::move(notification)), owning_(owning) {}
  ~IteratorHandle() override {
    // The iterator that deliverNow makes is a passing view, so its end must leave the notification
    // running.
    if (!owning_) return;
    SimLocked locked(*lock_);
    notification_->released = true;
    notification_->pending.clear();
  }

  std::optional<IteratedService> next() override {
    SimLocked locked(*lock_);
    if (notification_->pending.empty()) {
      // Arming takes the call that finds nothing left, not the one that hands out the last
      // service: with two pending, the third call arms. A client that stops earlier gets no
      // further callback, and the same holds right after registering, when the queue starts out
      // empty.
      notification_->armed = true;
      return std::nullopt;
    }
    auto service = notification_->pending.front();
    notification_->pending.pop_front();
    return service;
  }

 private:
  std::shared_ptr<SimWorldLock> lock_;
  std::shared_ptr<Notification> notification_;
  bool owning_;
};

// The client's notification port. It shares the world's lock and may outlive the world.
class SimDeviceRegistry::PortHandle final : public NotificationPort {
 public:
  PortHandle(SimDeviceRegistry& registry, std::shared_ptr<Port> port)
      : registry_(registry), lock_(registry.world_.worldLock()), port_(std::move(port)) {}

  void deliverOnMainQueue() override {
    SimLocked locked(*lock_);
    port_->onMainQueue = true;
  }

  std::unique_ptr<ServiceIterator> addMatchingNotification(
      std::string_view type, std::string_view serviceClass,
      std::function<void(ServiceIterator&)> callback) override {
    SimLocked locked(*lock_);
    // The order matters: registry_ may be gone once the world has ended, so worldAlive is asked
    // first, through the shared lock, and registrationFails_ is read only if it says yes.
    if (!lock_->worldAlive(locked) || registry_.registrationFails_ || !callback) return nullptr;
    auto notification = std::make_shared<Notification>();
    notification->type = std::string(type);
    notification->serviceClass = std::string(serviceClass);
    notification->callback = std::move(callback);
    port_->notifications.push_back(notification);
    return std::make_unique<IteratorHandle>(lock_, std::move(notification), true);
  }

 private:
  SimDeviceRegistry& registry_;  // only while the world is alive
  std::shared_ptr<SimWorldLock> lock_;
  std::shared_ptr<Port> port_;
};

// --- The registry ---

SimDeviceRegistry::SimDeviceRegistry(SimWorldCore& world, const SimDevices& devices)
    : world_(world), devices_(devices) {}
SimDeviceRegistry::~SimDeviceRegistry() = default;

std::unique_ptr<NotificationPort> SimDeviceRegistry::createNotificationPort() {
  const auto locked = world_.lock();
  if (portFails_) return nullptr;
  auto port = std::make_shared<Port>();
  // Handles don't report their end to the registry, so expired ports are cleared out whenever a
  // new one is made.
  std::erase_if(ports_, [](const std::weak_ptr<Port>& weak) { return weak.expired(); });
  ports_.push_back(port);
  return std::make_unique<PortHandle>(*this, std::move(port));
}

std::optional<SimRegistryEntry> SimDeviceRegistry::entry(RegistryEntryID id) const {
  const auto locked = world_.lock();
  return entry(locked, id);
}

std::optional<SimRegistryEntry> SimDeviceRegistry::entry(const SimLocked& locked, RegistryEntryID id) const {
  // A stored entry hides a device with the same id.
  if (auto it = extras_.find(id); it != extras_.end()) return it->second;
  const SimDevices& devices = devices_;
  if (const SimKeyboard* keyboard = devices.keyboardWithEntry(locked, id)) {
    return entriesOf(*keyboard)[id - keyboard->registryID];
  }
  if (const SimMouse* mouse = devices.mouse(locked, id)) return entryOf(*mouse);
  return std::nullopt;
}

std::optional<RegistryEntryID> SimDeviceRegistry::matchingService(RegistryEntryID id) {
  if (!entry(id)) return std::nullopt;
  return id;
}

bool SimDeviceRegistry::conformsTo(RegistryEntryID id, std::string_view className) {
  auto found = entry(id);
  return found && found->conformsTo(className);
}

std::optional<RegistryValue> SimDeviceRegistry::property(RegistryEntryID id, std::string_view key) {
  auto found = entry(id);
  if (!found) return std::nullopt;
  if (const auto* value = found->property(key)) return *value;
  return std::nullopt;
}

std::optional<RegistryEntryID> SimDeviceRegistry::parent(RegistryEntryID id, std::string_view plane) {
  if (plane != RegistryName::servicePlane) return std::nullopt;
  // One lock spans both lookups, so child and parent come from the same state of the world. A
  // parent id that no entry has counts as no parent.
  const auto locked = world_.lock();
  auto found = entry(locked, id);
  if (!found || !found->parent || !entry(locked, *found->parent)) return std::nullopt;
  return found->parent;
}

void SimDeviceRegistry::addEntry(SimRegistryEntry entry) {
  const auto locked = world_.lock();
  extras_.insert_or_assign(entry.id, std::move(entry));
}

bool SimDeviceRegistry::removeEntry(RegistryEntryID id) {
  std::vector<SimRegistryEntry> gone;
  {
    const auto locked = world_.lock();
    auto it = extras_.find(id);
    if (it == extras_.end()) return false;
    // Children terminate before their parents.
    std::vector<RegistryEntryID> doomed{id};
    // Indexed because the list grows while it is walked, which could invalidate iterators. With
    // entry 1 above 2 and 2 above 3, it becomes 1, 2, 3, and the reversed walk below puts 3, 2, 1
    // into `gone`.
    for (std::size_t i = 0; i < doomed.size(); ++i) {
      for (const auto& [childID, child] : extras_) {
        if (child.parent == doomed[i]) doomed.push_back(childID);
      }
    }
    for (auto doomedID = doomed.rbegin(); doomedID != doomed.rend(); ++doomedID) {
      gone.push_back(extras_.at(*doomedID));
      extras_.erase(*doomedID);
    }
  }
  // Called after the block because terminated() takes the lock itself. The entries have left
  // extras_ by now, so their classes are matched on the copies in `gone`.
  terminated(gone);
  return true;
}

void SimDeviceRegistry::terminated(const std::vector<SimRegistryEntry>& entries) {
  // liveObjects gives owning references, and dropping the last one destroys a port with its
  // callbacks and whatever they captured, which must not happen under the lock.
  std::vector<std::shared_ptr<Port>> ports;  // released after the lock
  std::vector<std::pair<std::shared_ptr<Port>, std::shared_ptr<Notification>>> due;
  {
    const auto locked = world_.lock();
    ports = liveObjects(ports_);
    for (const auto& port : ports) {
      for (const auto& notification : port->notifications) {
        if (notification->released || notification->type != RegistryName::terminatedNotification) {
          continue;
        }
        bool added = false;
        for (const auto& entry : entries) {
          if (!entry.conformsTo(notification->serviceClass)) continue;
          notification->pending.push_back({entry.id});
          added = true;
        }
        // Without all four conditions the services just stay in `pending`. `scheduled` folds
        // terminations together: if a second comes before the posted delivery runs, it adds to the
        // queue and one callback sees both.
        if (added && port->onMainQueue && notification->armed && !notification->scheduled) {
          notification->scheduled = true;
          due.emplace_back(port, notification);
        }
      }
    }
  }
  for (const auto& [port, notification] : due) deliver(port, notification);
}

void SimDeviceRegistry::deliver(const std::shared_ptr<Port>& port,
                                const std::shared_ptr<Notification>& notification) {
  world_.scheduler().main().post(
      lifetime_.guard([this, weakPort = std::weak_ptr<Port>(port),
                       weakNotification = std::weak_ptr<Notification>(notification)] {
        deliverNow(weakPort, weakNotification);
      }));
}

void SimDeviceRegistry::deliverNow(const std::weak_ptr<Port>& weakPort,
                                   const std::weak_ptr<Notification>& weakNotification) {
  // Held to the end of the method, so a callback that drops its own port or iterator doesn't
  // destroy the notification in mid-call.
  auto port = weakPort.lock();
  auto notification = weakNotification.lock();
  if (!port || !notification) return;
  std::function<void(ServiceIterator&)> callback;
  {
    const auto locked = world_.lock();
    // Cleared before the early return, or a later termination would take a delivery as still
    // waiting and not post another.
    notification->scheduled = false;
    if (notification->released || !notification->armed) return;
    // Disarmed before the callback, which arms again by draining; done afterwards, this would undo
    // that.
    notification->armed = false;
    callback = notification->callback;
  }
  IteratorHandle iterator(world_.worldLock(), notification, false);
  callback(iterator);
}

void SimDeviceRegistry::setNotificationPortFails(bool fails) {
  const auto locked = world_.lock();
  portFails_ = fails;
}

void SimDeviceRegistry::setNotificationRegistrationFails(bool fails) {
  const auto locked = world_.lock();
  registrationFails_ = fails;
}

std::size_t SimDeviceRegistry::liveNotificationCount() const {
  std::vector<std::shared_ptr<Port>> ports;  // released after the lock
  const auto locked = world_.lock();
  ports = liveObjects(ports_);
  std::size_t count = 0;
  for (const auto& port : ports) {
    // Released notifications remain in their port's list and have to be left out here.
    count += std::count_if(port->notifications.begin(), port->notifications.end(),
                           [](const auto& notification) { return !notification->released; });
  }
  return count;
}

}  // namespace tarnwick
