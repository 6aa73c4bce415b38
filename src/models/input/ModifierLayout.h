#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <utility>

#include "models/configuration/JsonError.h"
#include "models/configuration/RawEnum.h"
#include "models/input/Shortcut.h"

namespace tarnwick {

// The four modifier roles, in this order.
enum class ModifierKey : std::uint8_t { control, option, command, shift };

template <>
struct RawValues<ModifierKey> {
  static constexpr std::array<std::pair<ModifierKey, std::string_view>, 4> table{{
      {ModifierKey::control, "Control"},
      {ModifierKey::option, "Option"},
      {ModifierKey::command, "Command"},
      {ModifierKey::shift, "Shift"},
  }};
};

enum class KeySide : std::uint8_t { left, right };

// A role's physical keys and event flag bits. The device bits are the side-specific modifier
// bits of the event flags; the general flag is the side-less one.
struct ModifierKeyInfo {
  std::uint16_t leftKeyCode;
  std::uint16_t rightKeyCode;
  std::uint64_t leftDeviceBit;
  std::uint64_t rightDeviceBit;
  std::uint64_t generalFlag;

  std::uint16_t keyCode(KeySide side) const {
    return side == KeySide::left ? leftKeyCode : rightKeyCode;
  }
  std::uint64_t deviceBit(KeySide side) const {
    return side == KeySide::left ? leftDeviceBit : rightDeviceBit;
  }
};

const ModifierKeyInfo& modifierKeyInfo(ModifierKey role);

// Every modifier bit of the event flags: device bits and general flags of the four roles.
inline constexpr std::uint64_t kModifierFlagMask = 0x1E207F;

// The physical key's role and side, for the eight modifier key codes.
struct PhysicalModifierKey {
  ModifierKey role;
  KeySide side;
};
std::optional<PhysicalModifierKey> physicalModifierKey(std::uint16_t keyCode);

// The name of the physical key on these keycaps ("Win" for Command on a PC keyboard).
std::string_view inputLabel(ModifierKey key, KeyboardKeycaps keycaps);

// Which role each physical modifier key plays. A key without an entry plays its own role; edited
// through assign(), the roles always form a permutation.
class ModifierLayout {
 public:
  using Assignments = std::map<ModifierKey, ModifierKey>;

  Assignments assignments;

  // The role `key` plays.
  ModifierKey role(ModifierKey key) const;

  // Makes `key` play `role` by swapping roles with the key that played it.
  void assign(ModifierKey key, ModifierKey role);

  // JSON form: {"assignments": [key, role, key, role, ...]} with raw values; pairs in any order.
  void toJson(JsonWriter& out) const;
  static ModifierLayout fromJson(const JsonValue& value);

  friend bool operator==(const ModifierLayout&, const ModifierLayout&) = default;
};

// The role of `key` under `assignments` (its own when it has no entry).
ModifierKey assignedRole(const ModifierLayout::Assignments& assignments, ModifierKey key);

}  // namespace tarnwick
