#pragma once

#include <cstdint>

namespace tarnwick {

// The program's own process.
class ProcessInfo {
 public:
  virtual ~ProcessInfo() = default;
  virtual std::int32_t processIdentifier() const = 0;
  // Whether the program has a window with that window-server number that can become the main
  // window (its panels cannot). Main thread only.
  virtual bool windowCanBecomeMain(std::uint32_t windowNumber) const = 0;
};

}  // namespace tarnwick
