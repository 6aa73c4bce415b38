/*
 * Converts one profile to and from a JSON object. toJson and fromJson mirror each other member by
 * member, so a member added to one needs the same key and the same required or optional treatment
 * in the other, or a stored profile no longer reads back as it was.
 */
#include "models/configuration/AppKeyboardProfile.h"

#include "models/configuration/Json.h"

namespace tarnwick {

void AppKeyboardProfile::toJson(JsonWriter& out) const {
  out.beginObject();
  if (mappingsEnabled) out.key("mappingsEnabled").boolean(*mappingsEnabled);
  // Written even when empty, as are both snap maps below, because fromJson asks for these three
  // with required.
  out.key("rules");
  writeArray(out, rules, [](JsonWriter& w, const Mapping& rule) { rule.toJson(w); });
  if (modifierLayout) {
    out.key("modifierLayout");
    modifierLayout->toJson(out);
  }
  if (switchKey) {
    out.key("switchKey");
    writeRawValue(out, *switchKey);
  }
  out.key("snapShortcuts");
  writeStringMap(out, snapShortcuts, [](JsonWriter& w, const Shortcut& s) { s.toJson(w); });
  out.key("snapEnabled");
  writeStringMap(out, snapEnabled, [](JsonWriter& w, bool enabled) { w.boolean(enabled); });
  out.endObject();
}

AppKeyboardProfile AppKeyboardProfile::fromJson(const JsonValue& value) {
  const JsonObject object(value);
  AppKeyboardProfile profile;
  profile.mappingsEnabled = object.optional("mappingsEnabled", readBool);
  profile.rules = object.required(
      "rules", [](const JsonValue& v) { return readArray(v, Mapping::fromJson); });
  profile.modifierLayout = object.optional("modifierLayout", ModifierLayout::fromJson);
  // An absent switch key stays absent, which applyProfile takes as inheriting the key already in
  // effect.
  profile.switchKey = object.optional("switchKey", readRawValue<SwitchKey>);
  profile.snapShortcuts = object.required(
      "snapShortcuts", [](const JsonValue& v) { return readStringMap(v, Shortcut::fromJson); });
  profile.snapEnabled = object.required(
      "snapEnabled", [](const JsonValue& v) { return readStringMap(v, readBool); });
  return profile;
}

}  // namespace tarnwick
