/*
 * Holds the JSON access for the enum templates, so their header needs only forward declarations;
 * enum text is read as a view into the parsed document.
 */
#include "models/configuration/RawEnum.h"

#include "models/configuration/Json.h"

namespace tarnwick::detail {

std::string_view readEnumText(const JsonValue& value) {
  std::string_view text;
  if (value.element().get_string().get(text)) throwTypeMismatch(value, "a string");
  return text;
}

void throwUnknownRawValue(std::string_view text) {
  throw JsonError("unknown value \"" + std::string(text) + "\"");
}

void writeEnumText(JsonWriter& out, std::string_view text) { out.string(text); }

}  // namespace tarnwick::detail
