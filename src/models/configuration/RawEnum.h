#pragma once

// Enumerations stored as text. Each one specialises RawValues with the table of its cases and
// their raw values, in declaration order; the functions here then give the raw value, the case
// of a raw value (exact, case-sensitive match) and the list of all cases.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "models/configuration/JsonError.h"

namespace tarnwick {

template <class E>
struct RawValues;  // static constexpr std::array<std::pair<E, std::string_view>, N> table;

template <class E>
concept RawValueEnum = requires {
  RawValues<E>::table;
};

template <RawValueEnum E>
constexpr std::string_view rawValue(E value) {
  for (const auto& [candidate, raw] : RawValues<E>::table) {
    if (candidate == value) return raw;
  }
  return {};
}

template <RawValueEnum E>
constexpr std::optional<E> fromRawValue(std::string_view raw) {
  for (const auto& [candidate, text] : RawValues<E>::table) {
    if (text == raw) return candidate;
  }
  return std::nullopt;
}

template <RawValueEnum E>
constexpr auto allCases() {
  constexpr std::size_t count = RawValues<E>::table.size();
  std::array<E, count> cases{};
  for (std::size_t i = 0; i < count; ++i) cases[i] = RawValues<E>::table[i].first;
  return cases;
}

// Reads a JSON string holding one of the raw values; any other value fails.
template <RawValueEnum E>
E readRawValue(const JsonValue& value);

// Writes the raw value as a JSON string.
template <RawValueEnum E>
void writeRawValue(JsonWriter& out, E value);

namespace detail {
// The text of a JSON string value; throws JsonError for any other JSON type.
std::string_view readEnumText(const JsonValue& value);
[[noreturn]] void throwUnknownRawValue(std::string_view text);
void writeEnumText(JsonWriter& out, std::string_view text);
}  // namespace detail

template <RawValueEnum E>
E readRawValue(const JsonValue& value) {
  const std::string_view text = detail::readEnumText(value);
  if (const std::optional<E> result = fromRawValue<E>(text)) return *result;
  detail::throwUnknownRawValue(text);
}

template <RawValueEnum E>
void writeRawValue(JsonWriter& out, E value) {
  detail::writeEnumText(out, rawValue(value));
}

}  // namespace tarnwick
