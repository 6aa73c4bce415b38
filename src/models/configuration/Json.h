#pragma once

// Strict reading and deterministic writing of the JSON forms of the settings records.
//
// Reading never converts: every value is checked for its exact JSON type (a Boolean is not a
// number, 3.7 and 3.0 are not integers, "8" is not a number) and integers for the range of the
// field they fill. Any problem throws JsonError naming the path of the offending value, so a
// record reads completely or not at all.
//
// Writing emits compact text with members in the order the writer calls them, so the same value
// always gives the same bytes.
//
// Parsing uses simdjson's document parser: it validates the whole text (UTF-8 included) at a
// speed that keeps a large configuration well inside a frame, and bounds nesting depth.

#include <array>
#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <simdjson.h>

#include "models/configuration/JsonError.h"

namespace tarnwick {

// One value inside a parsed JsonDocument; valid while the document lives.
class JsonValue {
 public:
  explicit JsonValue(simdjson::dom::element element) : element_(element) {}

  bool isNull() const { return element_.is_null(); }
  const simdjson::dom::element& element() const { return element_; }

 private:
  simdjson::dom::element element_;
};

// A parsed text. Owns the parser buffers its values point into.
class JsonDocument {
 public:
  // Throws JsonError for anything but exactly one valid JSON value (trailing bytes, invalid
  // UTF-8, integers beyond 64 bits, numbers beyond double range, nesting beyond 1024 levels).
  static JsonDocument parse(std::string_view text);

  JsonValue root() const { return JsonValue(root_); }

 private:
  JsonDocument() = default;

  std::unique_ptr<simdjson::dom::parser> parser_;
  simdjson::dom::element root_;
};

// The name of a value's JSON type, for error texts ("a string", "null").
std::string_view jsonTypeName(const JsonValue& value);

// --- Scalars -----------------------------------------------------------------------------------

bool readBool(const JsonValue& value);
std::string readString(const JsonValue& value);
// Any JSON number, integral or not (never a Boolean).
double readDouble(const JsonValue& value);

namespace detail {
[[noreturn]] void throwTypeMismatch(const JsonValue& value, std::string_view expected);
[[noreturn]] void throwIntegerRange(std::string_view value, std::string_view min,
                                    std::string_view max);
// The integer held by `value`; throws unless it is a JSON integer.
struct JsonInteger {
  bool isNegative;
  std::uint64_t magnitude;  // |value|; up to 2^63 when negative
};
JsonInteger readJsonInteger(const JsonValue& value);
}  // namespace detail

// A JSON integer that fits T exactly.
template <std::integral T>
requires(!std::same_as<T, bool>) T readInteger(const JsonValue& value) {
  const detail::JsonInteger v = detail::readJsonInteger(value);
  using Limits = std::numeric_limits<T>;
  bool fits;
  if (v.isNegative) {
    if constexpr (std::is_unsigned_v<T>) {
      fits = false;
    } else {
      // -(min + 1) + 1 is |min| without overflowing T.
      fits = v.magnitude <= static_cast<std::uint64_t>(-(Limits::min() + 1)) + 1;
    }
  } else {
    fits = v.magnitude <= static_cast<std::uint64_t>(Limits::max());
  }
  if (!fits) {
    const std::string text = (v.isNegative ? "-" : "") + std::to_string(v.magnitude);
    detail::throwIntegerRange(text, std::to_string(Limits::min()), std::to_string(Limits::max()));
  }
  if (!v.isNegative) return static_cast<T>(v.magnitude);
  // Negate in unsigned arithmetic, then convert: defined for every value down to min.
  return static_cast<T>(static_cast<std::int64_t>(0 - v.magnitude));
}

// --- Arrays ------------------------------------------------------------------------------------

// Reads every element with `read`; an element's error carries its index.
template <class Read>
auto readArray(const JsonValue& value, Read read) {
  using T = std::decay_t<decltype(read(value))>;
  simdjson::dom::array array;
  if (value.element().get_array().get(array)) detail::throwTypeMismatch(value, "an array");
  std::vector<T> result;
  result.reserve(array.size());
  std::size_t index = 0;
  for (simdjson::dom::element element : array) {
    try {
      result.push_back(read(JsonValue(element)));
    } catch (JsonError& error) {
      error.prependIndex(index);
      throw;
    }
    ++index;
  }
  return result;
}

// --- Objects -----------------------------------------------------------------------------------

// The members of an object. Member order carries no meaning; when a name occurs twice, the last
// occurrence counts.
class JsonObject {
 public:
  // Throws unless `value` is a JSON object.
  explicit JsonObject(const JsonValue& value);

