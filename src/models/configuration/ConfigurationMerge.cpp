#include "models/configuration/ConfigurationMerge.h"

#include <set>
#include <string>
#include <string_view>

#include "models/configuration/Json.h"

namespace tarnwick {

namespace {

using simdjson::dom::element;
using Type = simdjson::dom::element_type;

// The option records present, as they read when absent.
std::string withOptionRecords(Configuration config) {
  config.switcherSettings = config.switcher();
  config.clipboardSettings = config.clipboard();
  config.mouseSettings = config.mouse();
  return config.encode();
}

bool sameValue(const std::optional<element>& a, const std::optional<element>& b) {
  if (!a || !b) return !a && !b;
  return simdjson::minify(*a) == simdjson::minify(*b);
}

bool isObject(const std::optional<element>& value) {
  return value && value->type() == Type::OBJECT;
}

// Called on values of that type only. Kept in a variable of its own: a range over a temporary
// result would outlive it.
simdjson::dom::object objectOf(const element& value) {
  simdjson::dom::object object;
  [[maybe_unused]] const simdjson::error_code error = value.get_object().get(object);
  return object;
}

simdjson::dom::array arrayOf(const element& value) {
  simdjson::dom::array array;
  [[maybe_unused]] const simdjson::error_code error = value.get_array().get(array);
  return array;
}

// A member of an object; when a name occurs twice, the last occurrence counts, as records read.
std::optional<element> memberOf(const std::optional<element>& object, std::string_view name) {
  if (!isObject(object)) return std::nullopt;
  std::optional<element> found;
  for (const auto field : objectOf(*object)) {
    if (field.key == name) found = field.value;
  }
  return found;
}

void writeValue(JsonWriter& out, const element& value) {
  switch (value.type()) {
    case Type::NULL_VALUE: out.null(); break;
    case Type::BOOL: out.boolean(value.get_bool().value_unsafe()); break;
    case Type::INT64: out.integer(value.get_int64().value_unsafe()); break;
    case Type::UINT64: out.unsignedInteger(value.get_uint64().value_unsafe()); break;
    case Type::DOUBLE: out.number(value.get_double().value_unsafe()); break;
    case Type::STRING: out.string(value.get_string().value_unsafe()); break;
    case Type::ARRAY:
      out.beginArray();
      for (const element item : arrayOf(value)) writeValue(out, item);
      out.endArray();
      break;
    case Type::OBJECT:
      out.beginObject();
      for (const auto field : objectOf(value)) {
        out.key(field.key);
        writeValue(out, field.value);
      }
      out.endObject();
      break;
  }
}

// Names in the order `theirs` gives them, then the ones only `mine` has.
std::vector<std::string_view> memberNames(const element& theirs, const element& mine) {
  std::vector<std::string_view> names;
  std::set<std::string_view> seen;
  for (const element* object : {&theirs, &mine}) {
    for (const auto field : objectOf(*object)) {
      if (seen.insert(field.key).second) names.push_back(field.key);
    }
  }
  return names;
}

void mergeObjects(JsonWriter& out, const element& theirs, const std::optional<element>& base,
                  const element& mine) {
  out.beginObject();
  for (const std::string_view name : memberNames(theirs, mine)) {
    const auto their = memberOf(theirs, name);
    const auto was = memberOf(base, name);
    const auto my = memberOf(mine, name);
    if (!sameValue(my, was) && isObject(their) && isObject(was) && isObject(my)) {
      out.key(name);
      mergeObjects(out, *their, was, *my);
      continue;
    }
    const auto& kept = sameValue(my, was) ? their : my;
    if (!kept) continue;  // absent
    out.key(name);
    writeValue(out, *kept);
  }
  out.endObject();
}

}  // namespace

Configuration mergeConfigurations(const Configuration& theirs, const Configuration& base,
                                  const Configuration& mine) {
  if (mine == base) return theirs;
  const JsonDocument their = JsonDocument::parse(withOptionRecords(theirs));
  const JsonDocument was = JsonDocument::parse(withOptionRecords(base));
  const JsonDocument my = JsonDocument::parse(withOptionRecords(mine));
  JsonWriter out;
  mergeObjects(out, their.root().element(), was.root().element(), my.root().element());
  try {
    Configuration merged = Configuration::decode(out.text());
    // An option record `theirs` leaves out stays out while it reads as it did.
    if (!theirs.switcherSettings && merged.switcherSettings == theirs.switcher()) {
      merged.switcherSettings.reset();
    }
    if (!theirs.clipboardSettings && merged.clipboardSettings == theirs.clipboard()) {
      merged.clipboardSettings.reset();
    }
    if (!theirs.mouseSettings && merged.mouseSettings == theirs.mouse()) {
      merged.mouseSettings.reset();
    }
    return merged;
  } catch (const JsonError&) {
    // Each member reads, but not together: what is stored wins, as the program found it.
    return theirs;
  }
}

}  // namespace tarnwick
