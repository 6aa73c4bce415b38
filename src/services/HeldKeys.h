#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "models/RuleResolver.h"

namespace tarnwick {

// The keys the input engine holds pressed, each with what its press did, so that the release
// and the auto-repeats of a key are answered from its press. A handful of keys are held at a
// time: a flat list with room reserved up front, searched in place, so that the key path never
// allocates.
class HeldKeys {
 public:
  // One press: the keyboard (its sender ID, 0 when unknown) and the key code.
  struct Press {
    std::uint64_t sender = 0;
    std::uint16_t key = 0;
    friend bool operator==(const Press&, const Press&) = default;
  };
  // What the press did: the action it fired, or none when it passed through unchanged.
  using Held = std::optional<KeyAction>;

  HeldKeys() { entries_.reserve(kReserved); }

  // Null when the press is not held.
  const Held* find(const Press& press) const {
    const auto it = position(press);
    return it == entries_.end() ? nullptr : &it->second;
  }
  bool contains(const Press& press) const { return find(press) != nullptr; }

  // Records a press, or overwrites the record of a press held already (its key up was lost).
  void set(const Press& press, Held held) {
    const auto it = position(press);
    if (it != entries_.end()) {
      it->second = std::move(held);
    } else {
      entries_.emplace_back(press, std::move(held));
    }
  }

  // Takes a press's record out; none when it was not held.
  std::optional<Held> take(const Press& press) {
    const auto it = position(press);
    if (it == entries_.end()) return std::nullopt;
    std::optional<Held> held = std::move(it->second);
    entries_.erase(it);
    return held;
  }

  // The one held press of this key code; none when none or several keyboards hold it.
  std::optional<Press> onlyPressOf(std::uint16_t key) const {
    std::optional<Press> found;
    for (const auto& [press, held] : entries_) {
      if (press.key != key) continue;
      if (found) return std::nullopt;
      found = press;
    }
    return found;
  }

  void removeSender(std::uint64_t sender) {
    std::erase_if(entries_, [sender](const auto& entry) { return entry.first.sender == sender; });
  }
  void clear() { entries_.clear(); }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

 private:
  static constexpr std::size_t kReserved = 32;

  using Entries = std::vector<std::pair<Press, Held>>;
  Entries::iterator position(const Press& press) {
    return std::find_if(entries_.begin(), entries_.end(),
                        [&press](const auto& entry) { return entry.first == press; });
  }
  Entries::const_iterator position(const Press& press) const {
    return std::find_if(entries_.begin(), entries_.end(),
                        [&press](const auto& entry) { return entry.first == press; });
  }

  Entries entries_;
};

}  // namespace tarnwick
