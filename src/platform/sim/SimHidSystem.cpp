/*
 * Turns key changes and keyboard removals into callbacks on the managers that clients hold. A
 * client's handle owns the manager's state and the system keeps only a weak reference, so dropping
 * the handle ends the registration. A key report gathers the matching callbacks under the world's
 * lock, then runs them on the calling thread once it is released. A removal is posted to the main
 * queue and checked again there. Both reach only managers that are open and scheduled, which a
 * report judges while gathering and a removal on delivery.
 */
#include "platform/sim/SimHidSystem.h"

#include <algorithm>
#include <array>
#include <functional>
#include <utility>

#include "platform/sim/SimDeviceRegistry.h"

namespace tarnwick {

// State shared between a handle, which writes it, and the system, which reads it when a keyboard
// reports or goes away; both do so under the world's lock.
struct SimHidSystem::Manager {
  std::vector<HidMatching> deviceMatching;
  // Tells "never set" from "set to an empty list": without matching every device fits, while an
  // empty list fits none.
  bool hasDeviceMatching = false;
  HidMatching valueMatching;
  std::function<void(const HidInputValue&)> valueCallback;
  std::function<void(std::optional<RegistryEntryID>)> removalCallback;
  bool open = false;
  bool scheduled = false;
};

namespace {

std::int64_t integerProperty(const SimRegistryEntry& entry, std::string_view key, std::int64_t fallback) {
  const auto* value = entry.property(key);
  const auto* integer = value ? value->integer() : nullptr;
  return integer ? *integer : fallback;
}

// Whether a device matches one dictionary: every member must hold. The usage members match any
// one usage pair of the device.
bool matches(const SimRegistryEntry& device, const HidMatching& dictionary) {
  std::optional<std::int64_t> page;
  std::optional<std::int64_t> usage;
  for (const auto& [key, value] : dictionary) {
    if (key == "DeviceUsagePage") {
      page = value;
    } else if (key == "DeviceUsage") {
      // Page and usage are only noted here, because they have to be found together in one pair
      // below.
      usage = value;
    } else if (integerProperty(device, key, value + 1) != value) {
      // The fallback is one above the wanted value, so a property that is missing or not an
      // integer counts as a mismatch: wanted 5, fallback 6.
      return false;
    }
  }
  if (!page && !usage) return true;
  const auto* pairs = device.property("DeviceUsagePairs");
  if (!pairs || !pairs->array()) return false;
  for (const auto& pair : *pairs->array()) {
    const auto* pairPage = pair.member("DeviceUsagePage");
    const auto* pairUsage = pair.member("DeviceUsage");
    if (!pairPage || !pairPage->integer() || !pairUsage || !pairUsage->integer()) continue;
    // Both halves must hold in the same pair: pairs (1, 6) and (12, 1) do not match page 1 with
    // usage 1. A half that the dictionary leaves out fits any value.
    if ((!page || *pairPage->integer() == *page) && (!usage || *pairUsage->integer() == *usage)) {
      return true;
    }
  }
  return false;
}

bool matches(const SimHidSystem::Manager& manager, const SimRegistryEntry& device) {
  if (!manager.hasDeviceMatching) return true;
  // One fitting dictionary is enough, and an empty dictionary within the list fits every device.
  return std::any_of(manager.deviceMatching.begin(), manager.deviceMatching.end(),
                     [&device](const HidMatching& dictionary) { return matches(device, dictionary); });
}

bool matches(const HidMatching& valueMatching, const HidInputValue& value) {
  // Keys other than these two are ignored, so an empty dictionary lets every value through.
  for (const auto& [key, expected] : valueMatching) {
    if (key == "UsagePage" && value.usagePage != expected) return false;
    if (key == "Usage" && value.usage != expected) return false;
  }
  return true;
}

}  // namespace

// The client's manager. It shares the world's lock and may outlive the world.
class SimHidSystem::ManagerHandle final : public HidManager {
 public:
  ManagerHandle(SimHidSystem& system, std::shared_ptr<Manager> state)
      : system_(system), lock_(system.world_.worldLock()), state_(std::move(state)) {}
  // Touches only the lock and the state, since the system may be gone by now. The flags are
  // cleared because a report or removal under way may still hold the state for a moment; the
  // handle's own reference goes after the lock is released.
  ~ManagerHandle() override {
    SimLocked locked(*lock_);
    state_->open = false;
    state_->scheduled = false;
  }

