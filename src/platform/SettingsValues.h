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
  // Written as one of Qt's typed forms ("@ByteArray(…)", "@Variant(…)"); of those the program
  // writes and reads only "@String(…)", Qt's form of a string that holds a zero character. "@@"
  // stands for a text that begins with "@".
  bool typed = false;

  friend bool operator==(const StoredItem&, const StoredItem&) = default;
};

// The items of a stored text; none when it is not well formed (a quote left open, text after a
// closing quote, an escape that is not known, a character code that is not Unicode).
std::optional<std::vector<StoredItem>> storedItems(std::string_view text);

// The stored text of a value. A string that is not UTF-8 has each ill-formed stretch replaced
// with U+FFFD (replaceInvalidUtf8), so that the file stays readable.
std::string storedText(const DefaultsValue& value);

// The value of a stored text; none unless it is a kind and a text of that kind, strictly: "1" or
// "0" for bool, a whole decimal integer for int, a whole number for double, canonical Base64
// for data.
std::optional<DefaultsValue> valueFromStoredText(std::string_view text);

// A key as Qt's settings class writes it in a file: letters, digits, '_', '-' and '.' as they
// are, '/' as '\\', and every other UTF-16 code unit as %XX (up to U+00FF) or %UXXXX.
//
// Where the form differs from Qt's: a key with '/' stays in the General section ("a\\b=" there),
// where Qt would write it as "b=" in a section "[a]"; Qt reads both as the key "a/b".
std::string escapedKey(std::string_view key);

// A key as it was written in a file, in the form escapedKey gives it: "%e9", "%E9", "%U00E9"
// and "é" are one key, as they are to Qt.
std::string canonicalKey(std::string_view written);

}  // namespace tarnwick
