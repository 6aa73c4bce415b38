#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "models/configuration/JsonError.h"
#include "models/input/Shortcut.h"

namespace tarnwick {

// The clipboard-history settings. Every member is optional in the stored form and takes its
// default when missing, so older records always read.
struct ClipboardOptions {
  bool enabled = false;
  std::int64_t limit = 100;                // unpinned entries kept
  std::optional<bool> pastesOnSelection;   // absent: not chosen yet
  std::optional<Shortcut> customShortcut;  // absent: the default for the keycaps
  std::vector<std::string> excludedApps;   // bundle identifiers whose copies are not recorded

  bool pasteOnSelection() const { return pastesOnSelection.value_or(false); }

  // Win+V on a PC keyboard, Shift+Command+C otherwise.
  static Shortcut defaultShortcut(KeyboardKeycaps keycaps);

  // Whether pressing `shortcut` on a keyboard with these keycaps opens the history. While the
  // history is off, only Win+V on a PC keyboard without a custom shortcut still opens it.
  bool opensHistory(const Shortcut& shortcut, KeyboardKeycaps keycaps) const;

  // JSON form: "enabled", "limit" and "excludedApps" always written, "pastesOnSelection" and
  // "customShortcut" only when present. Reading also takes the legacy member "shortcut" when
  // "customShortcut" is missing or null; it is never written.
  void toJson(JsonWriter& out) const;
  static ClipboardOptions fromJson(const JsonValue& value);

  friend bool operator==(const ClipboardOptions&, const ClipboardOptions&) = default;
};

}  // namespace tarnwick
