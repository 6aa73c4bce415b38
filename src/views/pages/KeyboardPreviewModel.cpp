/*
 * Turns the rules, a chosen identifier and a side into the texts, flags and lit chord of the
 * preview card. keyboardPreviewState() first resolves the identifier to a rule, then derives the
 * menu, the chips and the diagram from that rule. Both chips are filled whichever side is drawn;
 * the side decides the lit chord, the diagram's keycaps and which chip is selected.
 */
#include "views/pages/KeyboardPreviewModel.h"

#include "views/kit/ChordViewModel.h"

namespace tarnwick {

namespace {

constexpr const char* kEmDash = "—";

// With rules a and b, "b" gives 1 and an unknown identifier gives 0; an empty list gives none, so
// the caller may index with the result.
std::optional<std::size_t> ruleIndex(const std::vector<Mapping>& rules,
                                     const std::string& selection) {
  for (std::size_t i = 0; i < rules.size(); ++i) {
    if (rules[i].id == selection) return i;
  }
  if (rules.empty()) return std::nullopt;
  return 0;
}

// None both without a rule and for a rule whose output is no shortcut.
std::optional<Shortcut> outputShortcut(const Mapping* rule) {
  if (!rule || !rule->output.shortcut()) return std::nullopt;
  return *rule->output.shortcut();
}

// Changes A to Z alone, whatever the locale; other bytes, such as those of UTF-8 text, pass
// through.
std::string lowercase(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

PreviewChip chip(std::string title, std::string chordText, bool selected) {
  PreviewChip result;
  // The combined texts are built before title and chordText are moved from.
  result.accessibleLabel = title + " " + chordText;
  result.help = "Show " + lowercase(title) + " keys";
  result.title = std::move(title);
  result.chordText = std::move(chordText);
  result.selected = selected;
  return result;
}

}  // namespace

std::string initialPreviewSelection() { return Mapping::defaults().front().id; }

KeyboardPreviewState keyboardPreviewState(const std::vector<Mapping>& rules,
                                          KeyboardKeycaps inputKeycaps,
                                          const std::string& selection, bool output) {
  KeyboardPreviewState state;
  state.rule = ruleIndex(rules, selection);
  // Points into the caller's vector, which stays unchanged during the call.
  const Mapping* rule = state.rule ? &rules[*state.rule] : nullptr;

  state.menuTitle = rule ? rule->title : "No mappings";
  state.menuEnabled = !rules.empty();
  for (const Mapping& each : rules) {
    state.menuItems.push_back({each.id, each.title, rule && each.id == rule->id});
  }

  const std::optional<Shortcut> input = rule ? std::optional(rule->input) : std::nullopt;
  const std::optional<Shortcut> sent = outputShortcut(rule);
  // A rule that shows the desktop has no chord on its output side, so no chord is passed to the
  // diagram.
  state.chord = output ? sent : input;
  state.diagramKeycaps = output ? KeyboardKeycaps::mac : inputKeycaps;

  const std::string inputText = input ? joinedChordLabels(input->labels(inputKeycaps))
                                      : std::string(kEmDash);
  std::string outputText = kEmDash;
  if (rule && rule->output.isShowDesktop()) {
    outputText = "Show desktop";
  } else if (sent) {
    outputText = joinedChordLabels(sent->labels(KeyboardKeycaps::mac));
  }
  state.input = chip("INPUT", inputText, !output);
  state.output = chip("OUTPUT", outputText, output);
  state.showsRuleOff = rule && !rule->enabled;
  return state;
}

}  // namespace tarnwick
