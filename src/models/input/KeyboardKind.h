#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "models/configuration/RawEnum.h"

namespace tarnwick {

// Built-in or external keyboard. Stored only as the outer keys of keyboard profiles.
enum class KeyboardKind : std::uint8_t { builtIn, external };

template <>
struct RawValues<KeyboardKind> {
  static constexpr std::array<std::pair<KeyboardKind, std::string_view>, 2> table{{
      {KeyboardKind::builtIn, "builtIn"},
      {KeyboardKind::external, "external"},
  }};
};

}  // namespace tarnwick
