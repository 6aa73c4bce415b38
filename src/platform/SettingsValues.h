#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/UserDefaults.h"

namespace tarnwick {

// How one user-defaults value is written after its key's '=' in a settings file: its kind and
// its text as two items, "bool, 1", "int, -3", "double, 0.5", "string, \"a, b\"",
// "data, \"e30=\"" (Base64). Items are escaped and quoted as Qt's settings class does, so files
// written by earlier versions of the program read the same.

// One item of a stored text, unescaped.
struct StoredItem {
  std::string text;
  // Written as one of Qt's typed forms ("@ByteArray(…)", "@Variant(…)"), which the program never
  // writes; "@@" stands for a text that begins with "@".
  bool typed = false;

  friend bool operator==(const StoredItem&, const StoredItem&) = default;
};

// The items of a stored text; none when it is not well formed (a quote left open, text after a
// closing quote, an escape that is not known, a character code that is not Unicode).
std::optional<std::vector<StoredItem>> storedItems(std::string_view text);

// The stored text of a value. A string that is not UTF-8 has each broken sequence replaced
// with U+FFFD, so that the file stays readable.
std::string storedText(const DefaultsValue& value);

// The value of a stored text; none unless it is a kind and a text of that kind, strictly: "1" or
// "0" for bool, a whole decimal integer for int, a whole number for double, canonical Base64
// for data.
std::optional<DefaultsValue> valueFromStoredText(std::string_view text);

// A key as it stands in a file: letters, digits, '_', '-' and '.' as they are, '/' as '\', every
// other byte as %XX.
std::string escapedKey(std::string_view key);

}  // namespace tarnwick
