#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "models/input/KeyboardKind.h"
#include "models/input/Shortcut.h"
#include "platform/DeviceRegistry.h"
#include "platform/HidManager.h"
#include "platform/Permissions.h"

namespace tarnwick {

// The keyboard that produced an event. The empty source (the default value) stands for an
// event whose keyboard is unknown.
struct KeyboardSource {
  // Registry entry ID of the keyboard's HID device; 0 for the empty source.
  std::uint64_t sender = 0;
  // None when the device is no keyboard or cannot be classified.
  std::optional<KeyboardKind> kind;
  std::optional<std::string> name;
  bool isAppleExternal = false;

  // The legends its keys carry: shared without a kind, windows for a non-Apple external
  // keyboard, mac otherwise.
  KeyboardKeycaps keycaps() const;

  friend bool operator==(const KeyboardSource&, const KeyboardSource&) = default;
};

// The times of the last keyboard reports, so that an event without a sender can be matched to
// the keyboard whose report has its timestamp.
class KeyboardReportTimes {
 public:
  static constexpr std::size_t kCapacity = 32;

  struct Entry {
    std::uint64_t time = 0;  // nanoseconds
    KeyboardSource source;
    friend bool operator==(const Entry&, const Entry&) = default;
  };

  explicit KeyboardReportTimes(MachTimebase timebase) : timebase_(timebase) {}

  // Notes a report of `ticks` (mach ticks) from `source`; a tick count of 0 is ignored. The
  // oldest report goes once 32 are kept.
  void record(std::uint64_t ticks, const KeyboardSource& source);

  // The source of the report whose time equals the event timestamp (nanoseconds); none when
  // there is none, or when reports of different keyboards share it.
  std::optional<KeyboardSource> source(std::uint64_t timestamp) const;
  // The same without a copy, for the event tap: valid until the next change of the reports.
  const KeyboardSource* find(std::uint64_t timestamp) const;

  // Forgets the reports of one keyboard.
  void remove(std::uint64_t sender);

  const std::vector<Entry>& recent() const { return recent_; }
  MachTimebase timebase() const { return timebase_; }

 private:
  MachTimebase timebase_;
  std::vector<Entry> recent_;  // oldest first
};

// Tells which keyboard produced a key event: through the sending service's registry entry ID the
// event carries, or, for events without one, through the times of HID keyboard reports (only
// with Input Monitoring). Notices keyboards that go away and reports them.
//
// Main thread only: lookups from the tap callbacks, the HID manager's callbacks and the
// terminate notifications all run there.
class KeyboardSourceResolver {
 public:
  // The integer event field holding the registry entry ID of the service that sent the event.
  static constexpr std::uint32_t senderField = 87;

  KeyboardSourceResolver(DeviceRegistry& registry, HidSystem& hid, Permissions& permissions);
  ~KeyboardSourceResolver();
  KeyboardSourceResolver(const KeyboardSourceResolver&) = delete;
  KeyboardSourceResolver& operator=(const KeyboardSourceResolver&) = delete;

  // Arms the terminate notification and, when permitted, report matching.
  void start();
  // Undoes start() and forgets everything but didDisconnect.
  void stop();
  // Opens report matching when started, not yet open and Input Monitoring is granted; a failed
  // attempt is retried on the next call.
  void startReportMatchingIfPermitted();

  // The keyboard behind a sender ID; the empty source when it is none or cannot be told. The
  // reference stays valid until the next lookup or stop(); the event tap reads it in place, as
  // copying a keyboard's name would allocate on every key event.
  const KeyboardSource& lookup(std::uint64_t sender);

  static std::optional<KeyboardKind> kind(std::optional<bool> builtIn,
                                          std::optional<std::string_view> transport,
                                          bool isVirtual);
  static bool isApple(std::optional<std::int64_t> vendor,
                      std::optional<std::string_view> manufacturer);

  // The recent keyboard reports, for events without a sender.
  const KeyboardReportTimes& reports() const { return reports_; }

  bool isStarted() const { return port_ != nullptr; }
  bool isMatchingReports() const { return inputManager_ != nullptr; }

  // Called with the sender ID of a keyboard that went away.
  std::function<void(std::uint64_t)> didDisconnect;

 private:
  static constexpr std::size_t kCacheLimit = 128;

  KeyboardSource walk(std::uint64_t sender);
  void inputValue(const HidInputValue& value);
  void deviceRemoved(std::optional<RegistryEntryID> device);
  void drain(ServiceIterator& iterator);
  void disconnected(std::uint64_t sender);

  DeviceRegistry& registry_;
  HidSystem& hid_;
  Permissions& permissions_;

  std::unordered_map<std::uint64_t, KeyboardSource> cache_;  // negative results included
  std::unique_ptr<HidManager> inputManager_;
  KeyboardReportTimes reports_;
  std::unique_ptr<NotificationPort> port_;
  std::unique_ptr<ServiceIterator> removedServices_;
  // The keyboard each looked-up sender was attributed to, kept apart from the cache: emptying
  // the cache must not lose the sender under which a keyboard's going away is reported.
  std::unordered_map<std::uint64_t, std::uint64_t> attributed_;
};

}  // namespace tarnwick
