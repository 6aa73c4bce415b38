#pragma once

#include <cstdint>
#include <string_view>

#include "models/configuration/Section.h"

namespace tarnwick {

// The colour a section's feature tile is tinted with.
enum class FeatureTint : std::uint8_t { accent, blue, indigo, orange };

// The system symbol of a settings section, shown on its feature tile and in the sidebar.
std::string_view symbolName(Section section);

// The tint of a section's feature tile: the pages about the mouse, the switcher and snapping stand
// out in the platform's blue, indigo and orange; the others wear the accent.
FeatureTint featureTint(Section section);

}  // namespace tarnwick
