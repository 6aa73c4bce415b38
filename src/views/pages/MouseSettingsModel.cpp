/*
 * Holds the mouse page's rules as functions without state: the bounds of its values, the mapping
 * between speeds and slider positions, and what shows for given options.
 */
#include "views/pages/MouseSettingsModel.h"

#include <algorithm>
#include <cmath>

namespace tarnwick {

std::int64_t steppedLines(std::int64_t lines, int direction) {
  // At the limit a step has no effect: 12 and +1 give 13, held to 12.
  return std::clamp<std::int64_t>(lines + direction, kMinimumLines, kMaximumLines);
}

int speedPosition(double speed) {
  // Rounds to the nearest step, then clamps: 5.0 gives 19, held to 11.
  const double steps = std::round((speed - kMinimumSpeed) / kSpeedStep);
  return static_cast<int>(std::clamp(steps, 0.0, static_cast<double>(kSpeedPositions)));
}

double speedAtPosition(int position) {
  // Position 3 gives 0.25 + 0.25 * 3 = 1.0.
  return kMinimumSpeed + kSpeedStep * std::clamp(position, 0, kSpeedPositions);
}

MouseRows mouseRows(const MouseOptions& options) {
  return {.lines = options.fixedSteps,
          .trackingSpeed = options.pointerMode != PointerMode::system,
          .offHint = !options.enabled};
}

bool showsCustomShortcut(const MouseButtonBinding& binding) {
  return binding.action == MouseButtonAction::custom;
}

std::string customShortcutTitle(std::string_view buttonTitle) {
  return std::string(buttonTitle) + " shortcut";
}

std::optional<PointerStatusLine> pointerStatusLine(const std::optional<std::string>& pointerStatus,
                                                   PointerMode mode) {
  // A report is shown even in system mode.
  if (pointerStatus) return PointerStatusLine{*pointerStatus, true};
  if (mode != PointerMode::system) {
    return PointerStatusLine{
        "Pointer tuning takes effect when Mouse is enabled and the input engine is running.",
        false};
  }
  return std::nullopt;
}

}  // namespace tarnwick
