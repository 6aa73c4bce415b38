/*
 * Keeps named texts in a map under the world's lock and hands them out either as strings or as
 * zero-terminated bytes in a caller's buffer. Both ways of reading go through the same lookup, so
 * they agree on which names exist.
 */
#include "platform/sim/SimKernelState.h"

#include <algorithm>

#include "platform/RandomUUID.h"

namespace tarnwick {

SimKernelState::SimKernelState(SimWorldLock& lock)
    : lock_(lock), values_{{"kern.bootsessionuuid", randomUUIDString()}} {}

void SimKernelState::set(const std::string& name, std::optional<std::string> value) {
  const SimLocked locked(lock_);
  if (value) {
    values_.insert_or_assign(name, std::move(*value));
  } else {
    values_.erase(name);
  }
}

std::optional<std::string> SimKernelState::text(const std::string& name) const {
  const SimLocked locked(lock_);
  auto it = values_.find(name);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

// The text is copied under the lock and written to the buffer after the lock is released. The
// returned size counts the zero byte: "abc" needs a buffer of at least 4 and returns 4.
std::optional<std::size_t> SimKernelState::value(const std::string& name, std::span<char> buffer) {
  const auto found = text(name);
  if (!found) return std::nullopt;
  const std::size_t size = found->size() + 1;
  // Like the kernel, a value that does not fit is an error rather than a cut text.
  if (size > buffer.size()) return std::nullopt;
  std::copy(found->begin(), found->end(), buffer.begin());
  buffer[found->size()] = '\0';
  return size;
}

}  // namespace tarnwick
