#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "models/input/KeyboardKind.h"

namespace tarnwick {

// The application and keyboard kind whose settings a page edits; either part may be absent.
struct KeyboardScope {
  std::optional<std::string> app;  // bundle identifier
  std::optional<KeyboardKind> kind;

  // The scope of the configuration itself: every application on every keyboard.
  bool isAllApps() const { return !app && !kind; }

  // Names the keyboard part, whatever the application.
  std::string_view localLabel() const {
    if (!kind) return "This app";
    return *kind == KeyboardKind::builtIn ? "Built-in keyboard" : "External keyboards";
  }

  friend bool operator==(const KeyboardScope&, const KeyboardScope&) = default;
};

}  // namespace tarnwick
