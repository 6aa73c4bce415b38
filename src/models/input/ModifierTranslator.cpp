#include "models/input/ModifierTranslator.h"

#include <algorithm>

namespace tarnwick {

namespace {

constexpr KeySide kSides[] = {KeySide::left, KeySide::right};
// Eight modifier keys on a few keyboards at once; more only grows the list.
constexpr std::size_t kReservedHolders = 32;

std::uint64_t roleFlags(ModifierKey role, KeySide side) {
  const ModifierKeyInfo& info = modifierKeyInfo(role);
  return info.deviceBit(side) | info.generalFlag;
}

}  // namespace

ModifierTranslator::ModifierTranslator() { held_.reserve(kReservedHolders); }

void ModifierTranslator::translate(Event& event, std::uint32_t type, std::uint64_t sender,
                                   const ModifierLayout::Assignments& layout) {
  const std::uint64_t flags = event.flags();
  std::uint64_t extra = 0;
  if (type == EventType::flagsChanged) {
    const std::int64_t code = event.integerField(EventField::keyboardKeycode);
    if (code >= 0 && code <= 0xFFFF) {
      extra = trackModifierKey(event, static_cast<std::uint16_t>(code), flags, sender, layout);
    }
  }
  if (layout.empty() && held_.empty()) return;
  event.setFlags(translatedFlags(flags, layout) | extra);
}

std::vector<ModifierTranslator::Holder>::const_iterator ModifierTranslator::firstHolder(
    std::uint16_t code) const {
  return std::lower_bound(held_.begin(), held_.end(), code,
                          [](const Holder& h, std::uint16_t c) { return h.code < c; });
}

bool ModifierTranslator::isHeld(std::uint16_t code) const {
  const auto first = firstHolder(code);
  return first != held_.end() && first->code == code;
}

std::uint64_t ModifierTranslator::holderOf(std::uint16_t code, std::uint64_t sender,
                                           bool senderless) const {
  if (!senderless) return sender;
  const Holder* unnamed = nullptr;
  int unnamedCount = 0;
  bool unattributedHolds = false;
  for (auto it = firstHolder(code); it != held_.end() && it->code == code; ++it) {
    if (it->sender == sender) return sender;
    if (it->sender == 0) unattributedHolds = true;
    if (it->senderless) {
      unnamed = &*it;
      ++unnamedCount;
    }
  }
  // Only a keyboard that does not name itself sends events without a sender. Told apart by its
  // reports, it may be attributed at the press and not at the release, or the other way round:
  // such an event belongs to the press made without a sender.
  if (sender != 0 && unattributedHolds) return 0;
  if (sender == 0 && unnamedCount == 1) return unnamed->sender;
  return sender;
}

std::uint64_t ModifierTranslator::trackModifierKey(Event& event, std::uint16_t code,
                                                   std::uint64_t flags, std::uint64_t attributed,
                                                   const ModifierLayout::Assignments& layout) {
  const std::optional<PhysicalModifierKey> physical = physicalModifierKey(code);
  if (!physical) return 0;  // caps lock, the function key and other keys
  const bool senderless = event.integerField(EventField::senderID) == 0;
  const std::uint64_t sender = holderOf(code, attributed, senderless);
  const ModifierKeyInfo& own = modifierKeyInfo(physical->role);
  const KeySide side = physical->side;

  const auto first = held_.begin() + (firstHolder(code) - held_.cbegin());
  auto last = first;
  while (last != held_.end() && last->code == code) ++last;
  const std::size_t holderCount = static_cast<std::size_t>(last - first);
  // Sorted by sender within the key: where this keyboard's entry is, or would go.
  const auto mine = std::lower_bound(first, last, sender,
                                     [](const Holder& h, std::uint64_t s) { return h.sender < s; });
  const bool heldHere = mine != last && mine->sender == sender;
  // A key already held keeps the role it took.
  const ModifierKey role = heldHere ? mine->role : assignedRole(layout, physical->role);

  const bool down = (flags & (own.leftDeviceBit | own.rightDeviceBit))
                        ? (flags & own.deviceBit(side)) != 0
                        : (flags & own.generalFlag) != 0;
  // A second event for a key this keyboard holds while another keyboard holds it too is this
  // keyboard letting go: the system keeps reporting the key down for the other one.
  const bool release = (holderCount >= 2 && heldHere) || !down;

  std::uint64_t extra = 0;
  if (release) {
    for (auto it = first; it != last; ++it) {
      if (it->sender != sender) extra |= roleFlags(it->role, side);
    }
    if (heldHere) held_.erase(mine);
  } else if (heldHere) {
    mine->role = role;
  } else {
    held_.insert(mine, Holder{code, sender, role, senderless});
  }

  event.setIntegerField(EventField::keyboardKeycode, modifierKeyInfo(role).keyCode(side));
  return extra;
}

std::uint64_t ModifierTranslator::translatedFlags(std::uint64_t flags,
                                                  const ModifierLayout::Assignments& layout) const {
  std::uint64_t out = flags & ~kModifierFlagMask;
  for (ModifierKey role : allCases<ModifierKey>()) {
    const ModifierKeyInfo& info = modifierKeyInfo(role);
    if (!(flags & info.generalFlag)) continue;
    bool anyDeviceBit = false;
    for (KeySide side : kSides) {
      if (!(flags & info.deviceBit(side))) continue;
      anyDeviceBit = true;
      const std::uint16_t code = info.keyCode(side);
      if (isHeld(code)) {
        for (auto it = firstHolder(code); it != held_.end() && it->code == code; ++it) {
          out |= roleFlags(it->role, side);
        }
      } else {
        out |= roleFlags(assignedRole(layout, role), side);
      }
    }
    if (anyDeviceBit) continue;
    // Only the general flag, as on many synthesized events.
    bool anyHolder = false;
    for (KeySide side : kSides) {
      const std::uint16_t code = info.keyCode(side);
      for (auto it = firstHolder(code); it != held_.end() && it->code == code; ++it) {
        out |= modifierKeyInfo(it->role).generalFlag;
        anyHolder = true;
      }
    }
    if (!anyHolder) out |= modifierKeyInfo(assignedRole(layout, role)).generalFlag;
  }
  return out;
}

void ModifierTranslator::remove(std::uint64_t sender) {
  std::erase_if(held_, [sender](const Holder& h) { return h.sender == sender; });
}

ModifierTranslator::Held ModifierTranslator::held() const {
  Held copy;
  for (const Holder& h : held_) copy[h.code][h.sender] = h.role;
  return copy;
}

}  // namespace tarnwick
