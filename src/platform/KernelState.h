#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

namespace tarnwick {

// Values of the running kernel read by name ("kern.bootsessionuuid").
class KernelState {
 public:
  virtual ~KernelState() = default;

  // Copies the named value into `buffer` and gives the number of bytes written. Text values
  // come with their terminating zero byte. Fails (none) when there is no such value or when it
  // does not fit the buffer; nothing is ever written past the buffer's end.
  virtual std::optional<std::size_t> value(const std::string& name, std::span<char> buffer) = 0;
};

}  // namespace tarnwick
