/*
 * Converts the pointer tuner's journal to JSON bytes for the user defaults and back. Each
 * direction nests three levels, devices over properties over one change, by handing the next
 * level's function to a string-map helper. The writing and reading functions must agree on key
 * names, or a stored journal no longer loads.
 */
#include "services/pointer/PointerJournal.h"

#include <string_view>

#include "models/configuration/Json.h"

namespace tarnwick {

namespace {

void writeChange(JsonWriter& out, const PointerChange& change) {
  out.beginObject();
  out.key("original").integer(change.original);
  out.key("applied").integer(change.applied);
  // Left out when no write is pending; readChange() turns the missing key back into none, so a
  // decoded change equals the encoded one.
  if (change.pendingFrom) out.key("pendingFrom").integer(*change.pendingFrom);
  out.endObject();
}

void writeDevice(JsonWriter& out, const std::map<std::string, PointerChange>& device) {
  writeStringMap(out, device, writeChange);
}

PointerChange readChange(const JsonValue& value) {
  const JsonObject object(value);
  return PointerChange{
      .original = object.required("original", readInteger<std::int64_t>),
      .applied = object.required("applied", readInteger<std::int64_t>),
      .pendingFrom = object.optional("pendingFrom", readInteger<std::int64_t>),
  };
}

std::map<std::string, PointerChange> readDevice(const JsonValue& value) {
  auto device = readStringMap(value, readChange);
  return {device.begin(), device.end()};
}

}  // namespace

std::optional<Data> encodePointerJournal(const PointerJournal& journal) {
  try {
    JsonWriter out;
    writeStringMap(out, journal, writeDevice);
    const std::string& text = out.text();
    return Data(text.begin(), text.end());
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<PointerJournal> decodePointerJournal(const Data& data) {
  if (data.empty()) return std::nullopt;  // no JSON text, and no buffer to hand the parser
  try {
    // A view, not a copy: `data` outlives both it and the parsed document.
    const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    const JsonDocument document = JsonDocument::parse(text);
    auto devices = readStringMap(document.root(), readDevice);
    return PointerJournal(devices.begin(), devices.end());
  } catch (const JsonError&) {
    // The tuner's constructor treats none like a journal of another boot session and removes the
    // stored one.
    return std::nullopt;
  }
}

}  // namespace tarnwick
