#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tarnwick {

// One service of the HID event-system client. An opaque handle: it names the service for the
// calls below and stays usable after the service is gone (they then find nothing and fail).
struct HIDService {
  std::uint64_t handle = 0;
  friend bool operator==(const HIDService&, const HIDService&) = default;
};

// A service property as the event system reports it: a number or a text.
using HIDPropertyValue = std::variant<std::int64_t, std::string>;

// The process's HID event-system client: the services of the attached input devices and their
// properties. Every call is synchronous; the client itself is made by the back end on first use
// and kept for the life of the process.
class PointerServices {
 public:
  virtual ~PointerServices() = default;

  // The client's services in the order the system lists them; none when it gives no list.
  virtual std::optional<std::vector<HIDService>> copyServices() = 0;

  // Whether the service conforms to the HID usage page and usage.
  virtual bool conformsTo(HIDService service, std::uint32_t usagePage, std::uint32_t usage) = 0;

  // A property by key; none when the service does not have it (or is gone).
  virtual std::optional<HIDPropertyValue> copyProperty(HIDService service, const std::string& key) = 0;

  // Sets a property by key to an integer; the service's success flag.
  virtual bool setProperty(HIDService service, const std::string& key, std::int64_t value) = 0;

  // The service's registry entry ID; none when it cannot be had.
  virtual std::optional<std::uint64_t> registryEntryID(HIDService service) = 0;
};

}  // namespace tarnwick
