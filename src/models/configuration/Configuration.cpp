/*
 * Reads and writes the whole settings record as JSON, and answers which shortcuts the switcher and
 * the snap actions occupy. The small read and write helpers nest: device profiles are maps of
 * application profile maps, which in turn are maps of single profiles. The shortcut tests also
 * feed addMissingMappingPresets, which extends the rules of an older record once and then marks
 * it, so that a second call changes nothing.
 */
#include "models/configuration/Configuration.h"

#include <algorithm>

#include "models/configuration/Json.h"

namespace tarnwick {

namespace {

constexpr std::uint16_t kTabKey = 48;
// Used when the stored clipboard settings name no customShortcut. Only the preset clash test reads
// it; isReserved asks the clipboard options themselves.
const Shortcut kClipboardHistoryDefault{8, Modifiers{Modifiers::shift, Modifiers::command}};

// Goes through a set, so an action listed twice in the JSON counts once and the order of the list
// is lost.
std::set<SnapAction> readSnapActions(const JsonValue& value) {
  const std::vector<SnapAction> list = readArray(value, readRawValue<SnapAction>);
  return std::set<SnapAction>(list.begin(), list.end());
}

std::vector<Mapping> readRules(const JsonValue& value) {
  return readArray(value, Mapping::fromJson);
}

std::vector<std::string> readStrings(const JsonValue& value) {
  return readArray(value, readString);
}

SnapShortcutMap readSnapShortcuts(const JsonValue& value) {
  return readStringMap(value, Shortcut::fromJson);
}

AppProfileMap readProfiles(const JsonValue& value) {
  return readStringMap(value, AppKeyboardProfile::fromJson);
}

DeviceProfileMap readDeviceProfiles(const JsonValue& value) {
  return readStringMap(value, readProfiles);
}

void writeProfiles(JsonWriter& out, const AppProfileMap& profiles) {
  writeStringMap(out, profiles,
                 [](JsonWriter& w, const AppKeyboardProfile& profile) { profile.toJson(w); });
}

}  // namespace

bool Configuration::isSwitcherTrigger(const Shortcut& shortcut) const {
  const Modifiers mods = switchModifiers(switchKey);
  // The modifiers must match exactly. With Option as the switch key, Option+Tab and
  // Option+Shift+Tab match, while Option+Command+Tab does not.
  return shortcut.key == kTabKey &&
         (shortcut.mods == mods || shortcut.mods == (mods | Modifiers::shift));
}

Shortcut Configuration::effectiveSnapShortcut(SnapAction action) const {
  if (snapShortcuts) {
    if (const auto found = snapShortcuts->find(rawValue(action)); found != snapShortcuts->end()) {
      return found->second;
    }
  }
  // The default depends on snapKey, so changing that key moves only the actions that have no
  // stored shortcut.
  return defaultSnapShortcut(action, snapKey);
}

bool Configuration::addMissingMappingPresets() {
  // Compares the optional itself with true, so both an absent mark and a stored false go on to the
  // offer.
  if (includesDesktopAndEditingPresets == true) return false;
  // Looks at the live rules, which grow in the loop below, so a preset is also tested against the
  // presets appended before it. Of two presets with the same input, only the first can get in.
  const auto clashes = [this](const Mapping& preset) {
    const Shortcut& input = preset.input;
    if (switcherOn && isSwitcherTrigger(input)) return true;
    if (snappingOn) {
      // Only enabled actions count, and only while snapping is on; the shortcut of a disabled
      // action does not hold a preset back.
      for (SnapAction action : snapActions) {
        if (effectiveSnapShortcut(action) == input) return true;
      }
    }
    // Absent clipboard options never clash, whatever the keyboard.
    if (clipboardSettings && clipboardSettings->enabled &&
        input == clipboardSettings->customShortcut.value_or(kClipboardHistoryDefault)) {
      return true;
    }
    return std::any_of(rules.begin(), rules.end(), [&](const Mapping& rule) {
      // A rule with the preset's id blocks it even on a different input, so a preset the user has
      // moved to another key does not come back as a second rule.
      return rule.input == input || rule.id == preset.id;
    });
  };
  for (const Mapping& preset : Mapping::desktopAndEditing()) {
    if (!clashes(preset)) rules.push_back(preset);
  }
  // Set even when every preset clashed, so a skipped preset is not offered again after the clash
  // goes away. The record has changed through this mark alone, hence the result true.
  includesDesktopAndEditingPresets = true;
  return true;
}

void Configuration::toJson(JsonWriter& out) const {
  out.beginObject();
  out.key("paused").boolean(paused);
  out.key("mappingsOn").boolean(mappingsOn);
  out.key("switcherOn").boolean(switcherOn);
  out.key("snappingOn").boolean(snappingOn);
  out.key("switchKey");
  writeRawValue(out, switchKey);
  out.key("snapKey");
  writeRawValue(out, snapKey);
  out.key("includeMinimized").boolean(includeMinimized);
  // Left out when absent, so a record that never stored these options stays distinct from one that
  // stored the defaults.
  if (switcherSettings) {
    out.key("switcherSettings");
    switcherSettings->toJson(out);
  }
  if (clipboardSettings) {
    out.key("clipboardSettings");
    clipboardSettings->toJson(out);
  }
  out.key("snapActions").beginArray();
  for (SnapAction action : snapActions) writeRawValue(out, action);  // declared order
  out.endArray();
  if (modifierLayout) {
    out.key("modifierLayout");
    modifierLayout->toJson(out);
  }
  if (mouseSettings) {
    out.key("mouseSettings");
    mouseSettings->toJson(out);
  }
  out.key("rules");
  writeArray(out, rules, [](JsonWriter& w, const Mapping& rule) { rule.toJson(w); });
  if (includesDesktopAndEditingPresets) {
    out.key("includesDesktopAndEditingPresets").boolean(*includesDesktopAndEditingPresets);
  }
  out.key("excludedApps");
  writeArray(out, excludedApps, [](JsonWriter& w, const std::string& app) { w.string(app); });
  if (snapShortcuts) {
    out.key("snapShortcuts");
    writeStringMap(out, *snapShortcuts, [](JsonWriter& w, const Shortcut& s) { s.toJson(w); });
  }
  if (keyboardProfiles) {
    out.key("keyboardProfiles");
    writeProfiles(out, *keyboardProfiles);
  }
  if (deviceProfiles) {
    out.key("deviceProfiles");
    // writeProfiles serves as the writer of each value, giving an object of keyboard kinds, each
    // holding an object of profiles by bundle identifier.
    writeStringMap(out, *deviceProfiles, writeProfiles);
  }
  out.endObject();
}

Configuration Configuration::fromJson(const JsonValue& value) {
  const JsonObject object(value);
  // Starts from the defaults of a new user, but every field is assigned below, so no default
  // survives from here. A new field needs a line here and one in toJson.
  Configuration config;
  config.paused = object.required("paused", readBool);
  config.mappingsOn = object.required("mappingsOn", readBool);
  config.switcherOn = object.required("switcherOn", readBool);
  config.snappingOn = object.required("snappingOn", readBool);
  config.switchKey = object.required("switchKey", readRawValue<SwitchKey>);
  config.snapKey = object.required("snapKey", readRawValue<SnapKey>);
  config.includeMinimized = object.required("includeMinimized", readBool);
  config.switcherSettings = object.optional("switcherSettings", SwitcherOptions::fromJson);
  config.clipboardSettings = object.optional("clipboardSettings", ClipboardOptions::fromJson);
  config.snapActions = object.required("snapActions", readSnapActions);
  config.modifierLayout = object.optional("modifierLayout", ModifierLayout::fromJson);
  config.mouseSettings = object.optional("mouseSettings", MouseOptions::fromJson);
  config.rules = object.required("rules", readRules);
  // Replaces the initial value true. A record without this member therefore ends up unmarked,
  // which is what lets addMissingMappingPresets offer it the presets.
  config.includesDesktopAndEditingPresets = object.optional("includesDesktopAndEditingPresets",
                                                            readBool);
  config.excludedApps = object.required("excludedApps", readStrings);
  config.snapShortcuts = object.optional("snapShortcuts", readSnapShortcuts);
  config.keyboardProfiles = object.optional("keyboardProfiles", readProfiles);
  config.deviceProfiles = object.optional("deviceProfiles", readDeviceProfiles);
  return config;
}

std::string Configuration::encode() const { return encodeJson(*this); }

Configuration Configuration::decode(std::string_view text) {
  return decodeJson<Configuration>(text);
}

}  // namespace tarnwick
