/*
 * Decides which shortcut opens the clipboard history and converts the settings to and from JSON.
 * The shortcut constants supply the default for each kind of keycaps, and reading also uses one of
 * them to tell a stored default from a real choice. An absent optional setting has a meaning of
 * its own and stays absent through a write and a read.
 */
#include "models/clipboard/ClipboardItem.h"

#include "models/configuration/Json.h"

namespace tarnwick {

namespace {

const Shortcut kDefaultHistoryShortcut{8, Modifiers{Modifiers::shift, Modifiers::command}};
const Shortcut kCommandV{9, Modifiers::command};

std::vector<std::string> readStringList(const JsonValue& value) {
  return readArray(value, readString);
}

}  // namespace

Shortcut ClipboardOptions::defaultShortcut(KeyboardKeycaps keycaps) {
  return keycaps == KeyboardKeycaps::windows ? kCommandV : kDefaultHistoryShortcut;
}

bool ClipboardOptions::opensHistory(const Shortcut& shortcut, KeyboardKeycaps keycaps) const {
  if (enabled) return shortcut == customShortcut.value_or(defaultShortcut(keycaps));
  return !customShortcut && keycaps == KeyboardKeycaps::windows && shortcut == kCommandV;
}

void ClipboardOptions::toJson(JsonWriter& out) const {
  out.beginObject();
  out.key("enabled").boolean(enabled);
  out.key("limit").integer(limit);
  // Left out while unset, so reading gives back "not chosen yet" and not a choice of false.
  if (pastesOnSelection) out.key("pastesOnSelection").boolean(*pastesOnSelection);
  if (customShortcut) {
    out.key("customShortcut");
    customShortcut->toJson(out);
  }
  out.key("excludedApps");
  writeArray(out, excludedApps, [](JsonWriter& w, const std::string& app) { w.string(app); });
  out.endObject();
}

ClipboardOptions ClipboardOptions::fromJson(const JsonValue& value) {
  const JsonObject object(value);
  ClipboardOptions options;
  options.enabled = object.optional("enabled", readBool).value_or(false);
  options.limit = object.optional("limit", readInteger<std::int64_t>).value_or(100);
  options.pastesOnSelection = object.optional("pastesOnSelection", readBool);
  options.customShortcut = object.optional("customShortcut", Shortcut::fromJson);
  if (!options.customShortcut) {
    // Earlier versions stored the history shortcut here, the Mac default included.
    const std::optional<Shortcut> legacy = object.optional("shortcut", Shortcut::fromJson);
    // A legacy value equal to this default is dropped: kept as a custom shortcut, it would
    // override Win+V on a PC keyboard.
    if (legacy && *legacy != kDefaultHistoryShortcut) options.customShortcut = legacy;
  }
  options.excludedApps =
      object.optional("excludedApps", readStringList).value_or(std::vector<std::string>{});
  return options;
}

}  // namespace tarnwick
