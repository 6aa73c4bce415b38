/*
 * Works out what the key-mapping page shows and the configuration each of its choices leads to,
 * holding no widgets and writing nothing itself. Functions that make a change edit a copy and
 * return it, so it takes effect only once the caller stores the result. `config` is what gets
 * edited, while `selected` only supplies the values in effect. For the table, mappingRows builds
 * the list and inShownOrder can rearrange it to an order already on screen. Rule texts and filter
 * meet in the same folded form, made by searchForm.
 */
#include "views/pages/MappingSettingsModel.h"

#include <unicode/unistr.h>

#include <algorithm>

#include "views/kit/ChordViewModel.h"
#include "views/pages/ScopedSetting.h"

namespace tarnwick {

namespace {

constexpr ScopedSetting<std::optional<ModifierLayout>, ModifierLayout> kModifierKeys{
    &Configuration::modifierLayout, &AppKeyboardProfile::modifierLayout};

bool isExcluded(const Configuration& config, std::string_view bundle) {
  return std::find(config.excludedApps.begin(), config.excludedApps.end(), bundle) !=
         config.excludedApps.end();
}

std::string joined(const std::vector<std::string>& labels, std::string_view separator) {
  std::string text;
  for (const std::string& label : labels) {
    if (!text.empty()) text += separator;
    text += label;
  }
  return text;
}

// Spaces removed, letter case folded: the form both sides of the search are compared in.
std::string searchForm(std::string_view text) {
  // Working byte by byte cannot split a character, as a space byte never occurs inside a longer
  // UTF-8 sequence. Tabs and other white space stay.
  std::string spaceless;
  spaceless.reserve(text.size());
  for (char c : text) {
    if (c != ' ') spaceless += c;
  }
  std::string folded;
  // Full case folding can change the length: "Straße" and "STRASSE" both become "strasse".
  icu::UnicodeString::fromUTF8(spaceless).foldCase().toUTF8String(folded);
  return folded;
}

}  // namespace

MappingScopeSwitch mappingScopeSwitch(const Configuration& config, const Configuration& selected,
                                      const KeyboardScope& scope) {
  if (scope.isAllApps()) return {"Key mappings for all apps", config.mappingsOn, true};
  if (!scope.kind) {
    // A scope that is neither all apps nor tied to a keyboard kind must name an application, as it
    // is dereferenced here. With the base switch off this one is disabled too, since removing the
    // exclusion would not turn mappings on.
    return {"Key mappings for this app", config.mappingsOn && !isExcluded(config, *scope.app),
            config.mappingsOn};
  }
  // The scope's own value shows only while nothing broader blocks it: in an excluded app the
  // switch reads off and disabled even if `selected.mappingsOn` is true.
  const bool enabled = config.mappingsOn && !isExcluded(config, scope.app.value_or(""));
  return {"Key mappings for this keyboard scope", enabled && selected.mappingsOn, enabled};
}

std::optional<Configuration> switchingMappings(const Configuration& config,
                                               const KeyboardScope& scope, bool on) {
  Configuration changed = config;
  if (scope.isAllApps()) {
    changed.mappingsOn = on;
    return changed;
  }
  if (!scope.kind) {
    if (on) {
      std::erase(changed.excludedApps, *scope.app);
      return changed;
    }
    // Keeps an application from being listed twice.
    if (isExcluded(config, *scope.app)) return std::nullopt;
    changed.excludedApps.push_back(*scope.app);
    return changed;
  }
  AppKeyboardProfile profile = changed.profile(scope);
  // The inherited value is found by clearing the scope's own value in a scratch copy and resolving
  // that. If mappings are inherited as on, choosing off stores false, and choosing on again clears
  // the value, so the scope follows later changes above it.
  Configuration bare = changed;
  AppKeyboardProfile bareProfile = profile;
  bareProfile.mappingsEnabled.reset();
  bare.setProfile(scope, bareProfile);
  const bool inherited = bare.keyboardConfiguration(scope.app, scope.kind).mappingsOn;
  if (on == inherited) {
    profile.mappingsEnabled.reset();
  } else {
    profile.mappingsEnabled = on;
  }
  changed.setProfile(scope, profile);
  return changed;
}

std::optional<std::string_view> mappingStatusLine(const Configuration& config,
                                                  const KeyboardScope& scope) {
  // The broadest cause is reported first: with the base switch off, an excluded app still gets the
  // All apps line, because lifting the exclusion alone would not help.
  if (!scope.app) return std::nullopt;
  if (!config.mappingsOn) return "Key mappings are turned off in All apps.";
  if (!isExcluded(config, *scope.app)) return std::nullopt;
  if (!scope.kind) return "Mappings are off for this app. Turn them on above to use these rules.";
  return "This app is excluded in All keyboards.";
}

std::vector<ModifierColumn> modifierColumns(const Configuration& selected,
                                            KeyboardKeycaps keycaps) {
  std::vector<ModifierColumn> columns;
  for (ModifierKey key : allCases<ModifierKey>()) {
    // Without a layout each key plays its own role.
    const ModifierKey role = selected.modifierLayout ? selected.modifierLayout->role(key) : key;
    columns.push_back({key, std::string(inputLabel(key, keycaps)), role});
  }
  return columns;
}

Configuration choosingModifierRole(Configuration config, const Configuration& selected,
                                   const KeyboardScope& scope, ModifierKey key, ModifierKey role) {
  ModifierLayout layout = selected.modifierLayout.value_or(ModifierLayout{});
  layout.assign(key, role);
  return kModifierKeys.choosing(std::move(config), scope, layout);
}

bool showsInheritedModifierKeys(const Configuration& config, const KeyboardScope& scope) {
  return kModifierKeys.showsInherited(config, scope);
}

Configuration inheritingModifierKeys(Configuration config, const KeyboardScope& scope) {
  return kModifierKeys.inheriting(std::move(config), scope);
}

std::vector<MappingRow> mappingRows(const Configuration& config, const Configuration& selected,
                                    const KeyboardScope& scope, KeyboardKeycaps keycaps) {
  // A rule counts as the scope's own by its id alone, whatever else differs from the broader rule.
  std::vector<std::string> localIDs;
  if (!scope.isAllApps()) {
    for (const Mapping& rule : config.profile(scope).rules) localIDs.push_back(rule.id);
  }
  std::vector<MappingRow> rows;
  rows.reserve(selected.rules.size());
  for (const Mapping& rule : selected.rules) {
    MappingRow row{rule, std::nullopt, selected.isReserved(rule.input, keycaps), keycaps};
    if (!scope.isAllApps()) {
      if (std::find(localIDs.begin(), localIDs.end(), rule.id) != localIDs.end()) {
        row.caption = scope.localLabel();
      } else {
        row.caption = scope.kind ? "Inherited" : "From All apps";
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<MappingRow> inShownOrder(std::vector<MappingRow> rows,
                                     const std::vector<std::string>& shownIDs) {
  // Equal counts, with each shown id matched to a different row below, prove that both lists hold
  // the same ids.
  if (rows.size() != shownIDs.size()) return rows;
  std::vector<MappingRow> ordered;
  ordered.reserve(rows.size());
  // Marks rows already placed, so a repeated id takes the next row that has it instead of the same
  // one twice. For rows b, a, c and shown a, b, c, the picks are 1, 0, 2.
  std::vector<bool> taken(rows.size(), false);
  for (const std::string& id : shownIDs) {
    std::size_t found = 0;
    while (found < rows.size() && (taken[found] || rows[found].rule.id != id)) ++found;
    if (found == rows.size()) return rows;  // another list of rules
    taken[found] = true;
    // Copied rather than moved, because a later id without a match returns `rows`, which must
    // still be whole. The copy carries the row's new state; only its position comes from the shown
    // list.
    ordered.push_back(rows[found]);
  }
  return ordered;
}

// A widest input of 200 gives 212 preferred and 157 minimum; one of 90 gives 115 for both. Taking
// the smaller value as the minimum keeps it from exceeding the preferred width.
MappingColumns mappingColumns(int widestInput, int widestOutput) {
  constexpr int kTitle = 145, kInput = 115, kOutput = 120, kWrappedLine = 145;
  const int input = std::max(kInput, widestInput + kMappingInputGutter);
  const int output = std::max(kOutput, widestOutput);
  return {.title = {.minimum = kTitle, .preferred = kTitle, .grows = true},
          .input = {.minimum = std::min(input, kWrappedLine + kMappingInputGutter),
                    .preferred = input},
          .output = {.minimum = std::min(output, kWrappedLine), .preferred = output}};
}

// The texts are fixed at construction, so a changed rule needs a new object. They stay separate so
// that a match cannot run from one into the next. A rule whose output has no shortcut is found as
// "Show desktop".
MappingSearch::MappingSearch(const Mapping& rule) {
  texts_[0] = searchForm(joined(rule.input.labels(KeyboardKeycaps::shared), "+"));
  texts_[1] = searchForm(joined(rule.input.labels(KeyboardKeycaps::mac), "+"));
  texts_[2] = searchForm(joined(rule.input.labels(KeyboardKeycaps::windows), "+"));
  texts_[3] = searchForm(rule.title);
  const Shortcut* output = rule.output.shortcut();
  texts_[4] = searchForm(output ? joinedChordLabels(output->labels(KeyboardKeycaps::mac))
                                : std::string("Show desktop"));
}

// `key` must already be folded: "Show D" has to arrive as "showd" to be found in "showdesktop",
// and passed raw it would match nothing.
bool MappingSearch::matches(const std::string& key) const {
  if (key.empty()) return true;
  return std::any_of(texts_.begin(), texts_.end(),
                     [&](const std::string& text) { return text.find(key) != std::string::npos; });
}

std::string mappingSearchKey(std::string_view filter) { return searchForm(filter); }

// The rule is saved whole under its existing id, which is how mappingRows then recognises it as
// the scope's own.
Configuration switchingRule(Configuration config, const KeyboardScope& scope, Mapping rule,
                            bool enabled) {
  rule.enabled = enabled;
  config.saveMapping(rule, scope.app, scope.kind);
  return config;
}

}  // namespace tarnwick
