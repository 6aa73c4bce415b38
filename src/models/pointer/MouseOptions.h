#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "models/configuration/JsonError.h"
#include "models/configuration/RawEnum.h"
#include "models/input/Shortcut.h"

namespace tarnwick {

// The scrolling direction of one wheel axis. Raw values are also the texts the mouse page shows.
enum class WheelDirection : std::uint8_t {
  system,   // as the system scrolls it
  classic,  // classic direction, whatever the natural-scrolling setting
  natural,  // natural direction, whatever the system setting
};

template <>
struct RawValues<WheelDirection> {
  static constexpr std::array<std::pair<WheelDirection, std::string_view>, 3> table{{
      {WheelDirection::system, "System"},
      {WheelDirection::classic, "Windows"},
      {WheelDirection::natural, "Natural"},
  }};
};

// The pointer curve.
enum class PointerMode : std::uint8_t { system, linear, accelerated };

template <>
struct RawValues<PointerMode> {
  static constexpr std::array<std::pair<PointerMode, std::string_view>, 3> table{{
      {PointerMode::system, "System"},
      {PointerMode::linear, "Linear"},
      {PointerMode::accelerated, "Accelerated"},
  }};
};

// What an extra mouse button does.
enum class MouseButtonAction : std::uint8_t {
  system,  // the button's own click passes
  back,
  forward,
  newTab,
  closeTab,
  custom,  // sends the binding's custom shortcut
  ignore,  // swallows the button
};

template <>
struct RawValues<MouseButtonAction> {
  static constexpr std::array<std::pair<MouseButtonAction, std::string_view>, 7> table{{
      {MouseButtonAction::system, "System default"},
      {MouseButtonAction::back, "Back"},
      {MouseButtonAction::forward, "Forward"},
      {MouseButtonAction::newTab, "New tab"},
      {MouseButtonAction::closeTab, "Close tab"},
      {MouseButtonAction::custom, "Custom shortcut"},
      {MouseButtonAction::ignore, "Do nothing"},
  }};
};

// One extra button. `custom` is kept and compared for every action but sent only for `custom`.
struct MouseButtonBinding {
  MouseButtonAction action = MouseButtonAction::system;
  Shortcut custom{8, Modifiers::command};

  // JSON form: {"action": raw value, "custom": shortcut}; both required.
  void toJson(JsonWriter& out) const;
  static MouseButtonBinding fromJson(const JsonValue& value);

  friend bool operator==(const MouseButtonBinding&, const MouseButtonBinding&) = default;
};

// The mouse settings. A default-constructed record holds the defaults; a stored record is used
// whole, never merged with them. Values are kept as read: the engine and the pointer tuner limit
// `lines` and `trackingSpeed` where they use them.
struct MouseOptions {
  bool enabled = false;
  WheelDirection vertical = WheelDirection::classic;
  WheelDirection horizontal = WheelDirection::system;
  bool fixedSteps = true;
  std::int64_t lines = 3;
  bool controlZoom = false;
  PointerMode pointerMode = PointerMode::system;
  double trackingSpeed = 1.0;
  MouseButtonBinding middle{MouseButtonAction::system};  // button number 2
  MouseButtonBinding fourth{MouseButtonAction::back};    // button number 3
  MouseButtonBinding fifth{MouseButtonAction::forward};  // button number 4

  // JSON form: an object with all eleven members, each required.
  void toJson(JsonWriter& out) const;
  static MouseOptions fromJson(const JsonValue& value);

  friend bool operator==(const MouseOptions&, const MouseOptions&) = default;
};

}  // namespace tarnwick
