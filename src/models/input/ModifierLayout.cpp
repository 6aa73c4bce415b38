/*
 * Keeps the key codes and flag bits of the four modifier keys and answers which role each physical
 * key plays. One table serves both lookups, read by role or searched by key code. A layout is
 * edited by swapping two roles, so assign() has to find the other key before it stores anything.
 * The JSON form is a flat list of key and role pairs.
 */
#include "models/input/ModifierLayout.h"

#include "models/configuration/Json.h"

namespace tarnwick {

namespace {

// Indexed by the ModifierKey value, so the rows must stay in that enum's order. The columns are
// left and right key code, left and right device bit, general flag.
constexpr std::array<ModifierKeyInfo, 4> kInfo{{
    {59, 62, 0x1, 0x2000, 0x40000},  // control
    {58, 61, 0x20, 0x40, 0x80000},   // option
    {55, 54, 0x8, 0x10, 0x100000},   // command
    {56, 60, 0x2, 0x4, 0x20000},     // shift
}};

}  // namespace

const ModifierKeyInfo& modifierKeyInfo(ModifierKey role) {
  return kInfo[static_cast<std::size_t>(role)];
}

std::optional<PhysicalModifierKey> physicalModifierKey(std::uint16_t keyCode) {
  for (ModifierKey role : allCases<ModifierKey>()) {
    const ModifierKeyInfo& info = modifierKeyInfo(role);
    if (info.leftKeyCode == keyCode) return PhysicalModifierKey{role, KeySide::left};
    if (info.rightKeyCode == keyCode) return PhysicalModifierKey{role, KeySide::right};
  }
  return std::nullopt;
}

std::string_view inputLabel(ModifierKey key, KeyboardKeycaps keycaps) {
  const bool windows = keycaps == KeyboardKeycaps::windows;
  switch (key) {
    case ModifierKey::control: return "Control";
    case ModifierKey::option: return windows ? "Alt" : "Option";
    case ModifierKey::command: return windows ? "Win" : "Command";
    case ModifierKey::shift: return "Shift";
  }
  return {};
}

ModifierKey assignedRole(const ModifierLayout::Assignments& assignments, ModifierKey key) {
  const auto found = assignments.find(key);
  return found == assignments.end() ? key : found->second;
}

ModifierKey ModifierLayout::role(ModifierKey key) const { return assignedRole(assignments, key); }

void ModifierLayout::assign(ModifierKey key, ModifierKey newRole) {
  const ModifierKey current = role(key);
  if (current == newRole) return;
  std::optional<ModifierKey> other;
  for (ModifierKey candidate : allCases<ModifierKey>()) {
    if (role(candidate) == newRole) {
      other = candidate;
      break;
    }
  }
  // A stored layout that is not a permutation has no key to swap with.
  if (!other) return;
  // A key given its own role loses its entry, so undoing a swap restores the map. From an empty
  // map, Control to Command stores two entries; assigning Control back to Control erases both.
  const auto store = [this](ModifierKey k, ModifierKey r) {
    if (k == r) {
      assignments.erase(k);
    } else {
      assignments[k] = r;
    }
  };
  store(key, newRole);
  store(*other, current);
}

void ModifierLayout::toJson(JsonWriter& out) const {
  out.beginObject();
  out.key("assignments").beginArray();
  for (const auto& [key, role] : assignments) {
    writeRawValue(out, key);
    writeRawValue(out, role);
  }
  out.endArray();
  out.endObject();
}

ModifierLayout ModifierLayout::fromJson(const JsonValue& value) {
  const JsonObject object(value);
  const std::vector<ModifierKey> flat = object.required("assignments", [](const JsonValue& array) {
    return readArray(array, readRawValue<ModifierKey>);
  });
  if (flat.size() % 2 != 0) {
    JsonError error("a key without its role");
    error.prependMember("assignments");
    throw error;
  }
  ModifierLayout layout;
  // A repeated key keeps its last role. The pairs need not form a permutation: a lone Control,
  // Command pair leaves both keys playing Command and none playing Control.
  for (std::size_t i = 0; i < flat.size(); i += 2) layout.assignments[flat[i]] = flat[i + 1];
  return layout;
}

}  // namespace tarnwick
