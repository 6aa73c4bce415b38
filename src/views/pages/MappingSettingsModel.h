#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models/configuration/Configuration.h"
#include "models/configuration/KeyboardEdit.h"

namespace tarnwick {

// What the key-mapping page shows and writes for the edited scope. `selected` is the
// configuration in effect for that scope. Functions returning an optional configuration answer
// none when the choice changes nothing, which is then not written.

// What the page shows, read from the application model.
struct MappingPageInputs {
  Configuration config;
  KeyboardScope scope;     // chosen in the scope picker
  Configuration selected;  // the configuration in effect for the scope
  KeyboardKeycaps inputKeycaps = KeyboardKeycaps::shared;
};

// --- The scope's mapping switch ---

struct MappingScopeSwitch {
  std::string_view label;  // for accessibility; the switch shows no text
  bool on = false;
  bool enabled = true;
};

MappingScopeSwitch mappingScopeSwitch(const Configuration& config, const Configuration& selected,
                                      const KeyboardScope& scope);

// All apps: the base switch. One app: its entry in the excluded applications. A keyboard scope:
// its own value, stored only while it differs from the value it would inherit.
std::optional<Configuration> switchingMappings(const Configuration& config,
                                               const KeyboardScope& scope, bool on);

// Why an application's rules do not apply; none when they do or the scope names no application.
std::optional<std::string_view> mappingStatusLine(const Configuration& config,
                                                  const KeyboardScope& scope);

// --- The modifier layout ---

struct ModifierColumn {
  ModifierKey key = ModifierKey::control;   // the physical key
  std::string name;                         // its name on the input keycaps
  ModifierKey role = ModifierKey::control;  // the role it plays in effect
};

std::vector<ModifierColumn> modifierColumns(const Configuration& selected, KeyboardKeycaps keycaps);

// `key` takes `role` and the key that had it takes the former role of `key`, starting from the
// layout in effect; the whole layout is stored in the scope, an identity layout as an empty one.
Configuration choosingModifierRole(Configuration config, const Configuration& selected,
                                   const KeyboardScope& scope, ModifierKey key, ModifierKey role);

bool showsInheritedModifierKeys(const Configuration& config, const KeyboardScope& scope);
Configuration inheritingModifierKeys(Configuration config, const KeyboardScope& scope);

// --- The rule table ---

// One rule in effect, as its row shows it.
struct MappingRow {
  Mapping rule;
  std::optional<std::string_view> caption;  // where the rule comes from; only off all-apps
  bool reserved = false;                    // its input is used by another feature
  // The legends its input is shown with: another keyboard redraws the row.
  KeyboardKeycaps inputKeycaps = KeyboardKeycaps::shared;

  friend bool operator==(const MappingRow&, const MappingRow&) = default;
};

std::vector<MappingRow> mappingRows(const Configuration& config, const Configuration& selected,
                                    const KeyboardScope& scope, KeyboardKeycaps keycaps);

// `rows` in the order of `shownIDs` (the rules as the table lists them now), when they are the
// same rules; otherwise as they are. A rule switched in a narrower scope becomes its own and so
// comes first in the stored order: the table keeps it where it was while the pointer rests on it.
std::vector<MappingRow> inShownOrder(std::vector<MappingRow> rows,
                                     const std::vector<std::string>& shownIDs);

// A column of the rule table, in points. The input and output columns are as wide as their
// widest chord on one line (the input with a gutter after it, so the two chords read apart), and
// never narrower than where their headings sit, 115 and 120. Where the room is short of that, they
// give way evenly, down to what lets the longest chord the settings can make wrap once: its caps on
// two lines of 145. The title column keeps 145, as at the window's minimum width, and takes the
// room left over.
struct MappingColumn {
  int minimum = 0;
  int preferred = 0;
  bool grows = false;  // takes the room the other columns leave

  friend bool operator==(const MappingColumn&, const MappingColumn&) = default;
};

struct MappingColumns {
  MappingColumn title;
  MappingColumn input;
  MappingColumn output;

  friend bool operator==(const MappingColumns&, const MappingColumns&) = default;
};

inline constexpr int kMappingInputGutter = 12;

// `widestInput`, `widestOutput`: the widest input and output of the rules listed, on one line.
MappingColumns mappingColumns(int widestInput, int widestOutput);

// The search: a filter without its spaces, compared without regard to letter case against a
// rule's input on each keycap legend (labels joined with "+"), its title and its output.
class MappingSearch {
 public:
  explicit MappingSearch(const Mapping& rule);

  // `key` is mappingSearchKey of the filter; the empty key matches every rule.
  bool matches(const std::string& key) const;

 private:
  std::array<std::string, 5> texts_;
};

std::string mappingSearchKey(std::string_view filter);

// Switching a row saves the rule with its new state in the scope itself, so an inherited rule
// switched here becomes the scope's own.
Configuration switchingRule(Configuration config, const KeyboardScope& scope, Mapping rule,
                            bool enabled);

}  // namespace tarnwick