  void setDeviceMatching(std::vector<HidMatching> matching) override {
    SimLocked locked(*lock_);
    state_->deviceMatching = std::move(matching);
    state_->hasDeviceMatching = true;
  }
  void setInputValueMatching(HidMatching matching) override {
    SimLocked locked(*lock_);
    state_->valueMatching = std::move(matching);
  }
  // A replaced callback is destroyed with the parameter, after the lock is released: what it
  // holds may call into the world as it goes.
  void registerInputValueCallback(std::function<void(const HidInputValue&)> callback) override {
    // The swap leaves the old callback in the parameter, which outlives this function's lock.
    SimLocked locked(*lock_);
    std::swap(state_->valueCallback, callback);
  }
  void registerDeviceRemovalCallback(
      std::function<void(std::optional<RegistryEntryID>)> callback) override {
    SimLocked locked(*lock_);
    std::swap(state_->removalCallback, callback);
  }
  bool open() override {
    SimLocked locked(*lock_);
    // Must come before any use of system_, and under the same lock, because the reference is only
    // good while the world lives.
    if (!lock_->worldAlive(locked)) return false;
    // Input Monitoring is looked up only on opening; reports and removals afterwards go by the
    // open flag alone.
    if (system_.openFails_ || !system_.permissions_.permissions(locked).inputMonitoring)
      return false;
    state_->open = true;
    return true;
  }
  void close() override {
    SimLocked locked(*lock_);
    state_->open = false;
  }
  void scheduleWithMainRunLoop() override {
    SimLocked locked(*lock_);
    state_->scheduled = true;
  }
  void unscheduleFromMainRunLoop() override {
    SimLocked locked(*lock_);
    state_->scheduled = false;
  }

