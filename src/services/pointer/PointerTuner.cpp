#include "services/pointer/PointerTuner.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "platform/RandomUUID.h"

namespace tarnwick {

namespace {

constexpr std::array<const char*, 2> kKeysInOrder = {PointerTuner::kCurveKey,
                                                     PointerTuner::kSpeedKey};

// The kernel's identifier of this boot session; a fresh random one when it cannot be read, so
// that no stored journal matches.
std::string bootSession(KernelState& kernel) {
  std::array<char, 64> buffer{};
  const auto written = kernel.value("kern.bootsessionuuid", buffer);
  if (!written) return randomUUIDString();
  const auto end = buffer.begin() + static_cast<std::ptrdiff_t>(std::min(*written, buffer.size()));
  return std::string(buffer.begin(), std::find(buffer.begin(), end, '\0'));
}

// An unreadable curve switch is the accelerated curve.
std::optional<std::int64_t> readCurrent(const PointerMouse& device, const std::string& key) {
  auto current = device.read(key);
  if (!current && key == PointerTuner::kCurveKey) return 0;
  return current;
}

}  // namespace

PointerTuner::PointerTuner(const Platform& platform)
    : PointerTuner(platform.defaults, platform.kernel, [&services = platform.pointerServices] {
        return PointerMouse::connected(services);
      }) {}

PointerTuner::PointerTuner(UserDefaults& defaults, KernelState& kernel, DeviceSource devices)
    : devices_(std::move(devices)), defaults_(defaults) {
  const std::string boot = bootSession(kernel);
  if (defaults_.string(bootKey()) == boot) {
    if (const auto data = defaults_.data(storeKey_)) {
      if (auto journal = decodePointerJournal(*data)) {
        journal_ = std::move(*journal);
        return;
      }
    }
  }
  // A journal of an earlier boot session is dropped without giving anything back: the
  // devices started afresh with that boot. Only what differs is written.
  if (!defaults_.read(storeKey_).absent()) defaults_.remove(storeKey_);
  if (defaults_.string(bootKey()) != boot) defaults_.setValue(bootKey(), boot);
}

std::int64_t PointerTuner::speedValue(double speed) {
  if (!(speed >= 0.25)) return 16384;
  return static_cast<std::int64_t>(std::round(std::min(speed, 3.0) * 65536));
}

std::optional<std::string> PointerTuner::update(PointerMode mode, double speed) {
  auto result = updateDevices(mode, speed);
  persist();
  return result;
}

std::optional<std::string> PointerTuner::updateDevices(PointerMode mode, double speed) {
  const bool system = mode == PointerMode::system;
  if (system) {
    lastRequest_.clear();
    refused_.clear();
    if (journal_.empty()) return std::nullopt;
  }

  const auto list = devices_();
  if (!list) return "macOS could not list pointing devices.";

  std::set<std::string> ids;
  for (const auto& device : *list) ids.insert(device.id);
  std::erase_if(lastRequest_, [&](const auto& item) { return !ids.contains(item.first); });
  std::erase_if(refused_, [&](const auto& item) { return !ids.contains(item.first); });
  // Values recorded for a device that is gone are dropped without being given back.
  if (std::erase_if(journal_, [&](const auto& item) { return !ids.contains(item.first); }) > 0) {
    journalChanged();
  }

  const Request request{.curve = mode == PointerMode::linear ? 1 : 0, .speed = speedValue(speed)};

  if (list->empty()) {
    if (system) return std::nullopt;
    return "Connect a compatible USB or Bluetooth mouse to apply pointer tracking.";
  }

  int failures = 0;
  bool conflict = false;
  if (system) {
    for (const auto& device : *list) {
      if (!restore(device)) ++failures;
    }
  } else {
    // Every change is journaled, and the journal written, before any device is touched.
    std::vector<std::pair<const PointerMouse*, std::optional<std::vector<Planned>>>> plans;
    for (const auto& device : *list) {
      if (auto standing = lastRequest_.find(device.id);
          standing != lastRequest_.end() && standing->second == request) {
        // Only look: a difference means another program changed the setting after us.
        const auto curve = readCurrent(device, kCurveKey);
        const auto current = device.read(kSpeedKey);
        if (curve != request.curve || current != request.speed) conflict = true;
        continue;
      }
      if (auto refusal = refused_.find(device.id);
          refusal != refused_.end() && refusal->second.request == request &&
          refusal->second.updatesLeft-- > 0) {
        ++failures;
        continue;
      }
      refused_.erase(device.id);
      plans.emplace_back(&device, plan(request, device));
    }
    // The journal must be on disk before any device holds a value it does not account for.
    if (!persistDurably()) {
      for (const auto& [device, writes] : plans) {
        if (writes) undo(*writes, device->id);
        lastRequest_.erase(device->id);
      }
      return kJournalNotSaved;
    }
    for (const auto& [device, writes] : plans) {
      if (writes && write(*writes, *device)) {
        lastRequest_[device->id] = request;
        continue;
      }
      restore(*device);
      lastRequest_.erase(device->id);
      refused_[device->id] = Refusal{.request = request, .updatesLeft = kUpdatesBeforeRetry};
      ++failures;
    }
  }

  if (failures > 0) return "A connected mouse rejected a tracking change.";
  if (conflict)
    return "Another setting changed pointer tracking. Adjust the speed or mode to reapply.";
  if (system) return std::nullopt;
  if (list->size() == 1) return "Applied to 1 connected mouse.";
  return "Applied to " + std::to_string(list->size()) + " connected mice.";
}

std::optional<std::vector<PointerTuner::Planned>> PointerTuner::plan(const Request& request,
                                                                     const PointerMouse& device) {
  std::vector<Planned> writes;
  for (const auto& [key, value] :
       {std::pair<std::string, std::int64_t>{kCurveKey, request.curve},
        std::pair<std::string, std::int64_t>{kSpeedKey, request.speed}}) {
    const auto current = readCurrent(device, key);
    if (!current) {
      undo(writes, device.id);
      return std::nullopt;
    }
    if (*current == value) continue;

    auto& entries = journal_[device.id];
    std::optional<Change> previous;
    if (auto it = entries.find(key); it != entries.end()) previous = it->second;

    std::int64_t keep = *current;
    if (previous) {
      if (previous->applied == *current) {
        keep = previous->original;  // our own value is still there
      } else if (previous->pendingFrom && *previous->pendingFrom == *current) {
        keep = previous->original;  // the earlier write never took effect
      }
      // Otherwise another program changed the property after us: its value is the one to give back.
    }
    entries.insert_or_assign(key,
                             Change{.original = keep, .applied = value, .pendingFrom = *current});
    journalChanged();
    writes.push_back({.key = key, .value = value, .previous = previous});
  }
  prune(device.id);
  return writes;
}

// The curve first, and the speed only when the curve was taken.
bool PointerTuner::write(const std::vector<Planned>& writes, const PointerMouse& device) {
  for (std::size_t i = 0; i < writes.size(); ++i) {
    if (!device.write(writes[i].key, writes[i].value)) {
      undo(std::vector<Planned>(writes.begin() + static_cast<std::ptrdiff_t>(i), writes.end()),
           device.id);
      return false;
    }
    journal_[device.id][writes[i].key].pendingFrom.reset();
    journalChanged();
  }
  return true;
}

// The entries of writes not made go back to what they were.
void PointerTuner::undo(const std::vector<Planned>& writes, const std::string& id) {
  for (const Planned& planned : writes) {
    if (planned.previous) {
      journal_[id].insert_or_assign(planned.key, *planned.previous);
    } else {
      journal_[id].erase(planned.key);
    }
    journalChanged();
  }
  prune(id);
}

bool PointerTuner::restore(const PointerMouse& device) {
  bool ok = true;
  for (const std::string key : kKeysInOrder) {
    auto deviceEntries = journal_.find(device.id);
    if (deviceEntries == journal_.end()) break;
    auto entry = deviceEntries->second.find(key);
    if (entry == deviceEntries->second.end()) continue;

    const auto current = readCurrent(device, key);
    if (!current) {
      ok = false;
      continue;
    }
    const Change& change = entry->second;
    const bool ours = *current == change.applied ||
                      (change.pendingFrom && *current == *change.pendingFrom);
    if (ours && !device.write(key, change.original)) {
      ok = false;
      continue;
    }
    // Given back, or another program's value that stays.
    deviceEntries->second.erase(entry);
    if (deviceEntries->second.empty()) journal_.erase(deviceEntries);
    journalChanged();
  }
  return ok;
}

void PointerTuner::persist() {
  if (!journalChanged_) return;
  journalChanged_ = false;
  if (journal_.empty()) {
    defaults_.remove(storeKey_);
    return;
  }
  if (auto data = encodePointerJournal(journal_)) defaults_.setValue(storeKey_, std::move(*data));
}

bool PointerTuner::persistDurably() {
  if (!journalChanged_) return true;
  persist();
  if (defaults_.synchronize()) return true;
  // The store is back to what the disk holds; the journal is written again with the next change.
  journalChanged();
  return false;
}

void PointerTuner::prune(const std::string& id) {
  if (auto it = journal_.find(id); it != journal_.end() && it->second.empty()) journal_.erase(it);
}

}  // namespace tarnwick
