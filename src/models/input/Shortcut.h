#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "models/configuration/JsonError.h"

namespace tarnwick {

// A set of modifier keys. Four bits have meaning; any other bit of a stored value is kept as it
// is through reading and writing, but nothing produces it and no label names it.
class Modifiers {
 public:
  static const Modifiers control;  // 1
  static const Modifiers option;   // 2, Alt on a PC keyboard
  static const Modifiers shift;    // 4
  static const Modifiers command;  // 8, Win on a PC keyboard

  struct Named {
    std::int64_t bit;
    std::string_view name;  // identity of the entry, not display text
  };
  // The display order of modifiers everywhere: Control, Option, Shift, Command.
  static const std::array<Named, 4> ordered;

  constexpr Modifiers() = default;
  constexpr explicit Modifiers(std::int64_t rawValue) : rawValue_(rawValue) {}
  constexpr Modifiers(std::initializer_list<Modifiers> sets) {
    for (Modifiers set : sets) rawValue_ |= set.rawValue_;
  }

  constexpr std::int64_t rawValue() const { return rawValue_; }
  constexpr bool isEmpty() const { return rawValue_ == 0; }
  constexpr bool contains(Modifiers other) const {
    return (rawValue_ & other.rawValue_) == other.rawValue_;
  }

  constexpr Modifiers operator|(Modifiers other) const {
    return Modifiers(rawValue_ | other.rawValue_);
  }
  constexpr Modifiers operator&(Modifiers other) const {
    return Modifiers(rawValue_ & other.rawValue_);
  }
  constexpr Modifiers& operator|=(Modifiers other) {
    rawValue_ |= other.rawValue_;
    return *this;
  }
  friend constexpr bool operator==(Modifiers, Modifiers) = default;

  // The event flags of the four modifiers in the set; other bits add nothing.
  std::uint64_t cgFlags() const;
  // The modifiers whose general event flags are set; every other flag is ignored.
  static Modifiers fromEventFlags(std::uint64_t flags);

  // JSON form: the raw integer.
  void toJson(JsonWriter& out) const;
  static Modifiers fromJson(const JsonValue& value);

 private:
  std::int64_t rawValue_ = 0;
};

inline constexpr Modifiers Modifiers::control{1};
inline constexpr Modifiers Modifiers::option{2};
inline constexpr Modifiers Modifiers::shift{4};
inline constexpr Modifiers Modifiers::command{8};
inline constexpr std::array<Modifiers::Named, 4> Modifiers::ordered{{
    {1, "Ctrl"},
    {2, "Alt"},
    {4, "Shift"},
    {8, "Cmd"},
}};

// The legend printed on a keyboard's keys, which decides how keys are named.
enum class KeyboardKeycaps : std::uint8_t {
  shared,   // no keyboard kind attributed: names that fit both
  mac,      // an Apple keyboard
  windows,  // a PC keyboard
};

// The name of one modifier bit on these keycaps ("Option" on a Mac keyboard, "Alt" elsewhere;
// "Win" for Command on a PC keyboard). Any value other than Option, Shift or Command names
// Control.
std::string_view label(KeyboardKeycaps keycaps, Modifiers bit);

// One key combination: a virtual key code (a position on an ANSI keyboard, not the character it
// types) and the modifiers held with it.
struct Shortcut {
  std::uint16_t key = 0;
  Modifiers mods;

  // One text per held modifier in display order, then the key's name; each is drawn as a keycap.
  std::vector<std::string> labels(KeyboardKeycaps keycaps) const;

  // JSON form: {"key": <integer 0...65535>, "mods": <integer>}; both members required.
  void toJson(JsonWriter& out) const;
  static Shortcut fromJson(const JsonValue& value);

  friend bool operator==(const Shortcut&, const Shortcut&) = default;
};

// A key the user can choose in the settings, named as on shared keycaps.
struct KeyChoice {
  std::uint16_t code = 0;
  std::string label;

  // The key lists, in display order. `all` is typing, navigation, functionKeys and keypad in
  // that order: 100 keys, no code twice.
  static const std::vector<KeyChoice>& typing();
  static const std::vector<KeyChoice>& navigation();
  static const std::vector<KeyChoice>& functionKeys();
  static const std::vector<KeyChoice>& keypad();
  static const std::vector<KeyChoice>& all();

  // The name of any key code on these keycaps; codes outside the lists read "Key <code>".
  static std::string labelFor(std::uint16_t code, KeyboardKeycaps keycaps);

  friend bool operator==(const KeyChoice&, const KeyChoice&) = default;
};

}  // namespace tarnwick

template <>
struct std::hash<tarnwick::Modifiers> {
  std::size_t operator()(tarnwick::Modifiers mods) const noexcept {
    return std::hash<std::int64_t>{}(mods.rawValue());
  }
};

template <>
struct std::hash<tarnwick::Shortcut> {
  std::size_t operator()(const tarnwick::Shortcut& shortcut) const noexcept {
    return std::hash<std::int64_t>{}(shortcut.mods.rawValue()) * 65599u ^ shortcut.key;
  }
};

template <>
struct std::hash<tarnwick::KeyChoice> {
  std::size_t operator()(const tarnwick::KeyChoice& choice) const noexcept {
    return std::hash<std::string>{}(choice.label) * 31u ^ choice.code;
  }
};
