#pragma once

#include <cstdint>

namespace tarnwick {

// The program's own process.
class ProcessInfo {
 public:
  virtual ~ProcessInfo() = default;
  virtual std::int32_t processIdentifier() const = 0;
};

}  // namespace tarnwick
