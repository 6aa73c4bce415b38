/*
 * Converts the mouse settings and their button bindings to and from JSON. Each toJson pairs with a
 * fromJson that asks for the same member names, so a name changed on one side must change on the
 * other. The settings record delegates its three buttons to the binding, which in turn delegates
 * its shortcut.
 */
#include "models/pointer/MouseOptions.h"

#include <cmath>

#include "models/configuration/Json.h"

namespace tarnwick {

// The shortcut is written whatever the action is, so it survives a spell on another action. A
// default binding gives "System default" with key 8 and mods 8.
void MouseButtonBinding::toJson(JsonWriter& out) const {
  out.beginObject();
  out.key("action");
  writeRawValue(out, action);
  out.key("custom");
  custom.toJson(out);
  out.endObject();
}

MouseButtonBinding MouseButtonBinding::fromJson(const JsonValue& value) {
  const JsonObject object(value);
  MouseButtonBinding binding;
  binding.action = object.required("action", readRawValue<MouseButtonAction>);
  binding.custom = object.required("custom", Shortcut::fromJson);
  return binding;
}

void MouseOptions::toJson(JsonWriter& out) const {
  out.beginObject();
  out.key("enabled").boolean(enabled);
  out.key("vertical");
  // Enums are stored as their table texts, so classic is written as "Windows"; rewording a table
  // entry changes the stored format too.
  writeRawValue(out, vertical);
  out.key("horizontal");
  writeRawValue(out, horizontal);
  out.key("fixedSteps").boolean(fixedSteps);
  out.key("lines").integer(lines);
  out.key("controlZoom").boolean(controlZoom);
  out.key("pointerMode");
  writeRawValue(out, pointerMode);
  // JSON has no NaN or infinity; writing one would make the whole configuration unreadable.
  out.key("trackingSpeed").number(std::isfinite(trackingSpeed) ? trackingSpeed : 1.0);
  out.key("middle");
  middle.toJson(out);
  out.key("fourth");
  fourth.toJson(out);
  out.key("fifth");
  fifth.toJson(out);
  out.endObject();
}

// Reading starts from a default record, but every field is then assigned from a required member,
// so no default stands in for a missing one.
MouseOptions MouseOptions::fromJson(const JsonValue& value) {
  const JsonObject object(value);
  MouseOptions options;
  options.enabled = object.required("enabled", readBool);
  options.vertical = object.required("vertical", readRawValue<WheelDirection>);
  options.horizontal = object.required("horizontal", readRawValue<WheelDirection>);
  options.fixedSteps = object.required("fixedSteps", readBool);
  options.lines = object.required("lines", readInteger<std::int64_t>);
  options.controlZoom = object.required("controlZoom", readBool);
  options.pointerMode = object.required("pointerMode", readRawValue<PointerMode>);
  options.trackingSpeed = object.required("trackingSpeed", readDouble);
  options.middle = object.required("middle", MouseButtonBinding::fromJson);
  options.fourth = object.required("fourth", MouseButtonBinding::fromJson);
  options.fifth = object.required("fifth", MouseButtonBinding::fromJson);
  return options;
}

}  // namespace tarnwick
