/*
 * Turns text into JSON values and back, and checks a value's type before it is read. Failures
 * leave as JsonError, which starts with a reason alone; the container readers catch it on its way
 * out and put their member name or index in front, so the path grows from the innermost value to
 * the root. JsonObject is only a view, holding a pointer to the value it was given.
 */
#include "models/Json.h"

#include <cmath>
#include <sstream>

namespace tarnwick {

// The text is copied from the member, not the moved-from parameter, which relies on the reason
// being declared before the text.
JsonError::JsonError(std::string reason) : reason_(std::move(reason)), text_(reason_) {}

void JsonError::prependMember(std::string_view name) {
  prependSegment(std::string(name));
}

void JsonError::prependIndex(std::size_t index) {
  prependSegment("[" + std::to_string(index) + "]");
}

void JsonError::prependSegment(const std::string& segment) {
  // An index attaches without a dot. For an error at "key", prepending "input", 2 and "rules"
  // gives "input.key", "[2].input.key" and "rules[2].input.key".
  if (path_.empty() || path_.front() == '[') {
    path_ = segment + path_;
  } else {
    path_ = segment + "." + path_;
  }
  // Rebuilt from the bare reason, so earlier prefixes don't pile up.
  text_ = path_ + ": " + reason_;
}

Json parseJson(std::string_view text) {
  try {
    return Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/true,
                       /*ignore_comments=*/false);
  } catch (const Json::exception& error) {
    // The library's exception is converted so that callers need to catch only JsonError.
    throw JsonError(std::string("not valid JSON (") + error.what() + ")");
  }
}

std::string dumpJson(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string_view jsonTypeName(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a Boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "an integer";
    case Json::value_t::number_float: return "a number";
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "an array";
    case Json::value_t::object: return "an object";
    case Json::value_t::binary: return "binary data";
    case Json::value_t::discarded: return "a discarded value";
  }
  return "an unknown value";
}

namespace detail {

void throwTypeMismatch(const Json& value, std::string_view expected) {
  throw JsonError("expected " + std::string(expected) + ", found " +
                  std::string(jsonTypeName(value)));
}

void throwIntegerRange(const Json& value, long double min, long double max) {
  std::ostringstream text;
  // Fixed notation with no decimals prints the limits as whole numbers: 300 read into an unsigned
  // byte gives "integer 300 is outside 0...255".
  text << "integer " << dumpJson(value) << " is outside " << std::fixed;
  text.precision(0);
  text << min << "..." << max;
  throw JsonError(text.str());
}

}  // namespace detail

bool readBool(const Json& value) {
  if (!value.is_boolean()) detail::throwTypeMismatch(value, "a Boolean");
  return value.get<bool>();
}

std::string readString(const Json& value) {
  if (!value.is_string()) detail::throwTypeMismatch(value, "a string");
  return value.get_ref<const std::string&>();
}

double readDouble(const Json& value) {
  if (!value.is_number()) detail::throwTypeMismatch(value, "a number");
  // Integers beyond 2^53 may round here: 9007199254740993 becomes 9007199254740992.
  return value.get<double>();
}

const Json::array_t& requireArray(const Json& value) {
  if (!value.is_array()) detail::throwTypeMismatch(value, "an array");
  return value.get_ref<const Json::array_t&>();
}

JsonObject::JsonObject(const Json& value) : object_(&value) {
  if (!value.is_object()) detail::throwTypeMismatch(value, "an object");
}

const Json* JsonObject::find(std::string_view name) const {
  for (const auto& [key, member] : members()) {
    // The search ends at the first matching key even when it holds null, so required() reports
    // null as missing and optional() as absent.
    if (key == name) return member.is_null() ? nullptr : &member;
  }
  return nullptr;
}

void JsonObject::throwMissing(std::string_view name) {
  JsonError error("required member is missing or null");
  error.prependMember(name);
  throw error;
}

}  // namespace tarnwick
