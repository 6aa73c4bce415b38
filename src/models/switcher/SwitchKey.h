#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "models/configuration/RawEnum.h"
#include "models/input/Shortcut.h"

namespace tarnwick {

// The modifier that, held with Tab, opens the window switcher.
enum class SwitchKey : std::uint8_t { option, control, command };

template <>
struct RawValues<SwitchKey> {
  static constexpr std::array<std::pair<SwitchKey, std::string_view>, 3> table{{
      {SwitchKey::option, "Option (Alt)"},
      {SwitchKey::control, "Control"},
      {SwitchKey::command, "Command"},
  }};
};

// The single modifier the switch key names.
Modifiers switchModifiers(SwitchKey key);

}  // namespace tarnwick
