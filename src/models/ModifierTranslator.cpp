/*
 * Rewrites modifier key events and modifier flags to the roles a layout assigns. A flags-changed
 * event first updates the table of held keys, which records the role each keyboard's key took when
 * pressed; the flags are then translated from that table, falling back to the layout for keys it
 * doesn't list. Tracking must come first, so that a press is already in the table when its own
 * flags are translated.
 */
#include "models/ModifierTranslator.h"

namespace tarnwick {

namespace {

constexpr KeySide kSides[] = {KeySide::left, KeySide::right};

std::uint64_t roleFlags(ModifierKey role, KeySide side) {
  const ModifierKeyInfo& info = modifierKeyInfo(role);
  return info.deviceBit(side) | info.generalFlag;
}

}  // namespace

void ModifierTranslator::translate(Event& event, std::uint32_t type, std::uint64_t sender,
                                   const ModifierLayout::Assignments& layout) {
  const std::uint64_t flags = event.flags();
  std::uint64_t extra = 0;
  if (type == EventType::flagsChanged) {
    const std::int64_t code = event.integerField(EventField::keyboardKeycode);
    // The range check keeps the narrowing cast from turning an out-of-range code into some other
    // key's.
    if (code >= 0 && code <= 0xFFFF) {
      extra = trackModifierKey(event, static_cast<std::uint16_t>(code), flags, sender, layout);
    }
  }
  // With no layout and nothing held the flags would map to themselves, so they stay untouched. An
  // emptied layout alone isn't enough to stop: keys pressed under the previous one still need
  // their old roles.
  if (layout.empty() && held_.empty()) return;
  event.setFlags(translatedFlags(flags, layout) | extra);
}

std::uint64_t ModifierTranslator::trackModifierKey(Event& event, std::uint16_t code,
                                                   std::uint64_t flags, std::uint64_t sender,
                                                   const ModifierLayout::Assignments& layout) {
  const std::optional<PhysicalModifierKey> physical = physicalModifierKey(code);
  if (!physical) return 0;  // caps lock, the function key and other keys
  const ModifierKeyInfo& own = modifierKeyInfo(physical->role);
  const KeySide side = physical->side;

  std::map<std::uint64_t, ModifierKey> holders;
  if (const auto found = held_.find(code); found != held_.end()) holders = found->second;

  const auto mine = holders.find(sender);
  const bool heldHere = mine != holders.end();
  // A key already held keeps the role it took.
  const ModifierKey role = heldHere ? mine->second : assignedRole(layout, physical->role);

  // The device bits tell left from right, so they decide when either is set: a left key's event
  // carrying only the right bit counts as up. Without them the general flag must do.
  const bool down = (flags & (own.leftDeviceBit | own.rightDeviceBit))
                        ? (flags & own.deviceBit(side)) != 0
                        : (flags & own.generalFlag) != 0;
  // A second event for a key this keyboard holds while another keyboard holds it too is this
  // keyboard letting go: the system keeps reporting the key down for the other one.
  const bool release = (holders.size() >= 2 && heldHere) || !down;

  std::uint64_t extra = 0;
  if (release) {
    holders.erase(sender);
    // The incoming flags may no longer show this key, so the roles other keyboards still hold it
    // in are returned for the caller to add to the translated flags.
    for (const auto& [other, otherRole] : holders) extra |= roleFlags(otherRole, side);
  } else {
    holders[sender] = role;
  }
  // A key without holders leaves the table, so finding a key there means that at least one
  // keyboard holds it, and an empty table means nothing is held.
  if (holders.empty()) {
    held_.erase(code);
  } else {
    held_[code] = std::move(holders);
  }

  event.setIntegerField(EventField::keyboardKeycode, modifierKeyInfo(role).keyCode(side));
  return extra;
}

std::uint64_t ModifierTranslator::translatedFlags(std::uint64_t flags,
                                                  const ModifierLayout::Assignments& layout) const {
  std::uint64_t out = flags & ~kModifierFlagMask;
  const auto holdersOf = [this](std::uint16_t code) -> const std::map<std::uint64_t, ModifierKey>* {
    const auto found = held_.find(code);
    return found == held_.end() ? nullptr : &found->second;
  };
  for (ModifierKey role : allCases<ModifierKey>()) {
    const ModifierKeyInfo& info = modifierKeyInfo(role);
    // The general flag is the gate: a device bit that arrives without it adds nothing to the
    // result.
    if (!(flags & info.generalFlag)) continue;
    bool anyDeviceBit = false;
    for (KeySide side : kSides) {
      if (!(flags & info.deviceBit(side))) continue;
      anyDeviceBit = true;
      // Recorded roles win over the layout. If a key was pressed while role A played B and the
      // layout is then cleared, its flag still comes out as B until release. Keyboards holding it
      // in different roles contribute all of them.
      if (const auto* holders = holdersOf(info.keyCode(side))) {
        for (const auto& [sender, heldRole] : *holders) out |= roleFlags(heldRole, side);
      } else {
        out |= roleFlags(assignedRole(layout, role), side);
      }
    }
    if (anyDeviceBit) continue;
    // Only the general flag, as on many synthesized events.
    bool anyHolder = false;
    for (KeySide side : kSides) {
      if (const auto* holders = holdersOf(info.keyCode(side))) {
        for (const auto& [sender, heldRole] : *holders) {
          out |= modifierKeyInfo(heldRole).generalFlag;
          anyHolder = true;
        }
      }
    }
    // The event named no side, so the result gets general flags only, with no device bits made up.
    if (!anyHolder) out |= modifierKeyInfo(assignedRole(layout, role)).generalFlag;
  }
  return out;
}

void ModifierTranslator::remove(std::uint64_t sender) {
  for (auto it = held_.begin(); it != held_.end();) {
    it->second.erase(sender);
    // Erasing yields the next iterator, as the old one is no longer valid.
    it = it->second.empty() ? held_.erase(it) : std::next(it);
  }
}

}  // namespace tarnwick
