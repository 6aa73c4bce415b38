#pragma once

#include "platform/PointerServices.h"
#include "platform/sim/SimDevices.h"

namespace tarnwick {

// The HID event-system client of the simulated desktop: each of the world's mice is one service,
// named by its registry entry ID. Writes change the world's mouse and are logged on it.
class SimPointerServices final : public PointerServices {
 public:
  SimPointerServices(SimWorldLock& lock, SimDevices& devices) : lock_(lock), devices_(devices) {}

  std::optional<std::vector<HIDService>> copyServices() override;
  bool conformsTo(HIDService service, std::uint32_t usagePage, std::uint32_t usage) override;
  std::optional<HIDPropertyValue> copyProperty(HIDService service, const std::string& key) override;
  bool setProperty(HIDService service, const std::string& key, std::int64_t value) override;
  std::optional<std::uint64_t> registryEntryID(HIDService service) override;

 private:
  SimWorldLock& lock_;
  SimDevices& devices_;
};

}  // namespace tarnwick