  // The member, or nothing when it is missing or holds JSON null.
  std::optional<JsonValue> find(std::string_view name) const;

  // A member that must be present and not null, read with `read`.
  template <class Read>
  auto required(std::string_view name, Read read) const {
    const std::optional<JsonValue> member = find(name);
    if (!member) throwMissing(name);
    return readMember(name, *member, read);
  }

  // A member that may be missing or null; both read as absent.
  template <class Read>
  auto optional(std::string_view name, Read read) const
      -> std::optional<std::decay_t<decltype(read(std::declval<const JsonValue&>()))>> {
    const std::optional<JsonValue> member = find(name);
    if (!member) return std::nullopt;
    return readMember(name, *member, read);
  }

  // Every member read with `read`, keyed by name.
  template <class Read>
  auto readAll(Read read) const {
    using T = std::decay_t<decltype(read(std::declval<const JsonValue&>()))>;
    std::map<std::string, T, std::less<>> result;
    for (std::size_t i = 0; i < count_; ++i) {
      const Member& member = at(i);
      result.insert_or_assign(std::string(member.key),
                              readMember(member.key, JsonValue(member.value), read));
    }
    return result;
  }

 private:
  template <class Read>
  static auto readMember(std::string_view name, const JsonValue& member, Read& read) {
    try {
      return read(member);
    } catch (JsonError& error) {
      error.prependMember(name);
      throw;
    }
  }
  [[noreturn]] static void throwMissing(std::string_view name);

  // The members, indexed once: records look up most of their members, so each lookup compares
  // names without walking the parsed document again. Small objects need no allocation.
  struct Member {
    std::string_view key;
    simdjson::dom::element value;
  };
  static constexpr std::size_t kInlineMembers = 12;
  const Member& at(std::size_t i) const {
    return i < kInlineMembers ? inline_[i] : overflow_[i - kInlineMembers];
  }

  std::array<Member, kInlineMembers> inline_;
  std::vector<Member> overflow_;
  std::size_t count_ = 0;
};

// An object read into a map from member name to value.
template <class Read>
auto readStringMap(const JsonValue& value, Read read) {
  return JsonObject(value).readAll(read);
}

// --- Writing -----------------------------------------------------------------------------------

// Builds compact JSON text. The caller pairs begin and end calls and gives every member of an
// object a key; values are written in call order.
class JsonWriter {
 public:
  JsonWriter& beginObject();
  JsonWriter& endObject();
  JsonWriter& beginArray();
  JsonWriter& endArray();
  // The next value is the member of this name.
  JsonWriter& key(std::string_view name);

  JsonWriter& null();
  JsonWriter& boolean(bool value);
  JsonWriter& integer(std::int64_t value);
  JsonWriter& unsignedInteger(std::uint64_t value);
  // Shortest text that reads back as the same double, sign of zero included ("-0.0"). JSON has
  // no NaN or infinity: they are written as null, which no record reads as a number, so callers
  // keep numbers finite.
  JsonWriter& number(double value);
  // Invalid UTF-8 is written with replacement characters (one per maximal subpart) rather than
  // as broken JSON.
  JsonWriter& string(std::string_view value);

  const std::string& text() const { return text_; }
  std::string take() { return std::move(text_); }

 private:
  void beforeValue();
  void open(char bracket);
  void close(char bracket);

  std::string text_;
  std::vector<std::uint8_t> hasElements_;  // per open container: a comma precedes the next item
  bool afterKey_ = false;
};

// Writes a vector as an array, elements with `write(out, element)`.
template <class T, class Write>
void writeArray(JsonWriter& out, const std::vector<T>& values, Write write) {
  out.beginArray();
  for (const T& value : values) write(out, value);
  out.endArray();
}

// Writes a map as an object, members in key order, values with `write(out, value)`.
template <class Map, class Write>
void writeStringMap(JsonWriter& out, const Map& map, Write write) {
  out.beginObject();
  for (const auto& [key, value] : map) {
    out.key(key);
    write(out, value);
  }
  out.endObject();
}

// --- Whole documents ---------------------------------------------------------------------------

// Reads a whole text as a T (T::fromJson(const JsonValue&)); throws JsonError.
template <class T>
T decodeJson(std::string_view text) {
  const JsonDocument document = JsonDocument::parse(text);
  return T::fromJson(document.root());
}

// The text of a T (value.toJson(JsonWriter&)).
template <class T>
std::string encodeJson(const T& value) {
  JsonWriter out;
  value.toJson(out);
  return out.take();
}

}  // namespace tarnwick
