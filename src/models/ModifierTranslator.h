#pragma once

#include <cstdint>
#include <map>

#include "models/ModifierLayout.h"
#include "platform/Event.h"

namespace tarnwick {

// Applies a modifier layout to the live event stream: rewrites the key code of modifier key
// events to the key of the role it now plays and the modifier flags of every event to match.
// It remembers, per physical key and per keyboard, the role a held key took at its press, so a
// release undoes exactly what the press did even when the layout changed in between or another
// keyboard holds the same key.
class ModifierTranslator {
 public:
  // Held roles: physical key code -> keyboard sender ID -> role taken at the press.
  using Held = std::map<std::uint16_t, std::map<std::uint64_t, ModifierKey>>;

  // Rewrites `event` in place for the layout in force.
  void translate(Event& event, std::uint32_t type, std::uint64_t sender,
                 const ModifierLayout::Assignments& layout);

  // Forgets every key held by that keyboard.
  void remove(std::uint64_t sender);

  const Held& held() const { return held_; }

  friend bool operator==(const ModifierTranslator&, const ModifierTranslator&) = default;

 private:
  // Records the press or release of a modifier key; answers the flags that other keyboards
  // still holding the key keep on a release.
  std::uint64_t trackModifierKey(Event& event, std::uint16_t code, std::uint64_t flags,
                                 std::uint64_t sender, const ModifierLayout::Assignments& layout);
  std::uint64_t translatedFlags(std::uint64_t flags,
                                const ModifierLayout::Assignments& layout) const;

  Held held_;
};

}  // namespace tarnwick
