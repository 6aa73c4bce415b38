#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "models/clipboard/ClipboardItem.h"
#include "models/configuration/AppKeyboardProfile.h"
#include "models/configuration/JsonError.h"
#include "models/configuration/KeyboardScope.h"
#include "models/input/KeyboardKind.h"
#include "models/input/Mapping.h"
#include "models/input/ModifierLayout.h"
#include "models/input/Shortcut.h"
#include "models/pointer/MouseOptions.h"
#include "models/switcher/SwitchKey.h"
#include "models/switcher/SwitcherOptions.h"
#include "models/windows/SnapAction.h"

namespace tarnwick {

using AppProfileMap = std::map<std::string, AppKeyboardProfile, std::less<>>;
// Outer key: KeyboardKind raw value; inner key: bundle identifier, or "" for the whole kind.
using DeviceProfileMap = std::map<std::string, AppProfileMap, std::less<>>;

// The one record of every user setting. A default-constructed record is the configuration of a
// new user. Stored as JSON whose member names are the field names; optional fields are written
// only when present.
struct Configuration {
  bool paused = false;
  bool mappingsOn = true;
  bool switcherOn = true;
  bool snappingOn = true;
  SwitchKey switchKey = SwitchKey::option;
  SnapKey snapKey = SnapKey::command;
  bool includeMinimized = true;
  std::optional<SwitcherOptions> switcherSettings;
  std::optional<ClipboardOptions> clipboardSettings;
  std::set<SnapAction> snapActions{SnapAction::left, SnapAction::right, SnapAction::maximize,
                                   SnapAction::restore};
  std::optional<ModifierLayout> modifierLayout;
  std::optional<MouseOptions> mouseSettings;
  std::vector<Mapping> rules = Mapping::defaults();
  // Whether the desktop-and-editing presets have been offered to this record.
  std::optional<bool> includesDesktopAndEditingPresets = true;
  std::vector<std::string> excludedApps{"com.apple.Terminal", "com.googlecode.iterm2"};
  // Custom snap shortcuts of the base configuration, keyed by SnapAction raw value.
  std::optional<SnapShortcutMap> snapShortcuts;
  // Application profiles, keyed by bundle identifier.
  std::optional<AppProfileMap> keyboardProfiles;
  std::optional<DeviceProfileMap> deviceProfiles;

  // --- Option records, with their defaults when none is stored ---------------------------------

  ClipboardOptions clipboard() const { return clipboardSettings.value_or(ClipboardOptions{}); }
  // Stores the value, which makes the clipboard settings present even when they are the
  // defaults.
  void setClipboard(ClipboardOptions options) { clipboardSettings = std::move(options); }
  MouseOptions mouse() const { return mouseSettings.value_or(MouseOptions{}); }
  void setMouse(MouseOptions options) { mouseSettings = std::move(options); }
  SwitcherOptions switcher() const { return switcherSettings.value_or(SwitcherOptions{}); }

  // --- Shortcut notions --------------------------------------------------------------------------

  // Tab with exactly the switch modifiers, or those plus Shift.
  bool isSwitcherTrigger(const Shortcut& shortcut) const;
  // The custom shortcut of the action when one is stored, else its default under `snapKey`.
  Shortcut effectiveSnapShortcut(SnapAction action) const;

  // --- Profiles ----------------------------------------------------------------------------------

  // The effective configuration for an application on a kind of keyboard; either may be absent.
  // Later profiles win: application on keyboard over application over keyboard-wide over base.
  // The result holds no profiles.
  Configuration keyboardConfiguration(std::optional<std::string_view> bundle,
                                      std::optional<KeyboardKind> kind) const;

  // The profile stored for a scope; the empty profile when there is none, or when the scope has
  // neither part (that scope is the base record itself).
  AppKeyboardProfile profile(const KeyboardScope& scope) const;
  // Stores the profile of a scope; the empty profile removes it, and maps left empty become
  // absent. Does nothing for a scope with neither part.
  void setProfile(const KeyboardScope& scope, const AppKeyboardProfile& profile);

  // The application profile of a bundle identifier (keyboardProfiles), or the empty profile.
  AppKeyboardProfile appProfile(std::string_view bundle) const;
  void setAppProfile(const std::string& bundle, const AppKeyboardProfile& profile);

  // Sets or, for no shortcut, removes the base record's custom shortcut of an action.
  void setSnapShortcut(std::optional<Shortcut> shortcut, SnapAction action);

  // Stores a rule in the base rules (no scope) or in the scope's profile, replacing the first
  // rule of the same id in place or appending it.
  void saveMapping(const Mapping& mapping, std::optional<std::string> bundle,
                   std::optional<KeyboardKind> kind);

  // Every bundle identifier that has a profile, each once, in no particular order.
  std::vector<std::string> configuredKeyboardApps() const;

  // Whether the switcher or an enabled snap action uses the shortcut.
  bool isWindowShortcut(const Shortcut& shortcut) const;
  // isWindowShortcut, or the shortcut opens the clipboard history on these keycaps.
  bool isReserved(const Shortcut& shortcut, KeyboardKeycaps keycaps) const;

  // --- Migration ---------------------------------------------------------------------------------

  // Offers the desktop-and-editing presets once: appends those whose input clashes with nothing
  // and marks the record. Answers whether the record changed.
  bool addMissingMappingPresets();

  // --- JSON --------------------------------------------------------------------------------------

  void toJson(JsonWriter& out) const;
  // Fails as a whole, throwing JsonError, on any problem; the caller then uses Configuration().
  static Configuration fromJson(const JsonValue& value);

  std::string encode() const;
  static Configuration decode(std::string_view text);

  friend bool operator==(const Configuration&, const Configuration&) = default;
};

}  // namespace tarnwick
