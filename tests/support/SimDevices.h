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

}  // namespace tarnwick::test_support
