#include "platform/sim/SimKernelState.h"

#include <algorithm>

#include "platform/sim/SimDesktop.h"

namespace tarnwick {

std::optional<std::size_t> SimKernelState::value(const std::string& name, std::span<char> buffer) {
  const auto text = desktop_.kernelValue(name);
  if (!text) return std::nullopt;
  const std::size_t size = text->size() + 1;
  // Like the kernel, a value that does not fit is an error rather than a cut text.
  if (size > buffer.size()) return std::nullopt;
  std::copy(text->begin(), text->end(), buffer.begin());
  buffer[text->size()] = '\0';
  return size;
}

}  // namespace tarnwick
