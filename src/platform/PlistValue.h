#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tarnwick {

// A value of the system's property lists, as the window server and its Spaces functions hand
// them out: Booleans, numbers, strings, arrays and dictionaries with string keys. Readers check
// the kind they expect; a value of another kind counts as missing, as the system's own type
// checks make it.
class PlistValue {
 public:
  using Array = std::vector<PlistValue>;
  using Dictionary = std::vector<std::pair<std::string, PlistValue>>;

  PlistValue(bool value) : value_(value) {}
  template <std::integral Integer>
  requires(!std::same_as<Integer, bool>) PlistValue(Integer value)
      : value_(static_cast<std::int64_t>(value)) {}
  PlistValue(double value) : value_(value) {}
  PlistValue(std::string value) : value_(std::move(value)) {}
  PlistValue(const char* value) : value_(std::string(value)) {}
  PlistValue(Array value) : value_(std::move(value)) {}
  PlistValue(Dictionary value) : value_(std::move(value)) {}

  const bool* boolean() const { return std::get_if<bool>(&value_); }
  const std::string* string() const { return std::get_if<std::string>(&value_); }
  const Array* array() const { return std::get_if<Array>(&value_); }
  const Dictionary* dictionary() const { return std::get_if<Dictionary>(&value_); }
  Array* array() { return std::get_if<Array>(&value_); }

  // Any number, as a double.
  std::optional<double> real() const {
    if (const auto* i = std::get_if<std::int64_t>(&value_)) return static_cast<double>(*i);
    if (const auto* d = std::get_if<double>(&value_)) return *d;
    return std::nullopt;
  }

  // A number that the integer type holds exactly; none for a number out of its range or with a
  // fraction.
  template <std::integral Integer>
  std::optional<Integer> integer() const {
    if (const auto* i = std::get_if<std::int64_t>(&value_)) return narrow<Integer>(*i);
    if (const auto* d = std::get_if<double>(&value_)) {
      // Within ±2^63 and without a fraction, a double converts to int64 exactly.
      if (!(*d >= -9223372036854775808.0 && *d < 9223372036854775808.0)) return std::nullopt;
      const auto whole = static_cast<std::int64_t>(*d);
      if (static_cast<double>(whole) != *d) return std::nullopt;
      return narrow<Integer>(whole);
    }
    return std::nullopt;
  }

  // A dictionary's member; none for a missing key or a value that is no dictionary.
  const PlistValue* member(std::string_view key) const {
    if (const auto* entries = dictionary()) {
      for (const auto& [name, value] : *entries) {
        if (name == key) return &value;
      }
    }
    return nullptr;
  }

  friend bool operator==(const PlistValue&, const PlistValue&) = default;

 private:
  template <std::integral Integer>
  static std::optional<Integer> narrow(std::int64_t value) {
    if (!std::in_range<Integer>(value)) return std::nullopt;
    return static_cast<Integer>(value);
  }

  std::variant<bool, std::int64_t, double, std::string, Array, Dictionary> value_;
};

}  // namespace tarnwick
