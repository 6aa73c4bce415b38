/*
 * Converts the switcher settings to and from a JSON object, using the same member names in both
 * directions. The three later switches keep absent distinct from false, and their defaults are
 * applied by the accessors.
 */
#include "models/switcher/SwitcherOptions.h"

#include "models/configuration/Json.h"

namespace tarnwick {

void SwitcherOptions::toJson(JsonWriter& out) const {
  out.beginObject();
  out.key("style");
  writeRawValue(out, style);
  out.key("scope");
  writeRawValue(out, scope);
  out.key("includeHidden").boolean(includeHidden);
  out.key("switchOnRelease").boolean(switchOnRelease);
  out.key("windowActions").boolean(windowActions);
  // These conditions test presence, not the value: a stored false is written as false, while an
  // absent switch leaves no member.
  if (fullSizePreviewEnabled) out.key("fullSizePreviewEnabled").boolean(*fullSizePreviewEnabled);
  if (autoSizeEnabled) out.key("autoSizeEnabled").boolean(*autoSizeEnabled);
  if (rememberWindowPreviews) out.key("rememberWindowPreviews").boolean(*rememberWindowPreviews);
  out.endObject();
}

SwitcherOptions SwitcherOptions::fromJson(const JsonValue& value) {
  const JsonObject object(value);
  SwitcherOptions options;
  options.style = object.required("style", readRawValue<SwitcherStyle>);
  options.scope = object.required("scope", readRawValue<WindowScope>);
  options.includeHidden = object.required("includeHidden", readBool);
  options.switchOnRelease = object.required("switchOnRelease", readBool);
  options.windowActions = object.required("windowActions", readBool);
  // No default is filled in here, so writing the record back does not turn an absent switch into a
  // stored true.
  options.fullSizePreviewEnabled = object.optional("fullSizePreviewEnabled", readBool);
  options.autoSizeEnabled = object.optional("autoSizeEnabled", readBool);
  options.rememberWindowPreviews = object.optional("rememberWindowPreviews", readBool);
  return options;
}

}  // namespace tarnwick
