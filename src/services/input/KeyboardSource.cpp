/*
 * Works out which keyboard a key event came from and what kind it is, and tells when that keyboard
 * goes away. A sender ID goes through lookup(), which answers from the cache or climbs the device
 * registry in walk() and classifies the findings with kind() and isApple(). HID reports pass
 * through inputValue() into the report times, where an event without a sender is matched by its
 * timestamp. Removals come from the HID manager and from the terminate notification, and both ways
 * drop the keyboard's reports before calling didDisconnect.
 */
#include "services/input/KeyboardSource.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>

namespace tarnwick {

namespace {

// The most registry entries walk() reads for one sender, the sender's own included.
constexpr std::size_t kWalkLimit = 12;
constexpr std::int64_t kAppleVendorID = 1452;

// Changes A to Z alone, whatever the locale; the bytes of a UTF-8 sequence pass through as they
// are.
std::string asciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// Without white space and line breaks at either end (all of Unicode's, not only ASCII's).
std::string_view trimmed(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  std::int32_t start = 0;
  while (start < length) {
    std::int32_t next = start;
    UChar32 c;
    U8_NEXT(bytes, next, length, c);
    // Ill-formed UTF-8 gives a negative c and ends the trimming, so broken bytes stay in the
    // result.
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    start = next;
  }
  std::int32_t end = length;
  // Bounded by start, not 0: text of nothing but white space ends with both equal and gives an
  // empty view.
  while (end > start) {
    std::int32_t previous = end;
    UChar32 c;
    U8_PREV(bytes, start, previous, c);
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    end = previous;
  }
  return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

// Page 1 is HID's generic desktop page, on which 6 is a keyboard and 7 a keypad. A missing or
// non-integer value counts as no match.
bool isKeyboardUsage(const RegistryValue* page, const RegistryValue* usage) {
  if (!page || !usage || !page->integer() || !usage->integer()) return false;
  return *page->integer() == 1 && (*usage->integer() == 6 || *usage->integer() == 7);
}

}  // namespace

// --- KeyboardSource ---

KeyboardKeycaps KeyboardSource::keycaps() const {
  if (!kind) return KeyboardKeycaps::shared;
  if (*kind == KeyboardKind::external && !isAppleExternal) return KeyboardKeycaps::windows;
  return KeyboardKeycaps::mac;
}

// --- KeyboardReportTimes ---

void KeyboardReportTimes::record(std::uint64_t ticks, const KeyboardSource& source) {
  if (ticks == 0) return;
  const std::uint64_t numer = timebase_.numer;
  const std::uint64_t denom = timebase_.denom == 0 ? 1 : timebase_.denom;
  // Whole and remaining ticks are scaled apart, as ticks * numer could overflow for a large count.
  // With numer 125 and denom 3, 10 ticks give 3 * 125 + 125 / 3 = 375 + 41 = 416, the same as 1250
  // / 3.
  const std::uint64_t nanoseconds = (ticks / denom) * numer + ((ticks % denom) * numer) / denom;
  if (recent_.size() >= kCapacity) recent_.erase(recent_.begin());
  recent_.push_back({nanoseconds, source});
}

std::optional<KeyboardSource> KeyboardReportTimes::source(std::uint64_t timestamp) const {
  const KeyboardSource* found = find(timestamp);
  if (!found) return std::nullopt;
  return *found;
}

// Goes through all the entries even after a match, since a later one from another keyboard makes
// the time ambiguous. Several reports of one keyboard at the same time are no conflict; the newest
// is returned.
const KeyboardSource* KeyboardReportTimes::find(std::uint64_t timestamp) const {
  const Entry* found = nullptr;
  for (const auto& entry : recent_) {
    if (entry.time != timestamp) continue;
    if (found && found->source.sender != entry.source.sender) return nullptr;
    found = &entry;
  }
  return found ? &found->source : nullptr;
}

void KeyboardReportTimes::remove(std::uint64_t sender) {
  std::erase_if(recent_, [sender](const Entry& entry) { return entry.source.sender == sender; });
}

// --- KeyboardSourceResolver ---

KeyboardSourceResolver::KeyboardSourceResolver(DeviceRegistry& registry, HidSystem& hid,
                                               Permissions& permissions)
    : registry_(registry), hid_(hid), permissions_(permissions), reports_(hid.timebase()) {}

// The callbacks hold this, so the manager and the port have to go before the members they use.
KeyboardSourceResolver::~KeyboardSourceResolver() { stop(); }

void KeyboardSourceResolver::start() {
  if (port_) return;
  port_ = registry_.createNotificationPort();
  if (!port_) return;
  // Needs port_ to be set already. Its failure does not end the start: lookups by sender work
  // without reports.
  startReportMatchingIfPermitted();
  port_->deliverOnMainQueue();
  removedServices_ = port_->addMatchingNotification(
      RegistryName::terminatedNotification, "IOHIDEventService",
      [this](ServiceIterator& iterator) { drain(iterator); });
  if (!removedServices_) {
    // Without removal notices the start is undone as a whole, so that isStarted() is false and a
    // later start() can try again.
    stop();
    return;
  }
  // Keyboards looked up before the start go away under their attributed senders too.
  for (const auto& [id, source] : cache_) {
    if (source.kind) attributed_.emplace(id, source.sender);
  }
  drain(*removedServices_);  // arms it
}

void KeyboardSourceResolver::stop() {
  if (inputManager_) {
    inputManager_->unscheduleFromMainRunLoop();
    inputManager_->close();
    inputManager_.reset();
  }
  reports_ = KeyboardReportTimes(hid_.timebase());
  // From here on isStarted() is false, which is what drain() checks after each callback to learn
  // that its iterator no longer exists.
  port_.reset();
  removedServices_.reset();
  cache_.clear();
  attributed_.clear();
}

void KeyboardSourceResolver::startReportMatchingIfPermitted() {
  if (!port_ || inputManager_ || !permissions_.preflightListenEventAccess()) return;
  auto manager = hid_.createManager();
  if (!manager) return;
  manager->setDeviceMatching(
      {{{"DeviceUsagePage", 1}, {"DeviceUsage", 6}}, {{"DeviceUsagePage", 1}, {"DeviceUsage", 7}}});
  // Only values on HID usage page 7, that of the keys, call back; other elements of the same
  // device record no times.
  manager->setInputValueMatching({{"UsagePage", 7}});
  manager->registerInputValueCallback([this](const HidInputValue& value) { inputValue(value); });
  manager->registerDeviceRemovalCallback(
      [this](std::optional<RegistryEntryID> device) { deviceRemoved(device); });
  // The manager is still local here, so a failed open discards it and leaves inputManager_ null
  // for the next attempt.
  if (!manager->open()) return;
  manager->scheduleWithMainRunLoop();
  inputManager_ = std::move(manager);
}

const KeyboardSource& KeyboardSourceResolver::lookup(std::uint64_t sender) {
  static const KeyboardSource empty;
  if (auto cached = cache_.find(sender); cached != cache_.end()) return cached->second;
  // An ID without a service is not cached, so it is looked up afresh if a service with that ID
  // appears later.
  if (!registry_.matchingService(sender)) return empty;
  auto source = walk(sender);
  // A full cache is emptied at once, which ends references from earlier lookups; entries still in
  // use are walked again.
  if (cache_.size() >= kCacheLimit) cache_.clear();
  // Only a started resolver hears of removals, which also end these entries.
  if (port_ && source.kind) attributed_[sender] = source.sender;
  return cache_.emplace(sender, std::move(source)).first->second;
}

// Climbs from the sender's service towards its HID device and gathers properties on the way. For
// each property the value nearest the sender wins, while one keyboard usage or one virtual mark
// anywhere on the path is enough. The result is empty unless the path has a keyboard usage and
// kind() can classify it.
KeyboardSource KeyboardSourceResolver::walk(std::uint64_t sender) {
  bool keyboard = false;
  bool isVirtual = false;
  std::optional<bool> builtIn;
  std::optional<std::string> transport;
  std::optional<std::int64_t> vendor;
  std::optional<std::string> product;
  std::optional<std::string> manufacturer;
  std::optional<RegistryEntryID> device;

  RegistryEntryID entry = sender;
  for (std::size_t step = 0; step < kWalkLimit; ++step) {
    const bool isDevice = registry_.conformsTo(entry, "IOHIDDevice");
    if (!keyboard) {
      const auto page = registry_.property(entry, "PrimaryUsagePage");
      const auto usage = registry_.property(entry, "PrimaryUsage");
      keyboard = isKeyboardUsage(page ? &*page : nullptr, usage ? &*usage : nullptr);
      if (!keyboard) {
        // A device whose primary usage is something else may still list a keyboard among its usage
        // pairs.
        if (const auto pairs = registry_.property(entry, "DeviceUsagePairs");
            pairs && pairs->array()) {
          keyboard = std::any_of(
              pairs->array()->begin(), pairs->array()->end(), [](const RegistryValue& pair) {
                return isKeyboardUsage(pair.member("DeviceUsagePage"), pair.member("DeviceUsage"));
              });
        }
      }
    }
    if (!isVirtual) {
      const auto value = registry_.property(entry, "HIDVirtualDevice");
      isVirtual = value && value->boolean() && *value->boolean();
    }
    if (!builtIn) {
      if (const auto value = registry_.property(entry, "Built-In"); value && value->boolean())
        builtIn = *value->boolean();
    }
    if (!transport) {
      if (const auto value = registry_.property(entry, "Transport"); value && value->text())
        transport = *value->text();
    }
    if (!vendor) {
      if (const auto value = registry_.property(entry, "VendorID"); value && value->integer())
        vendor = *value->integer();
    }
    if (!product) {
      if (const auto value = registry_.property(entry, "Product"); value && value->text())
        product = *value->text();
    }
    if (!manufacturer) {
      if (const auto value = registry_.property(entry, "Manufacturer"); value && value->text())
        manufacturer = *value->text();
    }
    // Checked after the properties are read, so that the device's own values still count.
    if (isDevice) {
      device = entry;
      break;
    }
    const auto parent = registry_.parent(entry, RegistryName::servicePlane);
    // A parent outside these HID classes ends the climb; its product or vendor would describe
    // something other than the keyboard.
    if (!parent || !(registry_.conformsTo(*parent, "IOHIDDevice") ||
                     registry_.conformsTo(*parent, "IOHIDInterface") ||
                     registry_.conformsTo(*parent, "IOHIDEventService"))) {
      break;
    }
    entry = *parent;
  }

  if (!keyboard) return {};
  const auto kindFound = kind(builtIn, transport, isVirtual);
  if (!kindFound) return {};
  KeyboardSource source;
  // Services under one device thus share the device's ID. If the climb ended before a device, the
  // sender stands for itself.
  source.sender = device.value_or(sender);
  source.kind = kindFound;
  source.name = std::move(product);
  source.isAppleExternal = *kindFound == KeyboardKind::external && isApple(vendor, manufacturer);
  return source;
}

// The order of the tests decides: virtual beats everything, and a true Built-In beats the
// transport. A false Built-In settles nothing, so false with "SPI" still gives builtIn, and false
// with "USB" gives external. Without a known transport there is no answer.
std::optional<KeyboardKind> KeyboardSourceResolver::kind(std::optional<bool> builtIn,
                                                         std::optional<std::string_view> transport,
                                                         bool isVirtual) {
  const auto lower = transport ? asciiLower(*transport) : std::string();
  if (isVirtual || (transport && lower == "virtual")) return std::nullopt;
  if (builtIn == true) return KeyboardKind::builtIn;
  if (!transport) return std::nullopt;
  if (lower == "usb" || lower == "bluetooth" || lower == "bluetoothlowenergy" ||
      lower == "bluetooth low energy") {
    return KeyboardKind::external;
  }
  if (lower == "spi" || lower == "i2c" || lower == "adb") return KeyboardKind::builtIn;
  return std::nullopt;
}

// Either sign is enough: a different vendor ID does not rule out a matching manufacturer. " Apple
// Inc. " is trimmed and lowered to "apple inc." and matches, but a longer name that merely begins
// so does not.
bool KeyboardSourceResolver::isApple(std::optional<std::int64_t> vendor,
                                     std::optional<std::string_view> manufacturer) {
  if (vendor == kAppleVendorID) return true;
  if (!manufacturer) return false;
  const auto name = asciiLower(trimmed(*manufacturer));
  return name == "apple" || name == "apple inc." || name == "apple inc";
}

// The device's entry ID serves as the sender here, so its walk ends at the first step. Devices
// without a kind leave no report.
void KeyboardSourceResolver::inputValue(const HidInputValue& value) {
  if (value.result != HidResult::success || !value.deviceEntryID) return;
  const KeyboardSource& source = lookup(*value.deviceEntryID);
  if (source.kind) reports_.record(value.timestamp, source);
}

// Ends only the entry cached under the device's own ID; entries under its services' IDs end in
// drain().
void KeyboardSourceResolver::deviceRemoved(std::optional<RegistryEntryID> device) {
  if (!device) return;
  cache_.erase(*device);
  reports_.remove(*device);
  if (didDisconnect) didDisconnect(*device);
}

void KeyboardSourceResolver::drain(ServiceIterator& iterator) {
  while (const auto service = iterator.next()) {
    if (!service->entryID) continue;
    const auto id = *service->entryID;
    // A service that was never looked up is reported under its own ID. A cached one is reported
    // under its keyboard's sender, which is 0 for a negative result and then reported to nobody.
    // The attribution serves when the cache was emptied in between.
    std::uint64_t gone = id;
    if (auto cached = cache_.find(id); cached != cache_.end()) {
      gone = cached->second.sender;
      cache_.erase(cached);
    } else if (auto attributed = attributed_.find(id); attributed != attributed_.end()) {
      gone = attributed->second;
    }
    // Done before the callback, which may call stop() and clear the map.
    attributed_.erase(id);
    if (gone != 0) disconnected(gone);
    if (!port_) return;  // stopped by the callback: the iterator is gone
  }
}

// The callback comes last, so it finds the reports already gone and may stop the resolver.
void KeyboardSourceResolver::disconnected(std::uint64_t sender) {
  reports_.remove(sender);
  if (didDisconnect) didDisconnect(sender);
}

}  // namespace tarnwick
