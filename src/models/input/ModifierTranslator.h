#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "models/input/ModifierLayout.h"
#include "platform/Event.h"

namespace tarnwick {

// Applies a modifier layout to the live event stream: rewrites the key code of modifier key
// events to the key of the role it now plays and the modifier flags of every event to match.
// It remembers, per physical key and per keyboard, the role a held key took at its press, so a
// release undoes exactly what the press did even when the layout changed in between or another
// keyboard holds the same key.
//
// It runs inside the event tap for every event: the held keys live in one flat list with room
// reserved up front, so pressing and releasing modifiers never allocates.
class ModifierTranslator {
 public:
  // Held roles: physical key code -> keyboard sender ID -> role taken at the press.
  using Held = std::map<std::uint16_t, std::map<std::uint64_t, ModifierKey>>;

  ModifierTranslator();

  // Rewrites `event` in place for the layout in force.
  void translate(Event& event, std::uint32_t type, std::uint64_t sender,
                 const ModifierLayout::Assignments& layout);

  // Forgets every key held by that keyboard.
  void remove(std::uint64_t sender);
  // Forgets every held key.
  void clear() { held_.clear(); }
  bool empty() const { return held_.empty(); }

  // A copy of what is held, for inspection.
  Held held() const;

  friend bool operator==(const ModifierTranslator& a, const ModifierTranslator& b) {
    return a.held_ == b.held_;
  }

 private:
  // One key held on one keyboard. The list is kept sorted by key code, then sender.
  struct Holder {
    std::uint16_t code = 0;
    std::uint64_t sender = 0;
    ModifierKey role = ModifierKey::control;
    bool senderless = false;  // the press event carried no sender field
    friend bool operator==(const Holder&, const Holder&) = default;
  };

  // Records the press or release of a modifier key; answers the flags that other keyboards
  // still holding the key keep on a release.
  std::uint64_t trackModifierKey(Event& event, std::uint16_t code, std::uint64_t flags,
                                 std::uint64_t sender, const ModifierLayout::Assignments& layout);
  std::uint64_t translatedFlags(std::uint64_t flags,
                                const ModifierLayout::Assignments& layout) const;

  // The holders of one key code, as a range of held_.
  std::vector<Holder>::const_iterator firstHolder(std::uint16_t code) const;
  bool isHeld(std::uint16_t code) const;
  // The keyboard an event of a held key belongs to (see trackModifierKey).
  std::uint64_t holderOf(std::uint16_t code, std::uint64_t sender, bool senderless) const;

  std::vector<Holder> held_;
};

}  // namespace tarnwick
