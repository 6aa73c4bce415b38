#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "models/configuration/JsonError.h"
#include "models/input/Mapping.h"
#include "models/input/ModifierLayout.h"
#include "models/input/Shortcut.h"
#include "models/switcher/SwitchKey.h"

namespace tarnwick {

using SnapShortcutMap = std::map<std::string, Shortcut, std::less<>>;
using SnapEnabledMap = std::map<std::string, bool, std::less<>>;

// Overrides of the base configuration for one application, one keyboard kind, or one
// application on one keyboard kind. Snap maps are keyed by SnapAction raw values. A default
// constructed profile is the empty profile, which is never stored.
struct AppKeyboardProfile {
  std::optional<bool> mappingsEnabled;  // consulted only for keyboard scopes
  std::vector<Mapping> rules;           // override inherited rules of the same id or input
  std::optional<ModifierLayout> modifierLayout;
  std::optional<SwitchKey> switchKey;
  SnapShortcutMap snapShortcuts;
  SnapEnabledMap snapEnabled;  // true enables, false disables; a missing key inherits

  bool isEmpty() const { return *this == AppKeyboardProfile{}; }

  // JSON form: "rules", "snapShortcuts" and "snapEnabled" required and always written; the
  // optional members written only when present.
  void toJson(JsonWriter& out) const;
  static AppKeyboardProfile fromJson(const JsonValue& value);

  friend bool operator==(const AppKeyboardProfile&, const AppKeyboardProfile&) = default;
};

}  // namespace tarnwick
