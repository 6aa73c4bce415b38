#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/PointerServices.h"

namespace tarnwick {

// One HID pointing service, as a value: what the pointer tuner reads and writes.
struct PointerMouse {
  // The service's registry entry ID in decimal; the device's key in the tuner's journal.
  std::string id;
  // An integer property; none when it is missing or not a number.
  std::function<std::optional<std::int64_t>(const std::string& key)> read;
  // Sets an integer property; the service's success flag.
  std::function<bool(const std::string& key, std::int64_t value)> write;

  // The compatible USB and Bluetooth mice among the event system's services, in the order it
  // lists them; none when it gives no service list. The returned values refer to `services`.
  static std::optional<std::vector<PointerMouse>> connected(PointerServices& services);
};

}  // namespace tarnwick
