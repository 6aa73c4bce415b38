/*
 * Looks up a section's symbol name and tile tint in two stateless switches; the names returned are
 * keys of the symbol table.
 */
#include "views/kit/SectionStyleModel.h"

namespace tarnwick {

std::string_view symbolName(Section section) {
  switch (section) {
    case Section::overview: return "square.grid.2x2";
    case Section::mappings: return "keyboard";
    case Section::mouse: return "computermouse";
    case Section::switcher: return "macwindow.on.rectangle";
    case Section::snapping: return "rectangle.split.2x1";
    case Section::preferences: return "slider.horizontal.3";
    case Section::access: return "lock.open";
    case Section::clipboard: return "clipboard";
  }
  // Reached only by a value that matches no case above; the result is then an empty view.
  return {};
}

FeatureTint featureTint(Section section) {
  switch (section) {
    case Section::mouse: return FeatureTint::blue;
    case Section::switcher: return FeatureTint::indigo;
    case Section::snapping: return FeatureTint::orange;
    // Takes each section not named above, so clipboard, for one, gets the accent.
    default: return FeatureTint::accent;
  }
}

}  // namespace tarnwick
