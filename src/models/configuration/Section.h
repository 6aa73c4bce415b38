#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "models/configuration/RawEnum.h"

namespace tarnwick {

// The pages of the settings window; the raw value is the page title. Never stored.
enum class Section : std::uint8_t {
  overview,
  mappings,
  mouse,
  switcher,
  snapping,
  preferences,
  access,
  clipboard,
};

template <>
struct RawValues<Section> {
  static constexpr std::array<std::pair<Section, std::string_view>, 8> table{{
      {Section::overview, "Overview"},
      {Section::mappings, "Key mappings"},
      {Section::mouse, "Mouse"},
      {Section::switcher, "Window switcher"},
      {Section::snapping, "Window snapping"},
      {Section::preferences, "Preferences"},
      {Section::access, "Set up access"},
      {Section::clipboard, "Clipboard history"},
  }};
};

}  // namespace tarnwick
