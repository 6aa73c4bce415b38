/*
 * Answers the page's questions and makes its edits as functions without state. An edit takes the
 * configuration by value and returns the changed copy, so nothing is stored until the caller does
 * so. The scope picks the record: a scoped edit reads the profile, changes it and puts it back
 * with setProfile, and the all scope works on the configuration itself.
 */
#include "views/pages/WindowSettingsModel.h"

#include "models/configuration/RawEnum.h"

namespace tarnwick {

namespace {

constexpr double kDiagramMargin = 3;

std::string snapKey(SnapAction action) { return std::string(rawValue(action)); }

// Either map counts: a scope that only switched the action off has its own entry, though its
// shortcut is still inherited.
bool hasOwnEntry(const AppKeyboardProfile& profile, SnapAction action) {
  return profile.snapShortcuts.contains(rawValue(action)) ||
         profile.snapEnabled.contains(rawValue(action));
}

}  // namespace

std::string_view snapActionLabel(SnapAction action) {
  switch (action) {
    case SnapAction::left: return "Left half";
    case SnapAction::right: return "Right half";
    case SnapAction::maximize: return "Maximize";
    case SnapAction::restore: return "Restore or minimize";
  }
  return {};
}

bool isScoped(const KeyboardScope& scope) {
  return scope.app.has_value() || scope.kind.has_value();
}

std::optional<std::string> snapRowCaption(const Configuration& config, const KeyboardScope& scope,
                                          SnapAction action) {
  if (!isScoped(scope)) return std::nullopt;
  if (hasOwnEntry(config.profile(scope), action)) return std::string(scope.localLabel());
  // A scope with a kind reads "Inherited", with or without an application; one with just an
  // application reads "From All apps".
  return scope.kind ? "Inherited" : "From All apps";
}

bool snapActionOn(const Configuration& selectedKeyboard, SnapAction action) {
  return selectedKeyboard.snapActions.contains(action);
}

Configuration switchingSnapAction(Configuration config, const KeyboardScope& scope,
                                  SnapAction action, bool on) {
  if (isScoped(scope)) {
    AppKeyboardProfile profile = config.profile(scope);
    // Off is stored as false, not erased: a missing entry would leave the switch to be inherited.
    profile.snapEnabled[snapKey(action)] = on;
    config.setProfile(scope, profile);
  } else if (on) {
    config.snapActions.insert(action);
  } else {
    config.snapActions.erase(action);
  }
  return config;
}

Shortcut editorShortcut(const Configuration& config, const KeyboardScope& scope,
                        SnapAction action) {
  return config.keyboardConfiguration(scope.app, scope.kind).effectiveSnapShortcut(action);
}

std::optional<std::string_view> snapShortcutIssue(const Configuration& config,
                                                  const KeyboardScope& scope, SnapAction action,
                                                  const Shortcut& shortcut,
                                                  KeyboardKeycaps keycaps) {
  // Works on a local copy with snapping and all four actions turned on, so that a switched-off
  // action still holds its shortcut. The edited action is then taken out: when editing left, the
  // other three stay, and keeping left's current shortcut is no clash with itself.
  Configuration effective = config.keyboardConfiguration(scope.app, scope.kind);
  effective.snappingOn = true;
  effective.snapActions = {kSnapActions[0], kSnapActions[1], kSnapActions[2], kSnapActions[3]};
  effective.snapActions.erase(action);
  if (effective.isReserved(shortcut, keycaps))
    return "This shortcut is assigned to another control.";
  return std::nullopt;
}

SnapReset snapReset(const Configuration& config, const KeyboardScope& scope, SnapAction action) {
  if (isScoped(scope))
    return hasOwnEntry(config.profile(scope), action) ? SnapReset::inherited : SnapReset::none;
  const bool custom = config.snapShortcuts && config.snapShortcuts->contains(rawValue(action));
  return custom ? SnapReset::defaultShortcut : SnapReset::none;
}

std::string_view snapResetTitle(SnapReset reset) {
  switch (reset) {
    case SnapReset::inherited: return "Use inherited settings";
    case SnapReset::defaultShortcut: return "Use default shortcut";
    case SnapReset::none: break;
  }
  return {};
}

// A scoped reset drops both the shortcut and the switch entry, since hasOwnEntry() counts either
// one. In the all scope only the shortcut is given up.
Configuration resettingSnap(Configuration config, const KeyboardScope& scope, SnapAction action) {
  if (isScoped(scope)) {
    AppKeyboardProfile profile = config.profile(scope);
    profile.snapShortcuts.erase(snapKey(action));
    profile.snapEnabled.erase(snapKey(action));
    config.setProfile(scope, profile);
  } else {
    config.setSnapShortcut(std::nullopt, action);
  }
  return config;
}

Configuration savingSnapShortcut(Configuration config, const KeyboardScope& scope,
                                 SnapAction action, const Shortcut& shortcut) {
  if (isScoped(scope)) {
    AppKeyboardProfile profile = config.profile(scope);
    profile.snapShortcuts[snapKey(action)] = shortcut;
    config.setProfile(scope, profile);
  } else {
    config.setSnapShortcut(shortcut, action);
  }
  return config;
}

// The left half is {3, 3, 20, 25} and the right half starts at 48 - 3 - 20 = 25, two units after
// the left one ends at 23. Maximize starts at (48 - 42) / 2 = 3, the same side margin; restore
// sits at x 14, y 8.5.
SnapDiagramRect snapDiagramTarget(SnapAction action) {
  const double width = action == SnapAction::maximize ? 42 : 20;
  const double height = action == SnapAction::restore ? 14 : 25;
  double x = (kSnapDiagramWidth - width) / 2;  // centred: maximize, restore
  if (action == SnapAction::left) x = kDiagramMargin;
  if (action == SnapAction::right) x = kSnapDiagramWidth - kDiagramMargin - width;
  return {x, (kSnapDiagramHeight - height) / 2, width, height};
}

}  // namespace tarnwick
