#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "models/configuration/RawEnum.h"

namespace tarnwick {

// The permissions the model follows, compared field by field.
struct AccessPermissions {
  bool accessibility = false;
  bool screenRecording = false;
  friend bool operator==(const AccessPermissions&, const AccessPermissions&) = default;
};

// The engine's state as the user sees it; derived, never stored. The raw value is the text shown
// wherever the status appears.
enum class EngineStatus : std::uint8_t {
  permission,   // Accessibility is not granted
  unavailable,  // granted, but the event tap is missing or disabled
  running,      // the event tap exists and is enabled
  paused,       // the configuration is paused, whatever the rest
};

template <>
struct RawValues<EngineStatus> {
  static constexpr std::array<std::pair<EngineStatus, std::string_view>, 4> table{{
      {EngineStatus::permission, "Accessibility needed"},
      {EngineStatus::unavailable, "Input unavailable"},
      {EngineStatus::running, "Engine running"},
      {EngineStatus::paused, "Engine paused"},
  }};
};

// Paused wins, then missing Accessibility, then whether the tap runs.
constexpr EngineStatus engineStatus(bool paused, bool accessibility, bool tapRunning) {
  if (paused) return EngineStatus::paused;
  if (!accessibility) return EngineStatus::permission;
  return tapRunning ? EngineStatus::running : EngineStatus::unavailable;
}

}  // namespace tarnwick
