#pragma once

#include <cstdint>
#include <string>

#include "platform/sim/SimDesktop.h"

namespace tarnwick {

// An application with four overlapping windows numbered after its pid, answering accessibility
// after `answerDelay` seconds.
inline SimApplication fourWindowApplication(std::int32_t pid, const char* name,
                                            double answerDelay) {
  SimApplication made;
  made.pid = pid;
  made.name = name;
  made.bundleIdentifier = std::string("com.example.") + name;
  for (std::uint32_t n = 0; n < 4; ++n) {
    SimWindow window;
    window.number = static_cast<std::uint32_t>(pid) * 10 + n;
    window.title = std::string(name) + " " + std::to_string(n);
    window.frame = {{100.0 + 10 * n, 100}, {500, 400}};
    made.windows.push_back(window);
  }
  made.answerDelay = answerDelay;
  return made;
}

}  // namespace tarnwick
