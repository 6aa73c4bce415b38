#pragma once

#include <cstdint>

#include "models/input/KeyboardKind.h"

namespace tarnwick {

// Which keyboard the settings pages edit. Held by the application model; never stored.
class KeyboardEditorTarget {
 public:
  enum class Kind : std::uint8_t {
    automatic,  // follow the keyboard used last
    all,        // all keyboards
    keyboard,   // one kind of keyboard
  };

  static KeyboardEditorTarget automatic() { return KeyboardEditorTarget(Kind::automatic); }
  static KeyboardEditorTarget all() { return KeyboardEditorTarget(Kind::all); }
  static KeyboardEditorTarget keyboard(KeyboardKind kind) {
    return KeyboardEditorTarget(Kind::keyboard, kind);
  }

  Kind kind() const { return kind_; }
  // The keyboard kind of a `keyboard` target; built-in for the others, where it has no meaning.
  KeyboardKind keyboardKind() const { return keyboardKind_; }

  friend bool operator==(KeyboardEditorTarget, KeyboardEditorTarget) = default;

 private:
  explicit KeyboardEditorTarget(Kind kind, KeyboardKind keyboardKind = KeyboardKind::builtIn)
      : kind_(kind), keyboardKind_(keyboardKind) {}

  Kind kind_;
  KeyboardKind keyboardKind_;
};

}  // namespace tarnwick
