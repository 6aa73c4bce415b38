#pragma once

#include <string>

#include "platform/sim/SimTypes.h"

namespace tarnwick::test_support {

// A keyboard for a test world, with only what attribution looks at.
inline SimKeyboard keyboard(std::string name, SimTransport transport, std::uint32_t vendor = 0,
                            bool apple = false) {
  SimKeyboard made;
  made.name = std::move(name);
  made.transport = transport;
  made.vendorID = vendor;
  made.apple = apple;
  return made;
}

// A mouse for a test world, by name and, when a test needs one, its registry entry.
inline SimMouse mouseNamed(std::string name, std::uint64_t registryID = 0) {
  SimMouse made;
  made.name = std::move(name);
  made.registryID = registryID;
  return made;
}

}  // namespace tarnwick::test_support
