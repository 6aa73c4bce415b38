#pragma once

// Strict reading and deterministic writing of the JSON forms of the settings records.
//
// Reading never relies on nlohmann's lenient conversions: every value is checked for its exact
// JSON type (a Boolean is not a number, 3.7 is not an integer) and integers for the range of the
// field they fill. Any problem throws JsonError naming the path of the offending value, so a
// record either reads completely or not at all.
//
// Objects keep their members in insertion order, so a writer that always inserts in the same
// order always produces the same bytes.

#include <concepts>
#include <cstdint>
#include <exception>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace tarnwick {

using Json = nlohmann::ordered_json;

// A value that does not have the form its record requires. `path` locates it from the root of
// the document being read ("rules[2].input.key"); it is empty for the root itself.
class JsonError : public std::exception {
 public:
  explicit JsonError(std::string reason);

  const std::string& path() const { return path_; }
  const std::string& reason() const { return reason_; }
  const char* what() const noexcept override { return text_.c_str(); }

  // Used while the error travels outwards through enclosing values.
  void prependMember(std::string_view name);
  void prependIndex(std::size_t index);

 private:
  void prependSegment(const std::string& segment);

  std::string path_;
  std::string reason_;
  std::string text_;
};

// Parses a whole document. Syntax errors, trailing bytes and numbers out of double range all
// throw JsonError.
Json parseJson(std::string_view text);

// The compact text of a value. Deterministic; never throws (invalid UTF-8 in a string, which no
// parsed document can hold, is replaced rather than failing a save).
std::string dumpJson(const Json& value);

// The name of a value's JSON type, for error texts.
std::string_view jsonTypeName(const Json& value);

// --- Scalars -----------------------------------------------------------------------------------

bool readBool(const Json& value);
std::string readString(const Json& value);
// Any JSON number, integral or not (never a Boolean).
double readDouble(const Json& value);

namespace detail {
[[noreturn]] void throwIntegerRange(const Json& value, long double min, long double max);
[[noreturn]] void throwTypeMismatch(const Json& value, std::string_view expected);
}  // namespace detail

// A JSON integer that fits T exactly. Floating-point numbers fail even when integral.
template <std::integral T>
  requires(!std::same_as<T, bool>)
T readInteger(const Json& value) {
  constexpr auto min = std::numeric_limits<T>::min();
  constexpr auto max = std::numeric_limits<T>::max();
  if (value.is_number_unsigned()) {
    const auto v = value.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(max)) detail::throwIntegerRange(value, min, max);
    return static_cast<T>(v);
  }
  if (value.is_number_integer()) {
    const auto v = value.get<std::int64_t>();
    if constexpr (std::is_unsigned_v<T>) {
      if (v < 0 || static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(max)) {
        detail::throwIntegerRange(value, min, max);
      }
    } else {
      if (v < static_cast<std::int64_t>(min) || v > static_cast<std::int64_t>(max)) {
        detail::throwIntegerRange(value, min, max);
      }
    }
    return static_cast<T>(v);
  }
  detail::throwTypeMismatch(value, "an integer");
}

// --- Containers --------------------------------------------------------------------------------

const Json::array_t& requireArray(const Json& value);

// Reads every element with `read`; an element's error carries its index.
template <class Read>
auto readArray(const Json& value, Read read) {
  using T = std::decay_t<decltype(read(value))>;
  const Json::array_t& array = requireArray(value);
  std::vector<T> result;
  result.reserve(array.size());
  for (std::size_t i = 0; i < array.size(); ++i) {
    try {
      result.push_back(read(array[i]));
    } catch (JsonError& error) {
      error.prependIndex(i);
      throw;
    }
  }
  return result;
}

// The members of an object, in document order. Keys are taken as they stand.
class JsonObject {
 public:
  // Throws unless `value` is a JSON object. Refers to `value`, which must outlive this view.
  explicit JsonObject(const Json& value);
  explicit JsonObject(Json&&) = delete;

  // The member, or null when it is missing or holds JSON null.
  const Json* find(std::string_view name) const;

  // A member that must be present and not null, read with `read`.
  template <class Read>
  auto required(std::string_view name, Read read) const {
    const Json* member = find(name);
    if (!member) throwMissing(name);
    return readMember(name, *member, read);
  }

  // A member that may be missing or null (both read as absent).
  template <class Read>
  auto optional(std::string_view name, Read read) const
      -> std::optional<std::decay_t<decltype(read(std::declval<const Json&>()))>> {
    const Json* member = find(name);
    if (!member) return std::nullopt;
    return readMember(name, *member, read);
  }

  // Every member of the object, read with `read`, keyed by member name.
  template <class Read>
  auto readAll(Read read) const {
    using T = std::decay_t<decltype(read(std::declval<const Json&>()))>;
    std::map<std::string, T> result;
    for (const auto& [name, member] : members()) {
      result.insert_or_assign(name, readMember(name, member, read));
    }
    return result;
  }

 private:
  template <class Read>
  static auto readMember(std::string_view name, const Json& member, Read& read) {
    try {
      return read(member);
    } catch (JsonError& error) {
      error.prependMember(name);
      throw;
    }
  }
  [[noreturn]] static void throwMissing(std::string_view name);
  const Json::object_t& members() const { return object_->get_ref<const Json::object_t&>(); }

  const Json* object_;
};

// Reads a JSON object into a map from member name to value.
template <class Read>
auto readStringMap(const Json& value, Read read) {
  return JsonObject(value).readAll(read);
}

// Writes a map as a JSON object, members in key order.
template <class T, class Write>
Json writeStringMap(const std::map<std::string, T>& map, Write write) {
  Json object = Json::object();
  for (const auto& [key, value] : map) object[key] = write(value);
  return object;
}

}  // namespace tarnwick
