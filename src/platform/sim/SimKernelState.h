#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/KernelState.h"
#include "platform/sim/SimWorldLock.h"

namespace tarnwick {

// Kernel values of the simulated desktop: the world's named texts, each read with its
// terminating zero byte. "kern.bootsessionuuid" starts as a fresh random UUID: every world is a
// new boot session. Guarded by the world's lock.
class SimKernelState final : public KernelState {
 public:
  explicit SimKernelState(SimWorldLock& lock);

  std::optional<std::size_t> value(const std::string& name, std::span<char> buffer) override;

  // Sets a text value; none removes it.
  void set(const std::string& name, std::optional<std::string> value);
  std::optional<std::string> text(const std::string& name) const;

 private:
  SimWorldLock& lock_;
  std::map<std::string, std::string> values_;
};

}  // namespace tarnwick
