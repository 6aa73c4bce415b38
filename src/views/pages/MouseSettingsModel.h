#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "models/configuration/Configuration.h"
#include "models/configuration/RawEnum.h"

namespace tarnwick {

// What the mouse page shows and writes. Every control stays editable while the mouse options are
// off; only a hint says that they do not apply.

// The page's tabs; the raw value is the segment's title.
enum class MouseTab : std::uint8_t { wheel, pointer, buttons };

template <>
struct RawValues<MouseTab> {
  static constexpr std::array<std::pair<MouseTab, std::string_view>, 3> table{{
      {MouseTab::wheel, "Scrolling"},
      {MouseTab::pointer, "Pointer"},
      {MouseTab::buttons, "Buttons"},
  }};
};

// The options after `change`: those in force (defaults when none are stored) with one field
// changed, stored whole.
template <class Change>
Configuration changingMouse(Configuration config, Change change) {
  MouseOptions options = config.mouse();
  change(options);
  config.setMouse(options);
  return config;
}

inline constexpr std::int64_t kMinimumLines = 1;
inline constexpr std::int64_t kMaximumLines = 12;
inline constexpr double kMinimumSpeed = 0.25;
inline constexpr double kMaximumSpeed = 3.0;
inline constexpr double kSpeedStep = 0.25;

// The lines per step after one step of the stepper up (+1) or down (-1), held within 1 to 12.
std::int64_t steppedLines(std::int64_t lines, int direction);

// The tracking speed on the slider: a multiple of 0.25 from 0.25 to 3.0. The slider's positions
// count those steps from 0.
int speedPosition(double speed);
double speedAtPosition(int position);
inline constexpr int kSpeedPositions = 11;  // the last position: (3.0 - 0.25) / 0.25

// Which rows show.
struct MouseRows {
  bool lines = false;          // "Lines per step": with a fixed scroll distance
  bool trackingSpeed = false;  // with a pointer curve of its own
  bool offHint = false;        // "Turn on Mouse to apply these settings."
};

MouseRows mouseRows(const MouseOptions& options);

// A button's shortcut editor shows while the button sends a custom shortcut.
bool showsCustomShortcut(const MouseButtonBinding& binding);
std::string customShortcutTitle(std::string_view buttonTitle);

// The line under the pointer card: the pointer tuner's own report first; else, with a curve of
// ours, when it takes effect; else nothing.
struct PointerStatusLine {
  std::string text;
  bool withSymbol = false;  // the report carries the mouse symbol
};

std::optional<PointerStatusLine> pointerStatusLine(const std::optional<std::string>& pointerStatus,
                                                   PointerMode mode);

}  // namespace tarnwick
