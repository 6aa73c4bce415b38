#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/DeviceRegistry.h"

namespace tarnwick {

// The numerator and denominator that turn mach ticks into nanoseconds.
struct MachTimebase {
  std::uint32_t numer = 1;
  std::uint32_t denom = 1;
  friend bool operator==(const MachTimebase&, const MachTimebase&) = default;
};

// A matching dictionary of integer members ("DeviceUsagePage": 1, "DeviceUsage": 6).
using HidMatching = std::vector<std::pair<std::string, std::int64_t>>;

// Result codes of HID calls.
namespace HidResult {
inline constexpr std::int32_t success = 0;
}

// One input value a HID manager reports: a key of a keyboard report, for instance.
struct HidInputValue {
  std::int32_t result = HidResult::success;
  std::uint64_t timestamp = 0;  // mach ticks
  std::uint32_t usagePage = 0;
  std::uint32_t usage = 0;
  std::int64_t integerValue = 0;
  // The registry entry ID of the service of the element's device; none when it cannot be read.
  std::optional<RegistryEntryID> deviceEntryID;
};

// A HID manager: devices chosen by matching, reporting their input values and their removal.
// Callbacks run on the main run loop once the manager is scheduled there, never after close().
class HidManager {
 public:
  virtual ~HidManager() = default;

  // Devices matching any one of the dictionaries.
  virtual void setDeviceMatching(std::vector<HidMatching> matching) = 0;
  // Input values matching the dictionary.
  virtual void setInputValueMatching(HidMatching matching) = 0;
  virtual void registerInputValueCallback(std::function<void(const HidInputValue&)> callback) = 0;
  // Called with the removed device's service registry entry ID (none when it cannot be read).
  virtual void registerDeviceRemovalCallback(
      std::function<void(std::optional<RegistryEntryID>)> callback) = 0;

  // False when the manager cannot be opened (for keyboards: without Input Monitoring).
  virtual bool open() = 0;
  virtual void close() = 0;
  // In the main run loop's common modes.
  virtual void scheduleWithMainRunLoop() = 0;
  virtual void unscheduleFromMainRunLoop() = 0;
};

// The HID side of the system: managers and the clock their timestamps use.
class HidSystem {
 public:
  virtual ~HidSystem() = default;

  // A new manager with default options; none when the system cannot make one.
  virtual std::unique_ptr<HidManager> createManager() = 0;
  virtual MachTimebase timebase() = 0;
};

}  // namespace tarnwick
