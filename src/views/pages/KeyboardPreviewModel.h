#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "models/input/Mapping.h"

namespace tarnwick {

// One rule of the preview's menu.
struct RuleMenuItem {
  std::string id;
  std::string title;
  bool checked = false;  // the rule shown
};

// One of the two chips under the diagram that switch between the input and the output chord.
struct PreviewChip {
  std::string title;      // "INPUT" or "OUTPUT"
  std::string chordText;  // the chord as "Ctrl + C", "Show desktop" or an em dash
  bool selected = false;  // its side is the one drawn
  std::string accessibleLabel;
  std::string help;  // "Show input keys", "Show output keys"
};

// Everything the keyboard preview card shows for its rules and its two view-local choices.
struct KeyboardPreviewState {
  std::optional<std::size_t> rule;  // index in the rules of the rule shown; none without rules
  std::string menuTitle;            // the rule's title, or "No mappings"
  bool menuEnabled = false;
  std::vector<RuleMenuItem> menuItems;
  std::optional<Shortcut> chord;  // the chord lit in the diagram
  KeyboardKeycaps diagramKeycaps = KeyboardKeycaps::shared;
  PreviewChip input;
  PreviewChip output;
  bool showsRuleOff = false;  // the rule shown is switched off
};

// The rule a new card selects: the first preset (Control+C to Command+C).
std::string initialPreviewSelection();

// The card for `rules` on the keyboard typed on (`inputKeycaps`), with the rule `selection`
// chosen (the first rule when no rule has that identifier) and the output side drawn when
// `output` is set. The output side is always drawn as a Mac keyboard.
KeyboardPreviewState keyboardPreviewState(const std::vector<Mapping>& rules,
                                          KeyboardKeycaps inputKeycaps,
                                          const std::string& selection, bool output);

}  // namespace tarnwick
