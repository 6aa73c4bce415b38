#pragma once

#include <cstdint>
#include <mutex>
#include <optional>

#include "platform/PlistValue.h"
#include "platform/WindowServer.h"

namespace tarnwick {

// The window server's road to the front: the process functions looked up by name once (safe
// under concurrent first use), and a window's description checked against its owner. Either
// function may be missing; then focus() is always false. Any thread.
class WindowFronting {
 public:
  static constexpr std::uint32_t kFrontOptions = 0x200;

  explicit WindowFronting(WindowServer& server) : server_(server) {}
  WindowFronting(const WindowFronting&) = delete;
  WindowFronting& operator=(const WindowFronting&) = delete;

  // The window server's description of that window when the process owns it; none otherwise
  // or when the server gives no list.
  std::optional<PlistValue> description(std::uint32_t window, std::int32_t pid) const;
  // Brings the process to the front with that window; whether the server says it did.
  bool focus(std::uint32_t window, std::int32_t pid) const;

 private:
  void lookUp() const;

  WindowServer& server_;
  mutable std::once_flag lookedUp_;
  mutable WindowServer::GetProcessForPID lookupProcess_;
  mutable WindowServer::SetFrontProcessWithOptions frontWindow_;
};

}  // namespace tarnwick
