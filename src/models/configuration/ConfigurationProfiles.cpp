// Profiles of the configuration: resolution of the effective configuration for an application
// and a keyboard kind, and the operations the settings pages edit profiles with.

#include <algorithm>
#include <unordered_set>

#include "models/configuration/Configuration.h"

namespace tarnwick {

namespace {

// The result points into the map and holds only as long as that entry does. Null means there is no
// such profile.
const AppKeyboardProfile* findProfile(const AppProfileMap& profiles, std::string_view key) {
  const auto found = profiles.find(key);
  return found == profiles.end() ? nullptr : &found->second;
}

// Overlays one profile on the working result.
void applyProfile(Configuration& result, const AppKeyboardProfile& profile) {
  // A profile without rules leaves the inherited ones untouched; it cannot be used to clear them.
  if (!profile.rules.empty()) {
    // The views refer to the id strings inside profile.rules, which stays unchanged throughout.
    // They must not refer to result.rules, whose elements are moved from below.
    std::unordered_set<std::string_view> ids;
    std::unordered_set<Shortcut> inputs;
    for (const Mapping& rule : profile.rules) {
      ids.insert(rule.id);
      inputs.insert(rule.input);
    }
    // The profile's rules come first, then the inherited ones that share neither id nor input with
    // any of them. With profile rule a on X, and inherited a on Y, b on X and c on Z, the result
    // is a on X, then c on Z.
    std::vector<Mapping> rules = profile.rules;
    rules.reserve(profile.rules.size() + result.rules.size());
    for (Mapping& inherited : result.rules) {
      if (!ids.contains(inherited.id) && !inputs.contains(inherited.input)) {
        rules.push_back(std::move(inherited));
      }
    }
    result.rules = std::move(rules);
  }
  if (profile.modifierLayout) result.modifierLayout = profile.modifierLayout;
  if (profile.switchKey) result.switchKey = *profile.switchKey;

  // Walks the known actions rather than the maps, so a key in either map that is no action's raw
  // value has no effect.
  for (SnapAction action : allCases<SnapAction>()) {
    const std::string_view key = rawValue(action);
    if (const auto enabled = profile.snapEnabled.find(key); enabled != profile.snapEnabled.end()) {
      if (enabled->second) {
        result.snapActions.insert(action);
      } else {
        result.snapActions.erase(action);
      }
    }
    if (const auto shortcut = profile.snapShortcuts.find(key);
        shortcut != profile.snapShortcuts.end()) {
      // Shortcuts are merged key by key, so those set by the base or by an earlier profile stay
      // unless this one names the same action.
      if (!result.snapShortcuts) result.snapShortcuts.emplace();
      result.snapShortcuts->insert_or_assign(std::string(key), shortcut->second);
    }
  }

  // An inherited snap action gives way when the profile moves another enabled action onto its
  // shortcut.
  std::vector<Shortcut> claimed;
  // Runs after the loop above because it needs the final set of enabled actions: a shortcut given
  // to a disabled action claims nothing.
  for (SnapAction action : result.snapActions) {
    const auto shortcut = profile.snapShortcuts.find(rawValue(action));
    if (shortcut != profile.snapShortcuts.end()) claimed.push_back(shortcut->second);
  }
  if (claimed.empty()) return;
  std::erase_if(result.snapActions, [&](SnapAction action) {
    // Actions with a shortcut in this profile are kept, since each would otherwise match its own
    // claim. If the profile moves left onto the shortcut that right inherits, right is dropped; if
    // it gives both the same shortcut, both stay.
    if (profile.snapShortcuts.contains(rawValue(action))) return false;
    const Shortcut effective = result.effectiveSnapShortcut(action);
    return std::find(claimed.begin(), claimed.end(), effective) != claimed.end();
  });
}

}  // namespace

Configuration Configuration::keyboardConfiguration(std::optional<std::string_view> bundle,
                                                   std::optional<KeyboardKind> kind) const {
  // Copy everything but the profiles, which the result never holds.
  Configuration result;
  // Copied field by field, so a new field of Configuration must be added here, or the result
  // carries its default instead of the user's value.
  result.paused = paused;
  result.mappingsOn = mappingsOn;
  result.switcherOn = switcherOn;
  result.snappingOn = snappingOn;
  result.switchKey = switchKey;
  result.snapKey = snapKey;
  result.includeMinimized = includeMinimized;
  result.switcherSettings = switcherSettings;
  result.clipboardSettings = clipboardSettings;
  result.snapActions = snapActions;
  result.modifierLayout = modifierLayout;
  result.mouseSettings = mouseSettings;
  result.rules = rules;
  result.includesDesktopAndEditingPresets = includesDesktopAndEditingPresets;
  result.excludedApps = excludedApps;
  result.snapShortcuts = snapShortcuts;

  const AppProfileMap* keyboard = nullptr;
  if (kind && deviceProfiles) {
    if (const auto found = deviceProfiles->find(rawValue(*kind)); found != deviceProfiles->end()) {
      keyboard = &found->second;
    }
  }
  // The empty key holds the profile for the whole keyboard kind; it applies whether or not a
  // bundle is given.
  const AppKeyboardProfile* keyboardWide = keyboard ? findProfile(*keyboard, "") : nullptr;
  const AppKeyboardProfile* appOnKeyboard = keyboard && bundle ? findProfile(*keyboard, *bundle)
                                                               : nullptr;
  const AppKeyboardProfile* app = keyboardProfiles && bundle
                                      ? findProfile(*keyboardProfiles, *bundle)
                                      : nullptr;

  // The order is the precedence, weakest first, and each overlay works on the result of the one
  // before. A snap action that gave way in an earlier overlay stays out unless a later profile
  // enables it.
  if (keyboardWide) applyProfile(result, *keyboardWide);
  if (app) applyProfile(result, *app);
  if (appOnKeyboard) applyProfile(result, *appOnKeyboard);

  // The per-application switch is excludedApps; only keyboard scopes turn mappings off here.
  if (mappingsOn) {
    // The narrower scope decides if it says anything. If the application on this keyboard is
    // silent and the keyboard-wide profile says false, mappings are off; if both are silent, they
    // are on. When the base switch is off this is skipped, so no profile can turn mappings on.
    std::optional<bool> scoped;
    if (appOnKeyboard) scoped = appOnKeyboard->mappingsEnabled;
    if (!scoped && keyboardWide) scoped = keyboardWide->mappingsEnabled;
    result.mappingsOn = scoped.value_or(true);
  }
  return result;
}

AppKeyboardProfile Configuration::appProfile(std::string_view bundle) const {
  if (!keyboardProfiles) return {};
  const AppKeyboardProfile* found = findProfile(*keyboardProfiles, bundle);
  return found ? *found : AppKeyboardProfile{};
}

void Configuration::setAppProfile(const std::string& bundle, const AppKeyboardProfile& profile) {
  AppProfileMap profiles = keyboardProfiles.value_or(AppProfileMap{});
  if (profile.isEmpty()) {
    profiles.erase(bundle);
  } else {
    profiles.insert_or_assign(bundle, profile);
  }
  // An empty map and an absent one compare unequal and are written differently, so removing the
  // last profile must restore the absent state.
  if (profiles.empty()) {
    keyboardProfiles.reset();
  } else {
    keyboardProfiles = std::move(profiles);
  }
}

AppKeyboardProfile Configuration::profile(const KeyboardScope& scope) const {
  // Without a keyboard kind the scope means the application profiles, which live in a separate
  // map.
  if (!scope.kind) return scope.app ? appProfile(*scope.app) : AppKeyboardProfile{};
  if (!deviceProfiles) return {};
  const auto keyboard = deviceProfiles->find(rawValue(*scope.kind));
  if (keyboard == deviceProfiles->end()) return {};
  const AppKeyboardProfile* found = findProfile(keyboard->second, scope.app.value_or(""));
  return found ? *found : AppKeyboardProfile{};
}

void Configuration::setProfile(const KeyboardScope& scope, const AppKeyboardProfile& profile) {
  if (!scope.kind) {
    if (scope.app) setAppProfile(*scope.app, profile);
    return;
  }
  DeviceProfileMap devices = deviceProfiles.value_or(DeviceProfileMap{});
  const std::string kindKey(rawValue(*scope.kind));
  // Creates the entry for the kind if there is none, even when the call only removes a profile;
  // the check for an empty map below takes it out again. The reference dangles after that erase
  // and must not be used past it.
  AppProfileMap& keyboard = devices[kindKey];
  const std::string appKey = scope.app.value_or("");
  if (profile.isEmpty()) {
    keyboard.erase(appKey);
  } else {
    keyboard.insert_or_assign(appKey, profile);
  }
  if (keyboard.empty()) devices.erase(kindKey);
  if (devices.empty()) {
    deviceProfiles.reset();
  } else {
    deviceProfiles = std::move(devices);
  }
}

void Configuration::setSnapShortcut(std::optional<Shortcut> shortcut, SnapAction action) {
  SnapShortcutMap map = snapShortcuts.value_or(SnapShortcutMap{});
  const std::string key(rawValue(action));
  if (shortcut) {
    map.insert_or_assign(key, *shortcut);
  } else {
    map.erase(key);
  }
  // As with profiles, the last removal makes the map absent again rather than empty.
  if (map.empty()) {
    snapShortcuts.reset();
  } else {
    snapShortcuts = std::move(map);
  }
}

namespace {

void replaceOrAppend(std::vector<Mapping>& rules, const Mapping& mapping) {
  // Matches by id alone, so saving a rule with a changed input updates it where it stands and
  // keeps its place in the list.
  const auto found = std::find_if(rules.begin(), rules.end(),
                                  [&](const Mapping& rule) { return rule.id == mapping.id; });
  if (found != rules.end()) {
    *found = mapping;
  } else {
    rules.push_back(mapping);
  }
}

}  // namespace

void Configuration::saveMapping(const Mapping& mapping, std::optional<std::string> bundle,
                                std::optional<KeyboardKind> kind) {
  if (!bundle && !kind) {
    replaceOrAppend(rules, mapping);
    return;
  }
  const KeyboardScope scope{std::move(bundle), kind};
  // A copy, or the empty profile for a scope that has none yet, so the change takes effect only
  // through setProfile. The scope's other overrides are carried along unchanged.
  AppKeyboardProfile scoped = profile(scope);
  replaceOrAppend(scoped.rules, mapping);
  setProfile(scope, scoped);
}

std::vector<std::string> Configuration::configuredKeyboardApps() const {
  // Collects into a set because the same application may have a profile of its own and others
  // under several keyboard kinds.
  std::set<std::string, std::less<>> apps;
  if (keyboardProfiles) {
    for (const auto& [bundle, profile] : *keyboardProfiles) apps.insert(bundle);
  }
  if (deviceProfiles) {
    for (const auto& [kind, keyboard] : *deviceProfiles) {
      for (const auto& [bundle, profile] : keyboard) {
        // The empty key stands for a whole keyboard kind, not an application.
        if (!bundle.empty()) apps.insert(bundle);
      }
    }
  }
  return std::vector<std::string>(apps.begin(), apps.end());
}

bool Configuration::isWindowShortcut(const Shortcut& shortcut) const {
  if (switcherOn && isSwitcherTrigger(shortcut)) return true;
  if (!snappingOn) return false;
  // Tests the effective shortcuts, so a default counts as much as a custom one, but only for
  // enabled actions.
  return std::any_of(snapActions.begin(), snapActions.end(),
                     [&](SnapAction action) { return effectiveSnapShortcut(action) == shortcut; });
}

bool Configuration::isReserved(const Shortcut& shortcut, KeyboardKeycaps keycaps) const {
  // clipboard() falls back to the default options when none are stored, so the history shortcut is
  // tested here even for a record without clipboard settings, unlike in addMissingMappingPresets.
  return isWindowShortcut(shortcut) || clipboard().opensHistory(shortcut, keycaps);
}

}  // namespace tarnwick
