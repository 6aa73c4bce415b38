#pragma once

#include "platform/KernelState.h"

namespace tarnwick {

class SimDesktop;

// Kernel values of the simulated desktop: the world's named texts, each read with its
// terminating zero byte.
class SimKernelState final : public KernelState {
 public:
  explicit SimKernelState(SimDesktop& desktop) : desktop_(desktop) {}

  std::optional<std::size_t> value(const std::string& name, std::span<char> buffer) override;

 private:
  SimDesktop& desktop_;
};

}  // namespace tarnwick
