#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models/configuration/Configuration.h"
#include "models/configuration/KeyboardEdit.h"

namespace tarnwick {

// What the rule editor shows and writes: one rule of one scope, checked on every change and
// stored only on Save or Remove.

// The rules stored in the scope itself (the base rules in the all-apps scope).
std::vector<Mapping> localRules(const Configuration& config, const KeyboardScope& scope);

// The edited rule is stored in the scope.
bool isExistingRule(const Configuration& config, const KeyboardScope& scope,
                    const Mapping& original);

// The rule shadows one the scope would inherit: it has that rule's id, or, stored here, its
// input. Never in the all-apps scope.
bool isInheritedRule(const Configuration& config, const KeyboardScope& scope,
                     const Mapping& original);

// The first problem of the draft; none when it can be saved.
std::optional<std::string> ruleIssue(const Configuration& config, const KeyboardScope& scope,
                                     KeyboardKeycaps keycaps, const Mapping& draft);

// The sheet's state derived from the configuration.
struct RuleEditorState {
  std::string_view title;                       // "Edit mapping" or "Add mapping"
  std::optional<std::string_view> removeTitle;  // "Remove", "Remove override", or no button
  std::optional<std::string> issue;
  bool canSave = false;
};

RuleEditorState ruleEditorState(const Configuration& config, const KeyboardEdit<Mapping>& edit,
                                const Mapping& draft);

// The output shortcut the sheet offers: the rule's own, or F11 for a show-desktop rule.
Shortcut initialOutputKeys(const Mapping& rule);

// The title trimmed of white space and line breaks at both ends.
std::string trimmedTitle(std::string_view title);

// Save: the draft, its title trimmed, replaces the scope's rule of the same id or is appended.
Configuration savingRule(Configuration config, const KeyboardScope& scope, Mapping draft);

// Remove: every rule of the scope with the draft's id goes.
Configuration removingRule(Configuration config, const KeyboardScope& scope, const std::string& id);

// A rule for "Add mapping": no name, A sends B.
Mapping newRule(std::string id);

}  // namespace tarnwick
