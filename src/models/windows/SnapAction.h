#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "models/configuration/RawEnum.h"
#include "models/input/Shortcut.h"

namespace tarnwick {

// The window snapping actions. Raw values are also the keys of snap shortcut maps.
enum class SnapAction : std::uint8_t { left, right, maximize, restore };

template <>
struct RawValues<SnapAction> {
  static constexpr std::array<std::pair<SnapAction, std::string_view>, 4> table{{
      {SnapAction::left, "left"},
      {SnapAction::right, "right"},
      {SnapAction::maximize, "maximize"},
      {SnapAction::restore, "restore"},
  }};
};

// The modifiers of the default snap shortcuts.
enum class SnapKey : std::uint8_t {
  command,      // Command, the Win key on a PC keyboard
  alternative,  // Control + Option
};

template <>
struct RawValues<SnapKey> {
  static constexpr std::array<std::pair<SnapKey, std::string_view>, 2> table{{
      {SnapKey::command, "Command (Win)"},
      {SnapKey::alternative, "Control + Option"},
  }};
};

Modifiers modifiers(SnapKey key);

// The arrow key of the action (left, right, up for maximize, down for restore) with the snap
// key's modifiers.
Shortcut defaultSnapShortcut(SnapAction action, SnapKey key);

}  // namespace tarnwick