 private:
  SimHidSystem& system_;  // only while the world is alive
  std::shared_ptr<SimWorldLock> lock_;
  std::shared_ptr<Manager> state_;
};

SimHidSystem::SimHidSystem(SimWorldCore& world, const SimPermissionState& permissions)
    : world_(world), permissions_(permissions) {}
SimHidSystem::~SimHidSystem() = default;

std::unique_ptr<HidManager> SimHidSystem::createManager() {
  const auto locked = world_.lock();
  if (creationFails_) return nullptr;
  auto state = std::make_shared<Manager>();
  // States whose handles are gone are dropped here, which keeps the list from growing with each
  // manager ever made.
  std::erase_if(managers_, [](const std::weak_ptr<Manager>& weak) { return weak.expired(); });
  managers_.push_back(state);
  return std::make_unique<ManagerHandle>(*this, std::move(state));
}

MachTimebase SimHidSystem::timebase() {
  const auto locked = world_.lock();
  return timebase_;
}

namespace {

// value × multiplier ÷ divisor, rounded down, without overflowing in between: both factors of
// the timebase are 32-bit, so the remainder's product fits in 64 bits.
std::uint64_t scaled(std::uint64_t value, std::uint32_t multiplier, std::uint32_t divisor) {
  // With the timebase 125/3, 25 ticks give 25 / 3 * 125 = 1000 plus 1 * 125 / 3 = 41, so 1041 ns,
  // the same as 3125 / 3 rounded down.
  return value / divisor * multiplier + value % divisor * multiplier / divisor;
}

}  // namespace

std::uint64_t SimHidSystem::ticksNow() {
  const auto base = timebase();
  // The inverse of nanoseconds(), with the factors swapped: at 125/3, 1000 ns become 1000 / 125 *
  // 3 = 24 ticks. Rounding down both ways means a round trip may lose a little.
  return scaled(world_.eventTimestamp(), base.denom, base.numer);
}

std::uint64_t SimHidSystem::nanoseconds(std::uint64_t ticks) {
  const auto base = timebase();
  return scaled(ticks, base.numer, base.denom);
}

void SimHidSystem::keyboardReport(const SimKeyboard& keyboard, std::uint64_t ticks,
                                  std::uint16_t keyCode, bool down) {
  // Device matching looks at the first of the keyboard's registry entries only.
  const auto device = SimDeviceRegistry::entriesOf(keyboard).front();
  HidInputValue value;
  value.timestamp = ticks;
  value.usagePage = 7;
  value.usage = hidKeyboardUsage(keyCode);
  value.integerValue = down ? 1 : 0;
  if (keyboard.reportsRegistryID) value.deviceEntryID = keyboard.registryID;

  // A client may drop its handle meanwhile and leave these as the last references. Destroying a
  // state destroys its callbacks, which must not happen under the lock.
  std::vector<std::shared_ptr<Manager>> managers;  // released after the lock
  std::vector<std::function<void(const HidInputValue&)>> callbacks;
  {
    const auto locked = world_.lock();
    value.result = reportResult_;
    managers = liveObjects(managers_);
    for (const auto& manager : managers) {
      if (!manager->open || !manager->scheduled || !manager->valueCallback) continue;
      if (!matches(*manager, device) || !matches(manager->valueMatching, value)) continue;
      // The callback is copied, so a client may replace it, or drop its manager, while it runs. A
      // manager closed by an earlier callback of the same report still gets this value.
      callbacks.push_back(manager->valueCallback);
    }
  }
  for (const auto& callback : callbacks) callback(value);
}

void SimHidSystem::keyboardRemoved(const SimKeyboard& keyboard) {
  const auto device = SimDeviceRegistry::entriesOf(keyboard).front();
  const auto id = keyboard.reportsRegistryID ? std::optional<RegistryEntryID>(keyboard.registryID)
                                             : std::nullopt;
  std::vector<std::shared_ptr<Manager>> managers;  // released after the lock
  std::vector<std::weak_ptr<Manager>> told;
  {
    const auto locked = world_.lock();
    managers = liveObjects(managers_);
    for (const auto& manager : managers) {
      // Scheduling is not asked for here but on delivery, so a manager scheduled before the main
      // queue gets to the report still hears of the removal.
      if (manager->open && manager->removalCallback && matches(*manager, device)) told.push_back(manager);
    }
  }
  for (auto& weak : told) {
    // The queued task holds the manager weakly, so waiting on the queue does not keep alive what
    // the client has dropped.
    world_.scheduler().main().post(
        lifetime_.guard([this, weak = std::move(weak), id] { deliverRemoval(weak, id); }));
  }
}

void SimHidSystem::deliverRemoval(const std::weak_ptr<Manager>& weak, std::optional<RegistryEntryID> id) {
  auto manager = weak.lock();
  if (!manager) return;
  std::function<void(std::optional<RegistryEntryID>)> callback;
  {
    // Closed or unscheduled managers hear nothing any more.
    const auto locked = world_.lock();
    if (!manager->open || !manager->scheduled) return;
    // Read now rather than when the keyboard went away, so a callback replaced in between is the
    // one that runs.
    callback = manager->removalCallback;
  }
  callback(id);
}

void SimHidSystem::setTimebase(MachTimebase timebase) {
  const auto locked = world_.lock();
  // Each factor serves as a divisor, numer in ticksNow() and denom in nanoseconds(), so a timebase
  // with a zero is ignored and the former one stays.
  if (timebase.numer == 0 || timebase.denom == 0) return;
  timebase_ = timebase;
}

void SimHidSystem::setReportResult(std::int32_t result) {
  const auto locked = world_.lock();
  reportResult_ = result;
}

void SimHidSystem::setManagerCreationFails(bool fails) {
  const auto locked = world_.lock();
  creationFails_ = fails;
}

void SimHidSystem::setOpenFails(bool fails) {
  const auto locked = world_.lock();
  openFails_ = fails;
}

std::size_t SimHidSystem::openManagerCount() const {
  std::vector<std::shared_ptr<Manager>> managers;  // released after the lock
  // Declared after the list and so destroyed before it: the lock is released first, then the
  // references.
  const auto locked = world_.lock();
  managers = liveObjects(managers_);
  return std::count_if(managers.begin(), managers.end(), [](const auto& manager) { return manager->open; });
}

std::uint32_t hidKeyboardUsage(std::uint16_t keyCode) {
  // Virtual key codes 0 to 62 in order, then the arrows.
  static constexpr std::array<std::uint8_t, 63> kUsages = {
      0x04, 0x16, 0x07, 0x09, 0x0B, 0x0A, 0x1D, 0x1B, 0x06, 0x19, 0x64, 0x05, 0x14, 0x1A, 0x08, 0x15,
      0x1C, 0x17, 0x1E, 0x1F, 0x20, 0x21, 0x23, 0x22, 0x2E, 0x26, 0x24, 0x2D, 0x25, 0x27, 0x30, 0x12,
      0x18, 0x2F, 0x0C, 0x13, 0x28, 0x0F, 0x0D, 0x34, 0x0E, 0x33, 0x31, 0x36, 0x38, 0x11, 0x10, 0x37,
      0x2B, 0x2C, 0x35, 0x2A, 0x00, 0x29, 0xE7, 0xE3, 0xE1, 0x39, 0xE2, 0xE0, 0xE5, 0xE6, 0xE4};
  // The code is the index, so a code without a usage keeps a zero entry, as 52 does, to hold the
  // later ones in place. Code 63 is past the end and falls to the default. keyboardReport() still
  // builds a value for such keys, with usage 0.
  if (keyCode < kUsages.size()) return kUsages[keyCode];
  switch (keyCode) {
    case 123: return 0x50;
    case 124: return 0x4F;
    case 125: return 0x51;
    case 126: return 0x52;
    default: return 0;
  }
}

}  // namespace tarnwick
